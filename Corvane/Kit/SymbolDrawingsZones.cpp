// Zones and tiling: the screen split into the windows a tiling or a zone set places.

#include "Corvane/Kit/SymbolDrawing.hpp"

namespace cvn::SymbolDrawing {

namespace {

// Filled tiles of the same height, side by side across the box.
void columns(Canvas& c, int count) {
    const double gap = 1.5, left = 2, width = (20 - gap * (count - 1)) / count;
    for (int i = 0; i < count; ++i) c.fill(rounded(left + i * (width + gap), 4, width, 16, 1.8));
}

// One tall window on the left and two stacked on the right.
void group(Canvas& c, bool filled) {
    const QPainterPath parts[] = {rounded(2, 3.5, 9.5, 17, 2), rounded(13, 3.5, 9, 7.75, 2), rounded(13, 12.75, 9, 7.75, 2)};
    for (const QPainterPath& part : parts) {
        if (filled) c.fill(part);
        else c.outline(part);
    }
}

constexpr Named kZones[] = {
    {"rectangle.split.2x1.fill", [](Canvas& c) { columns(c, 2); }},
    {"rectangle.split.3x1.fill", [](Canvas& c) { columns(c, 3); }},
    {"rectangle.split.3x1",
     [](Canvas& c) {
         c.outline(screenFrame());
         c.line({8.5, 3.5}, {8.5, 20.5});
         c.line({15.5, 3.5}, {15.5, 20.5});
     }},
    {"rectangle.split.2x2.fill",
     [](Canvas& c) {
         for (int i = 0; i < 4; ++i) c.fill(rounded(2 + (i % 2) * 10.5, 3 + (i / 2) * 9.5, 9.5, 8.5, 1.8));
     }},
    {"rectangle.leadinghalf.inset.filled",
     [](Canvas& c) {
         // The master on the left, the stack split on the right.
         c.outline(screenFrame());
         c.fill(rounded(4, 6, 7.5, 12, 1.2));
         c.line({14.5, 12}, {20, 12});
     }},
    {"rectangle.3.group", [](Canvas& c) { group(c, false); }},
    {"rectangle.3.group.fill", [](Canvas& c) { group(c, true); }},
};

}  // namespace

std::span<const Named> zones() { return kZones; }

}  // namespace cvn::SymbolDrawing
