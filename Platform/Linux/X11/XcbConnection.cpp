#include "Platform/Linux/X11/XcbConnection.hpp"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "CVNKit/Foundation/Environment.hpp"

namespace cvn::linux_backend {

namespace {
constexpr const char* kDomain = "CVNX11";
}  // namespace

bool xcbSucceeded(xcb_connection_t* connection, xcb_void_cookie_t cookie, std::uint8_t* errorCode) {
    XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    if (errorCode) *errorCode = error ? error->error_code : 0;
    return !error;
}

Result<std::unique_ptr<XcbConnection>> XcbConnection::open(const Environment& environment) {
    auto display = environment.get("DISPLAY");
    if (!display) return fail(kDomain, 1, "No X display is named (DISPLAY is not set).");
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display->c_str(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return fail(kDomain, 2, "Cannot connect to the X display " + *display + ".");
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return fail(kDomain, 3, "The X display has no screen " + std::to_string(screenNumber) + ".");
    }
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, it.data));
}

XcbConnection::~XcbConnection() { xcb_disconnect(connection_); }

XWindow XcbConnection::root() const { return screen_->root; }

XAtom XcbConnection::atom(std::string_view name) {
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    XAtom value = reply ? reply->atom : static_cast<XAtom>(XCB_ATOM_NONE);
    if (value != XCB_ATOM_NONE) atoms_.emplace(std::string(name), value);
    return value;
}

std::string XcbConnection::atomName(XAtom atom) {
    if (atom == XCB_ATOM_NONE) return {};
    if (auto it = names_.find(atom); it != names_.end()) return it->second;
    XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
    if (!reply) return {};
    std::string name(xcb_get_atom_name_name(reply.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    names_.emplace(atom, name);
    return name;
}

XcbReply<xcb_get_property_reply_t> XcbConnection::fetchProperty(XWindow window, std::string_view name,
                                                                 std::string_view type, std::uint8_t format) {
    XAtom property = atom(name), expected = atom(type);
    if (!property || !expected) return nullptr;
    auto cookie = xcb_get_property(connection_, 0, window, property, expected, 0, 1u << 20);
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, &error));
    std::free(error);
    if (!reply || reply->type != expected || reply->format != format) return nullptr;
    return reply;
}

std::optional<std::vector<std::uint32_t>> XcbConnection::property32(XWindow window, std::string_view name,
                                                                    std::string_view type) {
    auto reply = fetchProperty(window, name, type, 32);
    if (!reply) return std::nullopt;
    auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(data, data + count);
}

std::optional<std::string> XcbConnection::property8(XWindow window, std::string_view name, std::string_view type) {
    auto reply = fetchProperty(window, name, type, 8);
    if (!reply) return std::nullopt;
    auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<XWindow> XcbConnection::clientList() {
    return property32(root(), "_NET_CLIENT_LIST", "WINDOW").value_or(std::vector<std::uint32_t>{});
}

std::optional<XWindow> XcbConnection::activeWindow() {
    auto value = property32(root(), "_NET_ACTIVE_WINDOW", "WINDOW");
    if (!value || value->empty() || (*value)[0] == XCB_WINDOW_NONE) return std::nullopt;
    return (*value)[0];
}

std::optional<std::string> XcbConnection::windowTitle(XWindow window) {
    if (auto name = property8(window, "_NET_WM_NAME", "UTF8_STRING")) return name;
    return property8(window, "WM_NAME", "STRING");
}

std::optional<int> XcbConnection::windowPid(XWindow window) {
    auto value = property32(window, "_NET_WM_PID", "CARDINAL");
    if (!value || value->empty() || (*value)[0] == 0) return std::nullopt;
    return static_cast<int>((*value)[0]);
}

WindowHints XcbConnection::windowHints(XWindow window, const std::filesystem::path& procRoot) {
    WindowHints hints;
    hints.gtkApplicationId = property8(window, "_GTK_APPLICATION_ID", "UTF8_STRING");
    if (auto wmClass = property8(window, "WM_CLASS", "STRING")) {
        // Two NUL-terminated strings: instance, then class.
        std::string_view both(*wmClass);
        auto nul = both.find('\0');
        hints.wmClassInstance = std::string(both.substr(0, nul));
        if (nul != std::string_view::npos) {
            std::string_view rest = both.substr(nul + 1);
            hints.wmClass = std::string(rest.substr(0, rest.find('\0')));
        }
        if (hints.wmClassInstance->empty()) hints.wmClassInstance.reset();
        if (hints.wmClass && hints.wmClass->empty()) hints.wmClass.reset();
    }
    if (auto pid = windowPid(window)) addProcessHints(hints, *pid, procRoot);
    return hints;
}

}  // namespace cvn::linux_backend
