#include "Corvane/Panels/DrawingTrailView.hpp"

#include <QPainter>
#include <algorithm>
#include <utility>

namespace cvn {

namespace {
constexpr double kBand = 6, kCore = 2, kCoreOpacity = 0.65;
// Points per piece of the line.
constexpr std::size_t kPiece = 64;
}  // namespace

DrawingTrailView::DrawingTrailView(DrawingTrail& trail, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(trail.panel(), windowSystem, stack,
                    {.type = PanelWindowType::utility, .input = Input::passThrough}),
      trail_(trail) {
    setObjectName("corvane-drawing-trail");
}

void DrawingTrailView::contentChanged() {
    points_.clear();
    for (const Point& p : trail_.drawnPoints()) points_.emplace_back(p.x, p.y);
    bounds_ = QRect();
    if (points_.size() < 2) return;
    QPointF low = points_.front(), high = points_.front();
    for (const QPointF& p : points_) {
        low = {std::min(low.x(), p.x()), std::min(low.y(), p.y())};
        high = {std::max(high.x(), p.x()), std::max(high.y(), p.y())};
    }
    const int reach = static_cast<int>(kBand / 2) + 2;
    bounds_ = QRectF(low, high).toAlignedRect().adjusted(-reach, -reach, reach, reach);
}

void DrawingTrailView::paintPanel(QPainter& painter, const Look&) const {
    if (points_.size() < 2) return;
    // The core is white at 0.65 over the band; drawn as that blend, opaque, both lines can go in pieces (a long
    // wide line strokes faster so) whose overlapping round ends leave no seam.
    auto band = [&](QColor (*colour)(QColor)) {
        QLinearGradient gradient(points_.front(), points_.back());
        gradient.setColorAt(0, colour(CVNTheme::indigo()));
        gradient.setColorAt(1, colour(CVNTheme::cyan()));
        return QBrush(gradient);
    };
    const QBrush outer = band([](QColor c) { return c; });
    const QBrush core = band([](QColor c) {
        const float w = static_cast<float>(kCoreOpacity);
        return QColor::fromRgbF(c.redF() * (1 - w) + w, c.greenF() * (1 - w) + w, c.blueF() * (1 - w) + w);
    });
    painter.setBrush(Qt::NoBrush);
    for (const auto& [brush, width] : {std::pair{outer, kBand}, std::pair{core, kCore}}) {
        painter.setPen(QPen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (std::size_t start = 0; start + 1 < points_.size(); start += kPiece) {
            const std::size_t end = std::min(points_.size(), start + kPiece + 1);
            painter.drawPolyline(points_.data() + start, static_cast<int>(end - start));
        }
    }
}

}  // namespace cvn
