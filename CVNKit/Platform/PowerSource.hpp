#pragma once
// Port: where the machine draws its power from.

#include <optional>

namespace cvn {

class PowerSource {
public:
    virtual ~PowerSource() = default;
    // Yes on battery, no on external power, nothing when the machine does not say.
    virtual std::optional<bool> isOnBattery() = 0;
};

}  // namespace cvn
