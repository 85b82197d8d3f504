#include "Platform/Linux/X11/X11Permissions.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kDomain = "CVNX11Permissions";

}  // namespace

X11Permissions::X11Permissions(const Environment& environment, std::filesystem::path inputDevices,
                               std::function<Status()> accessibilityBus)
    : inputDevices_(std::move(inputDevices)), accessibilityBus_(std::move(accessibilityBus)) {
    if (auto display = environment.get("DISPLAY")) display_.set("DISPLAY", *display);
}

X11Permissions::~X11Permissions() = default;

XcbConnection* X11Permissions::connection() {
    if (connection_ && xcb_connection_has_error(connection_->raw())) connection_.reset();
    if (!connection_) {
        auto opened = XcbConnection::open(display_);
        if (opened) connection_ = std::move(*opened);
    }
    return connection_.get();
}

bool X11Permissions::hasExtension(const char* name) {
    XcbConnection* x = connection();
    if (!x) return false;
    auto cookie = xcb_query_extension(x->raw(), static_cast<std::uint16_t>(std::strlen(name)), name);
    XcbReply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(x->raw(), cookie, nullptr));
    return reply && reply->present;
}

bool X11Permissions::hasXInput2() {
    if (!hasExtension("XInputExtension")) return false;
    xcb_connection_t* c = connection_->raw();
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_input_xi_query_version_reply_t> reply(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), &error));
    std::free(error);
    return reply && reply->major_version >= 2;
}

bool X11Permissions::windowManagerAnswers() {
    XcbConnection* x = connection();
    if (!x) return false;
    // EWMH: the root names a child window of the manager, and that window names itself. A manager that died
    // leaves the root's property behind, pointing at a window that no longer exists.
    auto check = x->property32(x->root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW");
    if (!check || check->empty() || (*check)[0] == XCB_WINDOW_NONE) return false;
    auto self = x->property32((*check)[0], "_NET_SUPPORTING_WM_CHECK", "WINDOW");
    return self && !self->empty() && (*self)[0] == (*check)[0];
}

bool X11Permissions::inputDeviceReadable() const {
    std::error_code error;
    std::filesystem::directory_iterator it(inputDevices_, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (!it->path().filename().string().starts_with("event")) continue;
        int fd = ::open(it->path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

Status X11Permissions::accessibilityStatus() {
    if (!connection()) return fail(kDomain, 1, "No X display can be reached.");
    if (!hasExtension("XTEST")) return fail(kDomain, 2, "The X server does not offer the XTEST extension.");
    if (!windowManagerAnswers()) return fail(kDomain, 3, "No window manager answers for the windows of this session.");
    return {};
}

Status X11Permissions::inputMonitoringStatus() {
    if (connection() && hasXInput2()) return {};
    if (inputDeviceReadable()) return {};
    return fail(
        kDomain, 4,
        connection()
            ? "The X server does not offer XInput 2, and no device under " + inputDevices_.string() + " can be read."
            : "No X display can be reached, and no device under " + inputDevices_.string() + " can be read.");
}

// Touch devices are read by the evdev backend alone, whatever the X server offers.
Status X11Permissions::touchDevicesStatus() {
    if (inputDeviceReadable()) return {};
    // What to do about it (join the input group) is the row's own text, in the user's language.
    return fail(kDomain, 6, "No event device under " + inputDevices_.string() + " can be opened.");
}

Status X11Permissions::accessibilityBusStatus() {
    if (!accessibilityBus_) return fail(kDomain, 7, "No accessibility bus is known to this session.");
    return accessibilityBus_();
}

bool X11Permissions::isAccessibilityTrusted() {
    return accessibilityStatus().ok();
}
// X has nothing to prompt: asking again is the same check.
bool X11Permissions::isAccessibilityTrustedPrompting() {
    return isAccessibilityTrusted();
}
bool X11Permissions::preflightListenEventAccess() {
    return inputMonitoringStatus().ok();
}
bool X11Permissions::requestListenEventAccess() {
    return preflightListenEventAccess();
}

Error X11Permissions::noSettingsPages() {
    return Error{kDomain, 5,
                 "This desktop has no privacy settings pages: nothing was opened. The X session itself grants "
                 "these permissions."};
}

bool X11Permissions::openAccessibilitySettings() {
    return false;
}
bool X11Permissions::openInputMonitoringSettings() {
    return false;
}

}  // namespace cvn::linux_backend
