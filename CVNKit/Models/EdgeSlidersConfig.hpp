#pragma once
// Brightness and volume sliders made of scrolling at a display's side edges ("edgeSlidersConfig").

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {

struct EdgeSlidersConfig {
    bool leftEdgeBrightnessEnabled = true;
    bool rightEdgeVolumeEnabled = true;
    // Width of the strip along each edge, in event coordinates; kept as read (the engine
    // uses at least 2).
    double edgeWidthPixels = 6;

    bool operator==(const EdgeSlidersConfig&) const = default;
};

// Tolerant: absent or null keys take their defaults.
template <>
struct JsonCoder<EdgeSlidersConfig> {
    static void encode(Encoder& e, const EdgeSlidersConfig& v);
    static EdgeSlidersConfig decode(Decoder& d);
};

}  // namespace cvn
