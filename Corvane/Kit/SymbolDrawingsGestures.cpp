// Gestures: swipes, taps, pointing, drawing and the touchpad they are made on.

#include <QPen>
#include <QTransform>

#include "Corvane/Kit/SymbolDrawing.hpp"

namespace cvn::SymbolDrawing {

namespace {

// A swipe: an arrow in a ring, pointing along (dx, dy).
void circledArrow(Canvas& c, double dx, double dy) {
    c.outline(circle(12, 12, 9.5));
    const QPointF tip(12 + dx * 5, 12 + dy * 5);
    c.line(QPointF(12 - dx * 5, 12 - dy * 5), tip);
    arrowHead(c, tip, dx, dy, 4.5);
}

// A raised finger on a palm, the fingertip at (12, 8).
QPainterPath hand() { return rounded(9.5, 6, 5, 13, 2.5).united(rounded(6.5, 13, 11.5, 9.5, 3.5)); }

// Two arcs above the fingertip.
void ripples(Canvas& c) {
    for (double r : {3.2, 6.0}) {
        QPainterPath arc;
        const QRectF box(12 - r, 8 - r, 2 * r, 2 * r);
        arc.arcMoveTo(box, 30);
        arc.arcTo(box, 30, 120);
        c.outline(arc, c.stroke * 0.8);
    }
}

constexpr Named kGestures[] = {
    {"arrow.left.circle", [](Canvas& c) { circledArrow(c, -1, 0); }},
    {"arrow.right.circle", [](Canvas& c) { circledArrow(c, 1, 0); }},
    {"arrow.up.circle", [](Canvas& c) { circledArrow(c, 0, -1); }},
    {"arrow.down.circle", [](Canvas& c) { circledArrow(c, 0, 1); }},
    {"hand.tap",
     [](Canvas& c) {
         c.outline(hand());
         ripples(c);
     }},
    {"hand.tap.fill",
     [](Canvas& c) {
         c.fill(hand());
         ripples(c);
     }},
    {"hand.point.up.left",
     [](Canvas& c) {
         // The hand turned so the finger points to the upper left.
         const QTransform turn = QTransform().translate(12, 13).rotate(-40).translate(-12, -12);
         c.outline(turn.map(rounded(9.5, 2, 5, 13, 2.5).united(rounded(6.5, 10, 11.5, 10, 3.5))));
     }},
    {"square.dashed",
     [](Canvas& c) {
         QPen pen(c.brush, c.stroke, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
         pen.setDashPattern({2.2, 1.8});
         c.p.setPen(pen);
         c.p.setBrush(Qt::NoBrush);
         c.p.drawPath(rounded(2.5, 2.5, 19, 19, 4.5));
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
    {"rectangle.and.hand.point.up.left.filled",
     [](Canvas& c) {
         c.outline(rounded(1.5, 3, 17, 12, 2.5));
         // A fingertip touching the pad from below right.
         c.fill(rounded(13, 9, 4.5, 13, 2.25));
         c.fill(rounded(11, 15, 10.5, 7.5, 3));
     }},
};

}  // namespace

std::span<const Named> gestures() { return kGestures; }

}  // namespace cvn::SymbolDrawing
