#include "CVNKit/Models/FloatingMenuConfig.hpp"

namespace cvn {

const std::vector<RadialSector>& FloatingMenuConfig::defaultRadialSectors() {
    static const std::vector<RadialSector> sectors = {
        {Uuid::random(), "Left Half", "rectangle.lefthalf.filled", "#6366F1",
         ActionKind::snapWindow(SnapLayout::leftHalf)},
        {Uuid::random(), "Right Half", "rectangle.righthalf.filled", "#06B6D4",
         ActionKind::snapWindow(SnapLayout::rightHalf)},
        {Uuid::random(), "Center 70%", "rectangle.center.inset.filled", "#8B5CF6",
         ActionKind::snapWindow(SnapLayout::center70)},
        {Uuid::random(), "Clipboard", "doc.on.clipboard", "#10B981",
         ActionKind::systemCommand(SystemCommand::openClipboardHistory)},
        {Uuid::random(), "OCR Capture", "text.viewfinder", "#F59E0B",
         ActionKind::systemCommand(SystemCommand::screenshotOCR)},
        {Uuid::random(), "Dark Mode", "circle.lefthalf.filled", "#EC4899",
         ActionKind::systemCommand(SystemCommand::toggleDarkMode)},
    };
    return sectors;
}

KeyboardShortcutSpec FloatingMenuConfig::defaultRadialMenuShortcut() {
    return {15, CVNModifierFlags::option | CVNModifierFlags::shift, "R", KeyPressMode::singlePress};
}

void JsonCoder<RadialSector>::encode(Encoder& e, const RadialSector& v) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("title", v.title);
    o.field("sfSymbol", v.sfSymbol);
    o.field("accentHex", v.accentHex);
    o.field("action", v.action);
}

RadialSector JsonCoder<RadialSector>::decode(Decoder& d) {
    auto o = d.object();
    RadialSector v;
    o.required("id", v.id);
    o.required("title", v.title);
    o.required("sfSymbol", v.sfSymbol);
    o.required("accentHex", v.accentHex);
    o.required("action", v.action);
    return v;
}

void JsonCoder<FloatingMenuConfig>::encode(Encoder& e, const FloatingMenuConfig& v) {
    auto o = e.object();
    o.field("radialMenuEnabled", v.radialMenuEnabled);
    o.field("radialMenuShortcut", v.radialMenuShortcut);
    o.field("radialSectors", v.radialSectors);
    o.field("notchDrawerEnabled", v.notchDrawerEnabled);
    o.field("notchHoverDelayMs", v.notchHoverDelayMs);
    o.field("floatingWidgetEnabled", v.floatingWidgetEnabled);
    o.optionalField("floatingWidgetPosition", v.floatingWidgetPosition);
}

FloatingMenuConfig JsonCoder<FloatingMenuConfig>::decode(Decoder& d) {
    auto o = d.object();
    FloatingMenuConfig v;
    o.required("radialMenuEnabled", v.radialMenuEnabled);
    o.required("radialMenuShortcut", v.radialMenuShortcut);
    o.required("radialSectors", v.radialSectors);
    o.required("notchDrawerEnabled", v.notchDrawerEnabled);
    o.required("notchHoverDelayMs", v.notchHoverDelayMs);
    o.required("floatingWidgetEnabled", v.floatingWidgetEnabled);
    o.optional("floatingWidgetPosition", v.floatingWidgetPosition);
    return v;
}

}  // namespace cvn
