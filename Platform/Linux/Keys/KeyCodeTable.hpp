#pragma once
// Key positions. Stored chords use virtual key codes (positions on a US keyboard); Linux names the same positions
// by evdev key code (an X keycode is the evdev code + 8). One table serves every Linux backend, both ways.
//
// Modifier keys follow the ModifierMap rather than their printed names, so a key's code and the flag it sets agree:
// Control is command (55/54), Alt is option (58/61), Super is control (59/62).

#include <cstdint>
#include <optional>

namespace cvn::linux_backend {

inline constexpr std::uint16_t kXKeycodeOffset = 8;

// The virtual key code at this evdev position; none for keys with no place on the stored keyboard.
std::optional<std::uint16_t> virtualKeyForEvdev(std::uint16_t evdevCode);
// The evdev key at this virtual key's position; none for positions a PC keyboard lacks (fn).
std::optional<std::uint16_t> evdevForVirtualKey(std::uint16_t virtualKey);

// Keys whose events carry the numeric-pad flag: the keypad and the arrow keys.
bool isNumericPadEvdev(std::uint16_t evdevCode);

}  // namespace cvn::linux_backend
