#pragma once
// Colour strings of the configuration ("#RRGGBB", "#RRGGBBAA") read into channel values, with no Qt, so the
// rule is tested on its own.

#include <cstdint>
#include <string_view>

namespace cvn {

struct Rgba8 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool operator==(const Rgba8&) const = default;
};

// Strips everything but letters and digits from both ends, reads the leading hexadecimal digits
// (none reads as 0) and takes the stripped length: 8 is RRGGBBAA, 6 is RRGGBB, any other length gives
// the brand indigo. Never fails.
Rgba8 parseHexColor(std::string_view text);

}  // namespace cvn
