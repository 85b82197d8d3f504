#include "CVNKit/Models/WindowSnapConfig.hpp"

namespace cvn {

void JsonCoder<WindowSnapConfig>::encode(Encoder& e, const WindowSnapConfig& v) {
    auto o = e.object();
    o.field("edgeSnappingEnabled", v.edgeSnappingEnabled);
    o.field("gapPadding", v.gapPadding);
    o.field("outerPadding", v.outerPadding);
    o.field("edgeHotZoneWidth", v.edgeHotZoneWidth);
    o.field("cornerHotZoneSize", v.cornerHotZoneSize);
    o.field("animateTransitions", v.animateTransitions);
    o.field("modifierMoveEnabled", v.modifierMoveEnabled);
    o.field("modifierMoveFlags", v.modifierMoveFlags);
    o.field("modifierResizeEnabled", v.modifierResizeEnabled);
    o.field("modifierResizeFlags", v.modifierResizeFlags);
    o.field("magneticSiblingResizeEnabled", v.magneticSiblingResizeEnabled);
}

WindowSnapConfig JsonCoder<WindowSnapConfig>::decode(Decoder& d) {
    auto o = d.object();
    WindowSnapConfig v;
    o.tolerant("edgeSnappingEnabled", v.edgeSnappingEnabled);
    o.tolerant("gapPadding", v.gapPadding);
    o.tolerant("outerPadding", v.outerPadding);
    o.tolerant("edgeHotZoneWidth", v.edgeHotZoneWidth);
    o.tolerant("cornerHotZoneSize", v.cornerHotZoneSize);
    o.tolerant("animateTransitions", v.animateTransitions);
    o.tolerant("modifierMoveEnabled", v.modifierMoveEnabled);
    o.tolerant("modifierMoveFlags", v.modifierMoveFlags);
    o.tolerant("modifierResizeEnabled", v.modifierResizeEnabled);
    o.tolerant("modifierResizeFlags", v.modifierResizeFlags);
    o.tolerant("magneticSiblingResizeEnabled", v.magneticSiblingResizeEnabled);
    return v;
}

}  // namespace cvn
