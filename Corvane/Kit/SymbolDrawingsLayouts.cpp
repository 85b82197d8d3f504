// Window layouts and the screen's furniture: a screen frame with the part a window takes filled in.

#include "Corvane/Kit/SymbolDrawing.hpp"

namespace cvn::SymbolDrawing {

namespace {

// The frame's inside, less a margin, where the filled part goes.
constexpr QRectF kInside(4, 6, 16, 12);

// Outlines the screen and fills the part of its inside given in fractions of it.
void screenWithPart(Canvas& c, double fx, double fy, double fw, double fh) {
    c.outline(screenFrame());
    const QRectF part(kInside.x() + fx * kInside.width(), kInside.y() + fy * kInside.height(), fw * kInside.width(),
                      fh * kInside.height());
    c.fill(rounded(part.x(), part.y(), part.width(), part.height(), 1.2));
}

// The menu bar along the top of the screen and the dock along its bottom.
QPainterPath menuBar() { return screenFrame().intersected(rounded(0, 0, 24, 7.5, 0)); }
QPainterPath dock() { return rounded(7, 15.5, 10, 2.6, 1.2); }

constexpr Named kLayouts[] = {
    {"rectangle.lefthalf.filled", [](Canvas& c) { screenWithPart(c, 0, 0, 0.47, 1); }},
    {"rectangle.righthalf.filled", [](Canvas& c) { screenWithPart(c, 0.53, 0, 0.47, 1); }},
    {"rectangle.tophalf.filled", [](Canvas& c) { screenWithPart(c, 0, 0, 1, 0.45); }},
    {"rectangle.bottomhalf.filled", [](Canvas& c) { screenWithPart(c, 0, 0.55, 1, 0.45); }},
    {"rectangle.inset.topleft.filled", [](Canvas& c) { screenWithPart(c, 0, 0, 0.47, 0.45); }},
    {"rectangle.inset.topright.filled", [](Canvas& c) { screenWithPart(c, 0.53, 0, 0.47, 0.45); }},
    {"rectangle.inset.bottomleft.filled", [](Canvas& c) { screenWithPart(c, 0, 0.55, 0.47, 0.45); }},
    {"rectangle.inset.bottomright.filled", [](Canvas& c) { screenWithPart(c, 0.53, 0.55, 0.47, 0.45); }},
    {"rectangle.center.inset.filled", [](Canvas& c) { screenWithPart(c, 0.18, 0.12, 0.64, 0.76); }},
    {"rectangle.inset.filled", [](Canvas& c) { screenWithPart(c, 0, 0, 1, 1); }},
    {"arrow.uturn.backward.square",
     [](Canvas& c) {
         c.outline(rounded(2.5, 2.5, 19, 19, 3.5));
         QPainterPath turn;
         turn.moveTo(8, 9);
         turn.lineTo(13, 9);
         turn.cubicTo(17.5, 9, 17.5, 16, 13, 16);
         turn.lineTo(9.5, 16);
         c.outline(turn);
         arrowHead(c, {7.5, 9}, -1, 0, 4);
     }},
    {"macwindow",
     [](Canvas& c) {
         c.outline(rounded(2, 3.5, 20, 17, 2.5));
         c.line({2, 8}, {22, 8});
         for (double x : {5.0, 7.6, 10.2}) c.fill(circle(x, 5.8, 0.85));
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
    {"menubar.rectangle",
     [](Canvas& c) {
         c.outline(screenFrame());
         c.fill(menuBar());
     }},
    {"dock.rectangle",
     [](Canvas& c) {
         c.outline(screenFrame());
         c.fill(dock());
     }},
    {"dock.arrow.up.rectangle",
     [](Canvas& c) {
         c.outline(screenFrame());
         c.fill(dock());
         c.line({12, 13}, {12, 7});
         arrowHead(c, {12, 7}, 0, -1, 3.5);
     }},
    {"menubar.dock.rectangle",
     [](Canvas& c) {
         c.outline(screenFrame());
         c.fill(menuBar());
         c.fill(dock());
     }},
};

}  // namespace

std::span<const Named> layouts() { return kLayouts; }

}  // namespace cvn::SymbolDrawing
