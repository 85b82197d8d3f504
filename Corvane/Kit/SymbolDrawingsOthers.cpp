// The rest: arrows, rules, keys, sounds, text and the machine; some stand in where a theme lacks the icon.

#include <QPen>
#include <cmath>

#include "Corvane/Kit/SymbolDrawing.hpp"

namespace cvn::SymbolDrawing {

namespace {

// A four-pointed star with hollow sides.
QPainterPath sparkle(double cx, double cy, double r) {
    QPainterPath star;
    star.moveTo(cx, cy - r);
    star.quadTo(cx, cy, cx + r, cy);
    star.quadTo(cx, cy, cx, cy + r);
    star.quadTo(cx, cy, cx - r, cy);
    star.quadTo(cx, cy, cx, cy - r);
    return star;
}

void sun(Canvas& c, double core, double inner, double outer) {
    c.fill(circle(12, 12, core));
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        c.line({12 + inner * std::cos(a), 12 + inner * std::sin(a)}, {12 + outer * std::cos(a), 12 + outer * std::sin(a)});
    }
}

// The ring and its left half filled, the light and dark of the appearance.
QPainterPath leftHalfDisc() {
    QPainterPath half;
    half.moveTo(12, 3);
    half.arcTo(QRectF(3, 3, 18, 18), 90, 180);
    half.closeSubpath();
    return half;
}

void fourCircles(Canvas& c, bool filled) {
    for (QPointF centre : {QPointF(12, 4.5), QPointF(12, 19.5), QPointF(4.5, 12), QPointF(19.5, 12)}) {
        if (filled) c.fill(circle(centre.x(), centre.y(), 3.5));
        else c.outline(circle(centre.x(), centre.y(), 3));
    }
}

// A pushpin, the needle pointing down.
QPainterPath pin() {
    return rounded(7.5, 2, 9, 3.2, 1.2)
        .united(polygon({{9, 4.5}, {15, 4.5}, {17, 13}, {7, 13}}))
        .united(strokeOf(segment({12, 13}, {12, 21.5}), 1.8));
}

constexpr Named kOthers[] = {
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
    {"arrow.up.arrow.down",
     [](Canvas& c) {
         c.line({8, 20}, {8, 4});
         arrowHead(c, {8, 4}, 0, -1);
         c.line({16, 4}, {16, 20});
         arrowHead(c, {16, 20}, 0, 1);
     }},
    {"arrow.up.and.down.and.arrow.left.and.right",
     [](Canvas& c) {
         c.line({12, 2.5}, {12, 21.5});
         c.line({2.5, 12}, {21.5, 12});
         arrowHead(c, {12, 2.5}, 0, -1, 4);
         arrowHead(c, {12, 21.5}, 0, 1, 4);
         arrowHead(c, {2.5, 12}, -1, 0, 4);
         arrowHead(c, {21.5, 12}, 1, 0, 4);
     }},
    {"arrow.triangle.branch",
     [](Canvas& c) {
         c.outline(polyline({{12, 22}, {12, 13}, {5, 5}}));
         c.line({12, 13}, {19, 5});
         arrowHead(c, {5, 5}, -1, -1.14);
         arrowHead(c, {19, 5}, 1, -1.14);
     }},
    {"bolt.fill", [](Canvas& c) { bolt(c); }},
    {"bolt.badge.clock.fill",
     [](Canvas& c) {
         bolt(c, 0.8, 0, 1);
         QPainterPath hands = segment({17.5, 17.5}, {17.5, 14});
         hands.lineTo(20, 18.5);
         c.fill(circle(17.5, 17.5, 6).subtracted(strokeOf(hands, c.stroke * 0.7)));
     }},
    {"circle.grid.cross", [](Canvas& c) { fourCircles(c, false); }},
    {"circle.grid.cross.fill", [](Canvas& c) { fourCircles(c, true); }},
    {"circle.lefthalf.filled",
     [](Canvas& c) {
         c.outline(circle(12, 12, 9));
         c.fill(leftHalfDisc());
     }},
    {"circle.lefthalf.filled.righthalf.striped.horizontal",
     [](Canvas& c) {
         // The focused window bright, the ones behind it dimmed.
         c.outline(circle(12, 12, 9));
         c.fill(leftHalfDisc());
         c.p.save();
         c.p.setClipPath(circle(12, 12, 9).subtracted(leftHalfDisc()));
         for (double y : {7.5, 12.0, 16.5}) c.line({12, y}, {22, y}, c.stroke * 0.9);
         c.p.restore();
     }},
    {"capslock.fill",
     [](Canvas& c) {
         c.fill(polygon({{12, 2.5}, {21, 11.5}, {16, 11.5}, {16, 16}, {8, 16}, {8, 11.5}, {3, 11.5}}));
         c.fill(rounded(8, 18.5, 8, 3, 0.8));
     }},
    {"escape",
     [](Canvas& c) {
         // A ring open towards the upper left, and the way out through the opening.
         QPainterPath ring;
         const QRectF box(4, 4, 17, 17);
         ring.arcMoveTo(box, 110);
         ring.arcTo(box, 110, -300);
         c.outline(ring);
         c.line({12.5, 12.5}, {3.5, 3.5});
         arrowHead(c, {3.5, 3.5}, -1, -1, 4.5);
     }},
    {"chart.bar.xaxis",
     [](Canvas& c) {
         c.line({2.5, 21}, {21.5, 21});
         c.fill(rounded(4.5, 12, 4, 7, 1));
         c.fill(rounded(10, 4, 4, 15, 1));
         c.fill(rounded(15.5, 9, 4, 10, 1));
     }},
    {"chevron.left.forwardslash.chevron.right",
     [](Canvas& c) {
         c.outline(polyline({{7, 6}, {2.5, 12}, {7, 18}}));
         c.outline(polyline({{17, 6}, {21.5, 12}, {17, 18}}));
         c.line({14, 4.5}, {10, 19.5});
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
    {"cpu",
     [](Canvas& c) {
         c.outline(rounded(6, 6, 12, 12, 2));
         c.fill(rounded(9.5, 9.5, 5, 5, 0.8));
         for (double at : {9.0, 12.0, 15.0}) {
             c.line({at, 2.5}, {at, 5}, c.stroke * 0.8);
             c.line({at, 19}, {at, 21.5}, c.stroke * 0.8);
             c.line({2.5, at}, {5, at}, c.stroke * 0.8);
             c.line({19, at}, {21.5, at}, c.stroke * 0.8);
         }
     }},
    {"memorychip",
     [](Canvas& c) {
         c.outline(rounded(2, 6, 20, 10, 1.5));
         for (double x : {4.5, 10.0, 15.5}) c.fill(rounded(x, 8.5, 4, 5, 0.6));
         for (double x : {4.5, 8.25, 12.0, 15.75, 19.5}) c.line({x, 16.5}, {x, 19}, c.stroke * 0.8);
     }},
    {"moon.zzz.fill",
     [](Canvas& c) {
         c.fill(circle(10.5, 13.5, 8.5).subtracted(circle(15.5, 9.5, 6.5)));
         c.outline(polyline({{15.5, 2.5}, {20.5, 2.5}, {15.5, 7.5}, {20.5, 7.5}}), c.stroke * 0.8);
     }},
    {"pin.slash.fill",
     [](Canvas& c) {
         const QPainterPath slash = segment({3, 3}, {21, 21});
         c.fill(pin().subtracted(strokeOf(slash, c.stroke * 2.6)));
         c.outline(slash);
     }},
    {"playpause.fill",
     [](Canvas& c) {
         c.fill(polygon({{2, 5}, {11.5, 12}, {2, 19}}));
         c.fill(rounded(14, 5, 3, 14, 0.8));
         c.fill(rounded(19, 5, 3, 14, 0.8));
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
    {"sparkles",
     [](Canvas& c) {
         c.fill(sparkle(10, 13.5, 8.5));
         c.fill(sparkle(18.5, 5, 4));
         c.fill(sparkle(19.5, 17.5, 2.5));
     }},
    {"sparkles.rectangle.stack",
     [](Canvas& c) {
         c.outline(rounded(2, 9, 16, 12.5, 2.5));
         c.line({4.5, 6.5}, {15.5, 6.5});
         c.line({7, 4}, {13, 4});
         c.fill(sparkle(10, 15.25, 3.8));
         c.fill(sparkle(20, 5, 3.2));
     }},
    {"square.stack.3d.up",
     [](Canvas& c) {
         c.fill(polygon({{12, 2.5}, {21.5, 7.5}, {12, 12.5}, {2.5, 7.5}}));
         c.outline(polyline({{2.5, 12}, {12, 17}, {21.5, 12}}));
         c.outline(polyline({{2.5, 16.5}, {12, 21.5}, {21.5, 16.5}}));
     }},
    {"sun.max.fill", [](Canvas& c) { sun(c, 5, 7.5, 10.5); }},
    {"sun.min.fill", [](Canvas& c) { sun(c, 4, 6.5, 8.5); }},
    {"text.quote",
     [](Canvas& c) {
         c.line({4, 4.5}, {4, 19.5}, c.stroke * 1.4);
         c.line({9, 7}, {21, 7});
         c.line({9, 12}, {21, 12});
         c.line({9, 17}, {16, 17});
     }},
    {"text.viewfinder",
     [](Canvas& c) {
         QPainterPath corners;
         for (QPointF corner : {QPointF(2.5, 2.5), QPointF(21.5, 2.5), QPointF(2.5, 21.5), QPointF(21.5, 21.5)}) {
             const double sx = corner.x() < 12 ? 1 : -1, sy = corner.y() < 12 ? 1 : -1;
             corners.moveTo(corner.x(), corner.y() + sy * 5);
             corners.lineTo(corner);
             corners.lineTo(corner.x() + sx * 5, corner.y());
         }
         c.outline(corners);
         c.line({7.5, 8.5}, {16.5, 8.5});
         c.line({7.5, 12}, {16.5, 12});
         c.line({7.5, 15.5}, {13, 15.5});
     }},
    {"wand.and.stars",
     [](Canvas& c) {
         c.line({3, 21}, {14, 10}, c.stroke * 1.3);
         c.fill(sparkle(17.5, 6.5, 4.5));
         c.fill(sparkle(8.5, 4.5, 2.5));
         c.fill(sparkle(20, 15, 2.5));
     }},
    {"waveform",
     [](Canvas& c) {
         const double heights[] = {4, 10, 17, 8, 13, 5};
         for (int i = 0; i < 6; ++i) {
             const double x = 3 + i * 3.6;
             c.line({x, 12 - heights[i] / 2}, {x, 12 + heights[i] / 2});
         }
     }},
    {"waveform.path",
     [](Canvas& c) {
         // Three waves that swell and fade, as a smoothed wheel turn does.
         QPainterPath wave;
         for (int i = 0; i <= 60; ++i) {
             const double t = i / 60.0;
             const QPointF point(2 + 20 * t, 12 - 8 * std::sin(M_PI * t) * std::sin(6 * M_PI * t));
             if (i == 0) wave.moveTo(point);
             else wave.lineTo(point);
         }
         c.outline(wave);
     }},
    // Drawn for themes that lack the icon the table names.
    {"computermouse.fill",
     [](Canvas& c) { c.fill(rounded(6, 1.5, 12, 21, 6).subtracted(strokeOf(segment({12, 4.5}, {12, 9}), c.stroke * 0.8))); }},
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
    {"play.fill", [](Canvas& c) { c.fill(polygon({{6, 3}, {20.5, 12}, {6, 21}})); }},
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
    {"doc.on.clipboard.fill",
     [](Canvas& c) {
         QPainterPath board = rounded(3.5, 3, 17, 20, 2.5);
         c.fill(board.subtracted(rounded(8, 1, 8, 4.5, 1.5)));
         c.outline(rounded(8.5, 1.5, 7, 3.5, 1.2), c.stroke * 0.8);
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
};

}  // namespace

std::span<const Named> others() { return kOthers; }

}  // namespace cvn::SymbolDrawing
