#pragma once
// Scrolling adjustments for stepped (wheel) mice ("scrollConfig").

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {

struct ScrollConfig {
    bool reverseExternalMouseScroll = true;  // both axes, external stepped wheels only
    bool smoothMouseScrolling = true;
    double smoothScrollStepPixels = 36;
    // Kept and edited with the section; the glide follows its own decay and does not read it.
    double smoothScrollDurationMs = 140;
    double horizontalScrollSpeedMultiplier = 1.0;
    double verticalScrollSpeedMultiplier = 1.0;

    bool operator==(const ScrollConfig&) const = default;
};

// Strict: all six keys are required.
template <>
struct JsonCoder<ScrollConfig> {
    static void encode(Encoder& e, const ScrollConfig& v);
    static ScrollConfig decode(Decoder& d);
};

}  // namespace cvn
