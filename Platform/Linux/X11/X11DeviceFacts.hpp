#pragma once
// What the X server says about its input devices and modifier bits, read on the input tap's connection: which
// devices are XTest's (whose events may be the program's own posts), which are touchpads (their scrolling is
// continuous), each device's scroll valuators, and which Mod1-Mod5 carry Alt, Super and Num Lock.

#include <xcb/xinput.h>

#include <cstdint>
#include <map>
#include <set>

#include "Platform/Linux/X11/X11InputMapping.hpp"

namespace cvn::linux_backend {

struct X11DeviceFacts {
    std::set<std::uint16_t> xtestDevices;
    std::map<std::uint16_t, std::map<std::uint16_t, ScrollValuatorLines::Valuator>> scrollValuators;
    std::set<std::uint16_t> touchpads;  // their scrolling is continuous

    // Every device as the server lists it now; nothing known when it does not answer.
    static X11DeviceFacts read(xcb_connection_t* connection);
};

// Which Mod1-Mod5 carry Alt, Super and Num Lock here; the usual bits when the server does not answer.
XModifierMasks readXModifierMasks(xcb_connection_t* connection);

// An XInput fixed-point number.
inline double fromFp3232(const xcb_input_fp3232_t& value) {
    return static_cast<double>(value.integral) + static_cast<double>(value.frac) / 4294967296.0;
}

}  // namespace cvn::linux_backend
