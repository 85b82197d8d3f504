#pragma once
// The Hyper key made from another key, normally Caps Lock ("hyperKeyConfig").

#include <cstdint>

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {

struct HyperKeyConfig {
    bool isEnabled = false;
    std::uint16_t sourceKeyCode = 57;  // virtual key code; 57 is Caps Lock
    bool tapSendsEscape = true;        // a short tap of the source key alone

    bool operator==(const HyperKeyConfig&) const = default;
};

// Strict: all three keys are required.
template <>
struct JsonCoder<HyperKeyConfig> {
    static void encode(Encoder& e, const HyperKeyConfig& v);
    static HyperKeyConfig decode(Decoder& d);
};

}  // namespace cvn
