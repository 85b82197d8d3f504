#include "Platform/Linux/X11/X11DisplayControls.hpp"

#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <string>

#include "Platform/Linux/Session/SystemControlsFailure.hpp"
#include "Platform/Linux/X11/X11ClientMessage.hpp"

namespace cvn::linux_backend {

namespace {

Result<std::unique_ptr<XcbConnection>> open(const Environment& environment) {
    auto opened = XcbConnection::open(environment);
    if (!opened) return systemControlsFailure(SystemControlsErrorCode::unavailable, opened.error().description);
    return opened;
}

bool dpmsCapable(XcbConnection& x) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x.raw(), &xcb_dpms_id);
    if (!extension || !extension->present) return false;
    XcbReply<xcb_dpms_capable_reply_t> capable(xcb_dpms_capable_reply(x.raw(), xcb_dpms_capable(x.raw()), nullptr));
    return capable && capable->capable;
}

}  // namespace

X11DisplayControls::X11DisplayControls(const Environment& environment) {
    if (auto display = environment.get("DISPLAY")) environment_.set("DISPLAY", *display);
    if (auto x = XcbConnection::open(environment_)) {
        hasDisplay_ = true;
        hasDpms_ = dpmsCapable(**x);
    }
}

Status X11DisplayControls::sleepDisplays() const {
    auto x = open(environment_);
    if (!x) return fail(x.error());
    xcb_connection_t* c = (*x)->raw();
    if (!dpmsCapable(**x))
        return systemControlsFailure(SystemControlsErrorCode::unavailable,
                                     "The X display cannot put its monitors to sleep (no DPMS).");
    // Forcing a level needs DPMS switched on; the server's timeouts stay as they were.
    std::uint8_t code = 0;
    if (!xcbSucceeded(c, xcb_dpms_enable_checked(c), &code) ||
        !xcbSucceeded(c, xcb_dpms_force_level_checked(c, XCB_DPMS_DPMS_MODE_OFF), &code))
        return systemControlsFailure(
            SystemControlsErrorCode::failed,
            "The X server refused to put the monitors to sleep (X error " + std::to_string(code) + ").");
    return {};
}

Status X11DisplayControls::toggleShowingDesktop() const {
    auto opened = open(environment_);
    if (!opened) return fail(opened.error());
    XcbConnection& x = **opened;
    const XAtom showing = x.atom("_NET_SHOWING_DESKTOP");
    auto supported = x.property32(x.root(), "_NET_SUPPORTED", "ATOM");
    if (!showing || !supported || std::find(supported->begin(), supported->end(), showing) == supported->end())
        return systemControlsFailure(SystemControlsErrorCode::unavailable,
                                     "The window manager cannot show the desktop.");
    auto current = x.property32(x.root(), "_NET_SHOWING_DESKTOP", "CARDINAL");
    const bool shown = current && !current->empty() && (*current)[0] != 0;
    std::uint8_t code = 0;
    if (!sendClientMessage(x, x.root(), showing, {shown ? 0u : 1u, 0, 0, 0, 0}, &code))
        return systemControlsFailure(
            SystemControlsErrorCode::failed,
            "The X server refused the request to show the desktop (X error " + std::to_string(code) + ").");
    return {};
}

}  // namespace cvn::linux_backend
