#include "Corvane/Kit/SymbolIcons.hpp"

#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace cvn {

namespace {

// Each drawing works in a 24 × 24 box; `stroke` is the line width for the weight.
struct Canvas {
    QPainter& p;
    const QBrush& brush;
    double stroke;

    void fill(const QPainterPath& path) {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawPath(path);
    }
    void outline(const QPainterPath& path, double width = -1) {
        QPen pen(brush, width < 0 ? stroke : width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    void line(QPointF a, QPointF b, double width = -1);
};

QPainterPath rounded(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath line(QPointF a, QPointF b) {
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

// The area a line of the width covers, for cutting it out of a filled shape.
QPainterPath strokeOf(const QPainterPath& path, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath circle(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first) path.moveTo(pt);
        else path.lineTo(pt);
        first = false;
    }
    path.closeSubpath();
    return path;
}

void arrowHead(Canvas& c, QPointF tip, double dx, double dy) {
    // Two strokes back from the tip, at ±40° from the shaft.
    const double len = 5.5;
    const double angle = std::atan2(dy, dx);
    for (double side : {-0.7, 0.7}) {
        c.line(tip, QPointF(tip.x() - len * std::cos(angle + side), tip.y() - len * std::sin(angle + side)));
    }
}

void bolt(Canvas& c, double scale = 1, double ox = 0, double oy = 0) {
    auto P = [&](double x, double y) { return QPointF(ox + x * scale, oy + y * scale); };
    c.fill(polygon({P(14, 1.5), P(4.5, 13.5), P(11, 13.5), P(9.5, 22.5), P(19.5, 10), P(13, 10), P(14, 1.5)}));
}

void Canvas::line(QPointF a, QPointF b, double width) { outline(cvn::line(a, b), width); }

using Drawing = std::function<void(Canvas&)>;

const std::unordered_map<std::string_view, Drawing>& drawings() {
    static const std::unordered_map<std::string_view, Drawing> table = {
        {"arrow.right",
         [](Canvas& c) {
             c.line({3, 12}, {20.5, 12});
             arrowHead(c, {20.5, 12}, 1, 0);
         }},
        {"arrow.left.arrow.right",
         [](Canvas& c) {
             c.line({4, 8}, {20, 8});
             arrowHead(c, {20, 8}, 1, 0);
             c.line({20, 16}, {4, 16});
             arrowHead(c, {4, 16}, -1, 0);
         }},
        {"rectangle.and.hand.point.up.left.filled",
         [](Canvas& c) {
             c.outline(rounded(1.5, 3, 17, 12, 2.5));
             // A fingertip touching the pad from below right.
             c.fill(rounded(13, 9, 4.5, 13, 2.25));
             c.fill(rounded(11, 15, 10.5, 7.5, 3));
         }},
        {"computermouse.fill",
         [](Canvas& c) { c.fill(rounded(6, 1.5, 12, 21, 6).subtracted(strokeOf(line({12, 4.5}, {12, 9}), c.stroke * 0.8))); }},
        {"shield.lefthalf.filled",
         [](Canvas& c) {
             QPainterPath shield;
             shield.moveTo(12, 1.5);
             shield.lineTo(20.5, 4.5);
             shield.cubicTo(20.5, 14, 17, 19.5, 12, 22.5);
             shield.cubicTo(7, 19.5, 3.5, 14, 3.5, 4.5);
             shield.closeSubpath();
             c.outline(shield);
             QPainterPath left;
             left.moveTo(12, 1.5);
             left.lineTo(3.5, 4.5);
             left.cubicTo(3.5, 14, 7, 19.5, 12, 22.5);
             left.closeSubpath();
             c.fill(left);
         }},
        {"circle.grid.cross.fill",
         [](Canvas& c) {
             c.fill(circle(12, 4.5, 3.5));
             c.fill(circle(12, 19.5, 3.5));
             c.fill(circle(4.5, 12, 3.5));
             c.fill(circle(19.5, 12, 3.5));
         }},
        {"bolt.fill", [](Canvas& c) { bolt(c); }},
        {"bolt.badge.clock.fill",
         [](Canvas& c) {
             bolt(c, 0.8, 0, 1);
             QPainterPath hands = line({17.5, 17.5}, {17.5, 14});
             hands.lineTo(20, 18.5);
             c.fill(circle(17.5, 17.5, 6).subtracted(strokeOf(hands, c.stroke * 0.7)));
         }},
        {"arrow.triangle.branch",
         [](Canvas& c) {
             QPainterPath path;
             path.moveTo(12, 22);
             path.lineTo(12, 13);
             path.lineTo(5, 5);
             path.moveTo(12, 13);
             path.lineTo(19, 5);
             c.outline(path);
             arrowHead(c, {5, 5}, -1, -1.14);
             arrowHead(c, {19, 5}, 1, -1.14);
         }},
        {"play.fill", [](Canvas& c) { c.fill(polygon({{6, 3}, {20.5, 12}, {6, 21}})); }},
        {"sun.max.fill",
         [](Canvas& c) {
             c.fill(circle(12, 12, 5));
             for (int i = 0; i < 8; ++i) {
                 const double a = i * M_PI / 4;
                 c.line({12 + 7.5 * std::cos(a), 12 + 7.5 * std::sin(a)}, {12 + 10.5 * std::cos(a), 12 + 10.5 * std::sin(a)});
             }
         }},
        {"speaker.wave.3.fill",
         [](Canvas& c) {
             c.fill(polygon({{1.5, 9}, {5.5, 9}, {11, 4}, {11, 20}, {5.5, 15}, {1.5, 15}}));
             for (int i = 0; i < 3; ++i) {
                 const double r = 4 + i * 3.5;
                 QPainterPath arc;
                 arc.arcMoveTo(QRectF(11 - r, 12 - r, 2 * r, 2 * r), 45);
                 arc.arcTo(QRectF(11 - r, 12 - r, 2 * r, 2 * r), 45, -90);
                 c.outline(arc, c.stroke * 0.9);
             }
         }},
        {"doc.on.doc",
         [](Canvas& c) {
             c.outline(rounded(7.5, 1.5, 13, 16, 2.5));
             c.outline(rounded(3.5, 6.5, 13, 16, 2.5));
         }},
        {"magnifyingglass",
         [](Canvas& c) {
             c.outline(circle(10, 10, 7));
             c.line({15.2, 15.2}, {21.5, 21.5}, c.stroke * 1.3);
         }},
        {"character.book.closed",
         [](Canvas& c) {
             c.outline(rounded(4, 2, 16, 20, 2.5));
             c.line({7.5, 2}, {7.5, 22});
             QPainterPath a;
             a.moveTo(10.5, 16);
             a.lineTo(13.75, 6.5);
             a.lineTo(17, 16);
             a.moveTo(11.6, 12.8);
             a.lineTo(15.9, 12.8);
             c.outline(a, c.stroke * 0.8);
         }},
        {"curlybraces",
         [](Canvas& c) {
             for (double dir : {-1.0, 1.0}) {
                 const double x = 12 + dir * 4;
                 QPainterPath brace;
                 brace.moveTo(x + dir * 3, 2.5);
                 brace.cubicTo(x, 2.5, x, 4, x, 7);
                 brace.cubicTo(x, 10.5, x - dir * 1, 12, x - dir * 3, 12);
                 brace.cubicTo(x - dir * 1, 12, x, 13.5, x, 17);
                 brace.cubicTo(x, 20, x, 21.5, x + dir * 3, 21.5);
                 c.outline(brace);
             }
         }},
        {"hand.draw.fill",
         [](Canvas& c) {
             // A flat hand (palm, four fingers, thumb) over a drawn squiggle.
             c.fill(rounded(8, 9, 10, 10, 4));
             for (int i = 0; i < 4; ++i) c.fill(rounded(8 + i * 2.6, 2.5 + (i == 0 || i == 3 ? 2 : 0), 2.3, 10, 1.15));
             QPainterPath thumb;
             thumb.moveTo(8.5, 13);
             thumb.cubicTo(6, 10.5, 4, 10, 3.5, 11.5);
             thumb.cubicTo(3.5, 13, 6.5, 16, 8.5, 18);
             thumb.closeSubpath();
             c.fill(thumb);
             QPainterPath squiggle;
             squiggle.moveTo(1.5, 22);
             squiggle.cubicTo(5, 19, 7, 24, 11, 21.5);
             c.outline(squiggle, c.stroke * 0.8);
         }},
        {"slider.vertical.3",
         [](Canvas& c) {
             const double knobs[3] = {15, 7, 12};
             for (int i = 0; i < 3; ++i) {
                 const double x = 5 + i * 7;
                 c.line({x, 2}, {x, 22});
                 c.fill(rounded(x - 3, knobs[i] - 2, 6, 4, 1.5));
             }
         }},
        {"scope",
         [](Canvas& c) {
             c.outline(circle(12, 12, 8.5));
             c.fill(circle(12, 12, 2));
             c.line({12, 1.5}, {12, 6});
             c.line({12, 18}, {12, 22.5});
             c.line({1.5, 12}, {6, 12});
             c.line({18, 12}, {22.5, 12});
         }},
        {"keyboard.fill",
         [](Canvas& c) {
             QPainterPath body = rounded(1, 5, 22, 14, 2.5);
             QPainterPath keys;
             for (int row = 0; row < 2; ++row)
                 for (int col = 0; col < 6; ++col) keys.addRect(QRectF(3.2 + col * 3.1, 7.5 + row * 3.3, 2, 2));
             keys.addRect(QRectF(6.5, 14.3, 11, 2));
             c.fill(body.subtracted(keys));
         }},
        {"doc.on.clipboard.fill",
         [](Canvas& c) {
             QPainterPath board = rounded(3.5, 3, 17, 20, 2.5);
             c.fill(board.subtracted(rounded(8, 1, 8, 4.5, 1.5)));
             c.outline(rounded(8.5, 1.5, 7, 3.5, 1.2), c.stroke * 0.8);
         }},
        {"macwindow.on.rectangle",
         [](Canvas& c) {
             const QPainterPath window = rounded(7.5, 3, 15, 12, 2);
             // The rectangle behind shows only where the window does not cover it.
             c.p.save();
             QPainterPath visible;
             visible.addRect(QRectF(-2, -2, 28, 28));
             c.p.setClipPath(visible.subtracted(window));
             c.outline(rounded(1.5, 8, 15, 12, 2));
             c.p.restore();
             c.outline(window);
             c.line({7.5, 6.5}, {22.5, 6.5});
         }},
        {"rectangle.split.2x2.fill",
         [](Canvas& c) {
             for (int i = 0; i < 4; ++i) c.fill(rounded(2 + (i % 2) * 10.5, 3 + (i / 2) * 9.5, 9.5, 8.5, 1.8));
         }},
    };
    return table;
}

double strokeFor(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return 1.7;
        case FontWeight::medium: return 1.9;
        case FontWeight::semibold: return 2.1;
        case FontWeight::bold: return 2.4;
    }
    return 1.7;
}

}  // namespace

namespace SymbolIcons {

bool has(std::string_view name) { return drawings().count(name) != 0; }

int side(double points) { return static_cast<int>(std::ceil(points * 1.2)); }

void paint(QPainter& painter, const QRectF& box, std::string_view name, const QBrush& brush, FontWeight weight) {
    const double scale = std::min(box.width(), box.height()) / 24.0;
    if (scale <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - 12 * scale, box.center().y() - 12 * scale);
    painter.scale(scale, scale);
    // The brush keeps device coordinates for gradients: map it into the 24-unit box.
    QBrush local = brush;
    if (brush.gradient()) local.setTransform(QTransform().translate(-(box.center().x() - 12 * scale), -(box.center().y() - 12 * scale)) *
                                             QTransform().scale(1 / scale, 1 / scale));
    Canvas canvas{painter, local, strokeFor(weight)};
    const auto it = drawings().find(name);
    if (it != drawings().end()) {
        it->second(canvas);
    } else {
        QPen pen(local, 1.5, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(3, 3, 18, 18));
    }
    painter.restore();
}

}  // namespace SymbolIcons

SymbolView::SymbolView(std::string name, double points, FontWeight weight, QColor color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), weight_(weight), color_(color) {
    const int s = SymbolIcons::side(points);
    setFixedSize(s, s);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolView::setColor(QColor color) {
    secondary_ = false;
    if (color == color_) return;
    color_ = color;
    update();
}

void SymbolView::setGradient(bool brandGradient) {
    gradient_ = brandGradient;
    update();
}

void SymbolView::setSecondary() {
    secondary_ = true;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF box = rect();
    const QColor color = secondary_ ? CVNTheme::secondaryLabel(colorSchemeOf(*this)) : color_;
    const QBrush brush = gradient_ ? QBrush(CVNTheme::brandGradient(box)) : QBrush(color);
    SymbolIcons::paint(painter, box, name_, brush, weight_);
}

}  // namespace cvn
