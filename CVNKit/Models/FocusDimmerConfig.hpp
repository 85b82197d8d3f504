#pragma once
// Dimming of every display around the focused window ("focusDimmerConfig").

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {

struct FocusDimmerConfig {
    bool isEnabled = false;
    double dimOpacity = 0.38;   // of the dimming layer: 0 clear, 1 opaque
    double cornerRadius = 12;   // of the cut-out, in points

    bool operator==(const FocusDimmerConfig&) const = default;
};

// Tolerant: absent or null keys take their defaults.
template <>
struct JsonCoder<FocusDimmerConfig> {
    static void encode(Encoder& e, const FocusDimmerConfig& v);
    static FocusDimmerConfig decode(Decoder& d);
};

}  // namespace cvn
