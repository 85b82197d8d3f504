#include "Corvane/Panels/DimmerOverlayView.hpp"

#include <QPainter>
#include <QPainterPath>

namespace cvn {

DimmerOverlayView::DimmerOverlayView(DimmerOverlay& overlay, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(overlay.panel(), windowSystem, stack,
                    {.type = PanelWindowType::utility, .input = Input::passThrough}),
      overlay_(overlay) {
    setObjectName("corvane-dimmer");
    setWindowTitle("corvane-dimmer");
}

void DimmerOverlayView::paintPanel(QPainter& painter, const Look& look) const {
    if (!look.translucent) return;
    const DimmerShape& shape = overlay_.shape();
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(rect()));
    if (shape.hole) {
        const Rect& hole = *shape.hole;
        path.addRoundedRect(QRectF(hole.minX(), hole.minY(), hole.width(), hole.height()), shape.cornerRadius,
                            shape.cornerRadius);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, static_cast<float>(shape.alpha)));
}

}  // namespace cvn
