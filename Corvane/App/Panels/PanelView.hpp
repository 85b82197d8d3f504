#pragma once
// The widget that draws one panel of a twin that holds several (the dimmer's screens, the pins), as the twin holds
// it: the program makes one when the twin makes the panel, and it goes with the panel. Without a maker (the unit
// tier) the panels have no widgets.
#include <functional>
#include <memory>

namespace cvn {

class PanelView {
public:
    virtual ~PanelView() = default;
};

template <class Panel>
using PanelViewMaker = std::function<std::unique_ptr<PanelView>(Panel& panel)>;

}  // namespace cvn
