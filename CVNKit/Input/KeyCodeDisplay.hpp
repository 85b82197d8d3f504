#pragma once
// Labels of virtual key codes (US key positions) as the shortcut recorder shows them.

#include <cstdint>
#include <string>

namespace cvn::KeyCodeDisplay {

// The key's label ("A", "⎋", "Space", "F5"); a key without one reads "Key(n)".
std::string label(std::uint16_t keyCode);

}  // namespace cvn::KeyCodeDisplay
