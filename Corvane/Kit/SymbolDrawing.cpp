#include "Corvane/Kit/SymbolDrawing.hpp"

#include <QPen>
#include <cmath>

namespace cvn::SymbolDrawing {

void Canvas::fill(const QPainterPath& path) {
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(path);
}

void Canvas::outline(const QPainterPath& path, double width) {
    QPen pen(brush, width < 0 ? stroke : width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void Canvas::line(QPointF a, QPointF b, double width) { outline(segment(a, b), width); }

QPainterPath rounded(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath segment(QPointF a, QPointF b) {
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

QPainterPath circle(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first) path.moveTo(pt);
        else path.lineTo(pt);
        first = false;
    }
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}

QPainterPath strokeOf(const QPainterPath& path, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

void arrowHead(Canvas& c, QPointF tip, double dx, double dy, double length) {
    const double angle = std::atan2(dy, dx);
    for (double side : {-0.7, 0.7}) {
        c.line(tip, QPointF(tip.x() - length * std::cos(angle + side), tip.y() - length * std::sin(angle + side)));
    }
}

QPainterPath arrowTip(QPointF tip, double dx, double dy, double length, double halfWidth) {
    const double norm = std::hypot(dx, dy);
    const double ux = dx / norm, uy = dy / norm;
    const QPointF base(tip.x() - ux * length, tip.y() - uy * length);
    return polygon({tip, QPointF(base.x() - uy * halfWidth, base.y() + ux * halfWidth),
                    QPointF(base.x() + uy * halfWidth, base.y() - ux * halfWidth)});
}

QPainterPath screenFrame() { return rounded(1.5, 3.5, 21, 17, 2.5); }

void bolt(Canvas& c, double scale, double ox, double oy) {
    auto P = [&](double x, double y) { return QPointF(ox + x * scale, oy + y * scale); };
    c.fill(polygon({P(14, 1.5), P(4.5, 13.5), P(11, 13.5), P(9.5, 22.5), P(19.5, 10), P(13, 10), P(14, 1.5)}));
}

}  // namespace cvn::SymbolDrawing
