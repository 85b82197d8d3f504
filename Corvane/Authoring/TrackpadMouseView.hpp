#pragma once
// The trackpad-and-mouse page: scroll switches and the step slider, the live touch card, the screen-edge switches
// and width, the linear pointer, and the list of mouse, touch and drawing rules.
#include "Corvane/Authoring/RulePageView.hpp"

namespace cvn {

class MultitouchVisualizerView;

class TrackpadMouseView : public RulePageView {
    Q_OBJECT

public:
    // The values of the trackpad-and-mouse page.
    explicit TrackpadMouseView(std::unique_ptr<PageValues> values, QWidget* parent = nullptr);

    MultitouchVisualizerView* visualizer() const { return visualizer_; }

private:
    MultitouchVisualizerView* visualizer_ = nullptr;
};

}  // namespace cvn
