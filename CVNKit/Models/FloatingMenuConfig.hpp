#pragma once
// The radial menu with its sectors, the notch drawer and the statistics widget
// ("floatingMenuConfig").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/ActionKind.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"

namespace cvn {

// One entry of the radial menu.
struct RadialSector {
    Uuid id;
    std::string title;      // one text, whatever the interface language
    std::string sfSymbol;   // symbol image shown in the sector
    std::string accentHex;  // "#RRGGBB"
    ActionKind action;      // run when the sector is chosen

    bool operator==(const RadialSector&) const = default;
};

struct FloatingMenuConfig {
    // Left and right half, centre 70 %, clipboard, OCR capture and dark mode, built once per
    // process: every section that takes them in this process holds the same ids. Safe to call
    // first from any thread.
    static const std::vector<RadialSector>& defaultRadialSectors();
    // ⌥⇧R.
    static KeyboardShortcutSpec defaultRadialMenuShortcut();

    bool radialMenuEnabled = true;
    KeyboardShortcutSpec radialMenuShortcut = defaultRadialMenuShortcut();
    std::vector<RadialSector> radialSectors = defaultRadialSectors();  // display order; may be empty
    bool notchDrawerEnabled = true;
    std::int64_t notchHoverDelayMs = 220;  // rest in the hover zone before the drawer opens
    bool floatingWidgetEnabled = false;
    // Origin of the widget when it was last hidden, bottom-left screen space; empty: the widget
    // picks its own first place.
    std::optional<Point> floatingWidgetPosition;

    bool operator==(const FloatingMenuConfig&) const = default;
};

// Strict: all five keys are required.
template <>
struct JsonCoder<RadialSector> {
    static void encode(Encoder& e, const RadialSector& v);
    static RadialSector decode(Decoder& d);
};

// Strict: six keys are required, only "floatingWidgetPosition" may be absent or null.
template <>
struct JsonCoder<FloatingMenuConfig> {
    static void encode(Encoder& e, const FloatingMenuConfig& v);
    static FloatingMenuConfig decode(Decoder& d);
};

}  // namespace cvn
