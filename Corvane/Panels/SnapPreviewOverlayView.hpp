#pragma once
// The snap preview: a rounded rectangle tinted indigo inside the target, outlined with the brand gradient, with a
// caption badge (the window symbol and the target's title) at its centre. Without a compositor only the outline
// and the badge are drawn, opaque, and the target's inside shows what lies below.
#include "Corvane/App/Panels/SnapPreview.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"

namespace cvn {

class SnapPreviewOverlayView final : public FloatingPanel {
    Q_OBJECT

public:
    // The preview, window system and stack must outlive the view.
    SnapPreviewOverlayView(SnapPreview& preview, PanelWindowSystem& windowSystem, PanelStack& stack);

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;

private:
    SnapPreview& preview_;
};

}  // namespace cvn
