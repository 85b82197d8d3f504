#pragma once
// The one mapping between the stored modifiers and the Linux desktop's: command is Control, option is Alt, control
// is Super, shift is Shift; function has no Linux modifier and is never set. So a stored ⌘W closes a tab, the
// program's own ⌘V pastes, and ⌃⌥← is Super+Alt+Left.

#include <cstdint>
#include <optional>

namespace cvn::linux_backend {

// The Linux modifiers as a bit set; backends turn these into X masks or evdev keys.
namespace LinuxModifier {
inline constexpr std::uint8_t shift = 1;
inline constexpr std::uint8_t control = 2;
inline constexpr std::uint8_t alt = 4;
inline constexpr std::uint8_t super = 8;
inline constexpr std::uint8_t all = shift | control | alt | super;
}  // namespace LinuxModifier

struct ModifierMap {
    // Event flags (EventFlags masks) to Linux modifiers; caps lock, function and the other bits are dropped.
    static std::uint8_t linuxModifiers(std::uint64_t eventFlags);
    // Linux modifiers held (and caps lock's lock state) to event flags.
    static std::uint64_t eventFlags(std::uint8_t linuxModifiers, bool capsLockOn);

    // The Linux modifier a modifier key (by evdev code) holds; none for other keys and caps lock.
    static std::optional<std::uint8_t> modifierOfKey(std::uint16_t evdevCode);
    // The left key of one Linux modifier, for posting chords.
    static std::uint16_t keyForModifier(std::uint8_t linuxModifier);
};

}  // namespace cvn::linux_backend
