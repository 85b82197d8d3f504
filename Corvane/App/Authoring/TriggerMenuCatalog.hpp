#pragma once
// What the trigger picker offers, as plain data: the "Change Trigger Type" menu with its submenus and the value each
// item sets, the press-mode segments and the picker's fixed texts. The texts are English in every interface
// language; chords read with the Linux key names.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Models/InputKinds.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"
#include "CVNKit/Models/TriggerKind.hpp"

namespace cvn::TriggerMenuCatalog {

inline constexpr std::string_view kTriggerLabel = "Trigger:";
inline constexpr std::string_view kMenuTitle = "Change Trigger Type";
inline constexpr std::string_view kRecordLabel = "Record Shortcut:";
inline constexpr std::string_view kPressLabel = "Press";
inline constexpr std::string_view kSequencePlaceholder = "Typed Sequence";

// One item of the menu or of a submenu.
struct Item {
    std::string label;
    TriggerKind value;
    bool operator==(const Item&) const = default;
};

// One entry of the menu: a submenu with its items, or an item of its own (`value`, no items).
struct Entry {
    std::string title;
    std::vector<Item> items;
    std::optional<TriggerKind> value;
    bool isSubmenu() const { return !items.empty(); }
    bool operator==(const Entry&) const = default;
};

// The ready-made shortcut and sequence of the two plain entries.
KeyboardShortcutSpec defaultShortcut();
inline constexpr std::string_view kDefaultSequence = ";;go";

// The six entries in their order: the trackpad, Magic Mouse, mouse-button and drawing submenus, then the keyboard
// shortcut and key sequence items.
const std::vector<Entry>& entries();

// The picker's own labels of Magic Mouse gestures and mouse buttons (trackpad gestures use their display names).
std::string_view label(MagicMouseGestureType gesture);
std::string_view label(MouseButtonType button);

struct PressModeSegment {
    std::string_view label;
    KeyPressMode mode;
};
inline constexpr std::array<PressModeSegment, 3> kPressModes = {{
    {"Single", KeyPressMode::singlePress},
    {"Double Tap", KeyPressMode::doubleTap},
    {"Long Press", KeyPressMode::longPress},
}};
// The segment's place; 0 for a mode it does not know.
std::size_t pressModeIndex(KeyPressMode mode);

}  // namespace cvn::TriggerMenuCatalog
