#pragma once
// One key chord: a key, the modifiers held with it, the text shown for the key and how it
// must be pressed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn {

enum class KeyPressMode { singlePress, doubleTap, longPress };

template <>
struct RawValues<KeyPressMode> {
    static constexpr std::string_view typeName = "KeyPressMode";
    static constexpr std::array table = {
        std::pair{KeyPressMode::singlePress, std::string_view("singlePress")},
        std::pair{KeyPressMode::doubleTap, std::string_view("doubleTap")},
        std::pair{KeyPressMode::longPress, std::string_view("longPress")},
    };
};

struct KeyboardShortcutSpec {
    std::uint16_t keyCode = 0;  // virtual key code: positions on a US keyboard (15 is R, 49 Space)
    CVNModifierFlags modifiers;
    std::string keyLabel;  // set when the chord is made, never derived from keyCode afterwards
    KeyPressMode pressMode = KeyPressMode::singlePress;

    // The modifiers' Linux names, the shown label, then " ×2" for a double tap or " (Hold)" for a long press
    // ("Ctrl+Alt+K", "Ctrl+Enter (Hold)").
    std::string displayString() const;
    // The stored label as shown: the glyphs of Enter, Tab, Backspace and Esc read as those names; every other label
    // (arrows, letters, "Space", "F1", "Key(n)") as it is stored.
    std::string_view shownKeyLabel() const;

    bool operator==(const KeyboardShortcutSpec&) const = default;
};

// Strict: all four keys are required.
template <>
struct JsonCoder<KeyboardShortcutSpec> {
    static void encode(Encoder& e, const KeyboardShortcutSpec& v);
    static KeyboardShortcutSpec decode(Decoder& d);
};

}  // namespace cvn

template <>
struct std::hash<cvn::KeyboardShortcutSpec> {
    std::size_t operator()(const cvn::KeyboardShortcutSpec& spec) const;
};
