#include "CVNKit/Models/KeyboardShortcutSpec.hpp"

#include "CVNKit/Foundation/Hashing.hpp"

namespace cvn {

std::string_view KeyboardShortcutSpec::shownKeyLabel() const {
    // The stored label stays as it was made, so a configuration keeps its labels on any machine.
    static constexpr std::pair<std::string_view, std::string_view> kLinuxNames[] = {
        {"⏎", "Enter"}, {"⇥", "Tab"}, {"⌫", "Backspace"}, {"⎋", "Esc"},
    };
    for (const auto& [glyph, name] : kLinuxNames)
        if (keyLabel == glyph) return name;
    return keyLabel;
}

std::string KeyboardShortcutSpec::displayString() const {
    std::string text = modifiers.displayString();
    text += shownKeyLabel();
    switch (pressMode) {
        case KeyPressMode::singlePress: break;
        case KeyPressMode::doubleTap: text += " ×2"; break;
        case KeyPressMode::longPress: text += " (Hold)"; break;
    }
    return text;
}

void JsonCoder<KeyboardShortcutSpec>::encode(Encoder& e, const KeyboardShortcutSpec& v) {
    auto o = e.object();
    o.field("keyCode", v.keyCode);
    o.field("modifiers", v.modifiers);
    o.field("keyLabel", v.keyLabel);
    o.field("pressMode", v.pressMode);
}

KeyboardShortcutSpec JsonCoder<KeyboardShortcutSpec>::decode(Decoder& d) {
    auto o = d.object();
    KeyboardShortcutSpec v;
    o.required("keyCode", v.keyCode);
    o.required("modifiers", v.modifiers);
    o.required("keyLabel", v.keyLabel);
    o.required("pressMode", v.pressMode);
    return v;
}

}  // namespace cvn

std::size_t std::hash<cvn::KeyboardShortcutSpec>::operator()(const cvn::KeyboardShortcutSpec& spec) const {
    return cvn::hashValues(spec.keyCode, spec.modifiers, spec.keyLabel, spec.pressMode);
}
