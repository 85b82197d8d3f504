#include "Corvane/Panels/DrawingTrailView.hpp"

#include <QPainter>
#include <QPolygonF>

namespace cvn {

namespace {
constexpr double kBand = 6, kCore = 2, kCoreOpacity = 0.65;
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
    path_ = QPainterPath();
    bounds_ = QRect();
    if (points_.size() < 2) return;
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points_.size()));
    for (const QPointF& p : points_) polygon << p;
    path_.addPolygon(polygon);
    const int reach = static_cast<int>(kBand / 2) + 2;
    bounds_ = polygon.boundingRect().toAlignedRect().adjusted(-reach, -reach, reach, reach);
}

void DrawingTrailView::paintPanel(QPainter& painter, const Look&) const {
    if (points_.size() < 2) return;
    QLinearGradient gradient(points_.front(), points_.back());
    gradient.setColorAt(0, CVNTheme::indigo());
    gradient.setColorAt(1, CVNTheme::cyan());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(gradient), kBand, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path_);
    painter.setPen(QPen(withOpacity(Qt::white, kCoreOpacity), kCore, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path_);
}

}  // namespace cvn
