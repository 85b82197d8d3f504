#include "Platform/Linux/Evdev/EvdevDevices.hpp"

namespace cvn::linux_backend {

EvdevDeviceKind classifyEvdevDevice(const EvdevCapabilities& c) {
    if (c.name == kEvdevOutputName) return EvdevDeviceKind::ignored;
    auto hasKey = [&](std::uint16_t code) { return c.keys.count(code) > 0; };
    // Touchpads, tablets and touchscreens report absolute axes; taking them would need their whole protocol sent
    // on and the desktop's own reading of it (taps, two-finger scrolling, button areas) made again here.
    if (c.hasAbsoluteAxes) {
        const bool positioned = c.absoluteAxes.count(ABS_X) && c.absoluteAxes.count(ABS_Y);
        const bool pointing = hasKey(BTN_TOUCH) || hasKey(BTN_TOOL_FINGER) || hasKey(BTN_TOOL_PEN);
        return positioned && pointing ? EvdevDeviceKind::observed : EvdevDeviceKind::ignored;
    }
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
