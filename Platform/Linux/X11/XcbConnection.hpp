#pragma once
// One XCB connection with an atom cache and the window properties the backends read
// (EWMH and ICCCM). Not thread-safe: each backend thread owns its own connection.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"
#include "Platform/Linux/Session/WindowHints.hpp"

#include <xcb/xcb.h>

struct xcb_screen_t;
struct xcb_get_property_reply_t;

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

// An XCB reply (or any buffer XCB hands over), freed with free().
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// Waits for a checked request; true when the server took it (errorCode: the error's code, or 0).
bool xcbSucceeded(xcb_connection_t* connection, xcb_void_cookie_t cookie, std::uint8_t* errorCode = nullptr);

using XWindow = std::uint32_t;
using XAtom = std::uint32_t;

class XcbConnection {
public:
    // Connects to $DISPLAY (read through the environment).
    static Result<std::unique_ptr<XcbConnection>> open(const Environment& environment);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* raw() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    XWindow root() const;

    // Interned once, then cached; 0 when the server refuses.
    XAtom atom(std::string_view name);
    // An atom's name, asked once, then cached; empty for None or an atom the server does not know.
    std::string atomName(XAtom atom);

    // 32-bit items (CARDINAL, WINDOW, ATOM) of a property; nothing when absent or of another type.
    std::optional<std::vector<std::uint32_t>> property32(XWindow window, std::string_view name, std::string_view type);
    // The bytes of an 8-bit property of the given type (UTF8_STRING, STRING).
    std::optional<std::string> property8(XWindow window, std::string_view name, std::string_view type);

    std::vector<XWindow> clientList();
    std::optional<XWindow> activeWindow();
    // _NET_WM_NAME, else WM_NAME.
    std::optional<std::string> windowTitle(XWindow window);
    std::optional<int> windowPid(XWindow window);
    // _GTK_APPLICATION_ID, WM_CLASS and the process of _NET_WM_PID.
    WindowHints windowHints(XWindow window, const std::filesystem::path& procRoot = "/proc");

private:
    XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen) : connection_(connection), screen_(screen) {}
    // The property's reply when it exists with that type and item size.
    XcbReply<xcb_get_property_reply_t> fetchProperty(XWindow window, std::string_view name, std::string_view type,
                                                     std::uint8_t format);

    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
    std::map<std::string, XAtom, std::less<>> atoms_;
    std::map<XAtom, std::string> names_;
};

}  // namespace cvn::linux_backend
