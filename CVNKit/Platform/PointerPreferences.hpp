#pragma once
// Port: the desktop's "linear pointer" switch, the user's own setting that turns pointer acceleration off.

#include <optional>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

class PointerPreferences {
public:
    virtual ~PointerPreferences() = default;

    // The switch as set now; nothing when no value is set, the value is not a yes or no, or it cannot be read.
    virtual std::optional<bool> linearPointer() = 0;
    // Sets the switch and makes it take effect (on every pointer device the desktop applies it to).
    virtual Status setLinearPointer(bool linear) = 0;
};

}  // namespace cvn
