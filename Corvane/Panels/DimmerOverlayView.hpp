#pragma once
// One screen of the focus dimmer: the whole panel black at the dimmer's opacity, less a rounded hole over the
// focused window, filled even-odd so the hole stays clear. Clicks pass through it everywhere. It draws only where a
// compositor blends it: without one its black would be opaque, so it draws nothing (the dimmer does not show it
// then anyway).
#include "Corvane/App/Panels/OverlaySet.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"

namespace cvn {

class DimmerOverlayView final : public FloatingPanel, public PanelView {
    Q_OBJECT

public:
    // The overlay, window system and stack must outlive the view.
    DimmerOverlayView(DimmerOverlay& overlay, PanelWindowSystem& windowSystem, PanelStack& stack);

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;

private:
    DimmerOverlay& overlay_;
};

}  // namespace cvn
