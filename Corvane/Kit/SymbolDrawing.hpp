#pragma once
// The project's own symbol drawings, for what no icon theme has: a canvas of 24 × 24 units, the shapes the
// drawings share, and one table per family (window layouts, zones and tiling, gestures, the rest).

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <initializer_list>
#include <span>
#include <string_view>

namespace cvn::SymbolDrawing {

// Each drawing works in a 24 × 24 box; `stroke` is the line width for the weight.
struct Canvas {
    QPainter& p;
    const QBrush& brush;
    double stroke;

    void fill(const QPainterPath& path);
    void outline(const QPainterPath& path, double width = -1);
    void line(QPointF a, QPointF b, double width = -1);
};

QPainterPath rounded(double x, double y, double w, double h, double r);
QPainterPath segment(QPointF a, QPointF b);
QPainterPath circle(double cx, double cy, double r);
// An open line through the points, and the closed shape they bound.
QPainterPath polyline(std::initializer_list<QPointF> points);
QPainterPath polygon(std::initializer_list<QPointF> points);
// The area a line of the width covers, for cutting it out of a filled shape.
QPainterPath strokeOf(const QPainterPath& path, double width);
// Two strokes back from the tip, at ±40° from the direction (dx, dy).
void arrowHead(Canvas& c, QPointF tip, double dx, double dy, double length = 5.5);
// A filled head pointing along (dx, dy), for arrows drawn inside filled shapes.
QPainterPath arrowTip(QPointF tip, double dx, double dy, double length, double halfWidth);
// The screen frame the layout glyphs share, and the lightning bolt of rules and automations.
QPainterPath screenFrame();
void bolt(Canvas& c, double scale = 1, double ox = 0, double oy = 0);

using Draw = void (*)(Canvas&);

struct Named {
    std::string_view name;
    Draw draw;
};

std::span<const Named> layouts();
std::span<const Named> zones();
std::span<const Named> gestures();
std::span<const Named> others();

}  // namespace cvn::SymbolDrawing
