#pragma once
// A user-drawn snap zone: a rectangle as fractions of a display's zone area (its usable frame
// inset by the snapping section's outer padding), y measured downwards from the top.

#include <optional>
#include <string>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn {

struct CustomSnapZone {
    Uuid id;
    std::string name;
    std::optional<std::string> displayUUID;  // empty: offered on every display
    // Not bounded: fractions outside 0…1 reach beyond the zone area.
    double normalizedX = 0;
    double normalizedY = 0;
    double normalizedWidth = 0;
    double normalizedHeight = 0;

    bool operator==(const CustomSnapZone&) const = default;
};

// Strict; only "displayUUID" may be absent or null.
template <>
struct JsonCoder<CustomSnapZone> {
    static void encode(Encoder& e, const CustomSnapZone& v);
    static CustomSnapZone decode(Decoder& d);
};

}  // namespace cvn
