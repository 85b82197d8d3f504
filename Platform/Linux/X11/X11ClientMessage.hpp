#pragma once
// Requests to the window manager as EWMH and ICCCM define them: a 32-bit client message about a window, sent to
// the root window where the window manager listens for them.

#include <array>
#include <cstdint>

#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

// True when the server took it; `errorCode` gets the X error's code, or 0.
bool sendClientMessage(XcbConnection& x, XWindow window, XAtom type, const std::array<std::uint32_t, 5>& data,
                       std::uint8_t* errorCode = nullptr);

}  // namespace cvn::linux_backend
