#pragma once
// Window snapping by dragging and by held modifier chords ("windowSnapConfig"). Lengths are
// points of the screen coordinate space; nothing is clamped here, the engine interprets them.

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn {

struct WindowSnapConfig {
    bool edgeSnappingEnabled = true;
    double gapPadding = 8;    // between neighbouring placed windows
    double outerPadding = 8;  // between placed windows and the display's usable frame
    double edgeHotZoneWidth = 18;
    double cornerHotZoneSize = 90;
    bool animateTransitions = true;
    bool modifierMoveEnabled = true;
    CVNModifierFlags modifierMoveFlags = CVNModifierFlags::option | CVNModifierFlags::control;
    bool modifierResizeEnabled = true;
    CVNModifierFlags modifierResizeFlags = CVNModifierFlags::option | CVNModifierFlags::control | CVNModifierFlags::shift;
    bool magneticSiblingResizeEnabled = true;  // resizing also moves docked neighbours' edges

    bool operator==(const WindowSnapConfig&) const = default;
};

// Tolerant: absent or null keys take their defaults; a wrong kind still fails.
template <>
struct JsonCoder<WindowSnapConfig> {
    static void encode(Encoder& e, const WindowSnapConfig& v);
    static WindowSnapConfig decode(Decoder& d);
};

}  // namespace cvn
