#include "Platform/Linux/Evdev/EvdevDevices.hpp"

namespace cvn::linux_backend {

EvdevDeviceKind classifyEvdevDevice(const EvdevCapabilities& c) {
    if (c.name == kEvdevOutputName) return EvdevDeviceKind::ignored;
    // Touchpads, tablets, touchscreens and joysticks report absolute axes; taking them would need their whole
    // protocol sent on, and their own backends read them without taking them.
    if (c.hasAbsoluteAxes) return EvdevDeviceKind::ignored;
    auto hasKey = [&](std::uint16_t code) { return c.keys.count(code) > 0; };
    auto hasAxis = [&](std::uint16_t code) { return c.relativeAxes.count(code) > 0; };
    const bool keyboard = hasKey(KEY_A) && hasKey(KEY_Z) && hasKey(KEY_SPACE) && hasKey(KEY_ENTER);
    const bool pointer =
        (hasAxis(REL_X) && hasAxis(REL_Y) && hasKey(BTN_LEFT)) || hasAxis(REL_WHEEL) || hasAxis(REL_HWHEEL);
    if (keyboard && pointer) return EvdevDeviceKind::both;
    if (keyboard) return EvdevDeviceKind::keyboard;
    if (pointer && !c.hasSwitches) return EvdevDeviceKind::pointer;
    return EvdevDeviceKind::ignored;
}

}  // namespace cvn::linux_backend
