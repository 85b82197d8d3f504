#pragma once
// Whether the machine runs on battery power; unknown counts as not.

namespace cvn {

class PowerSource;

namespace PowerStateHelper {
bool isOnBattery(PowerSource& source);
}

}  // namespace cvn
