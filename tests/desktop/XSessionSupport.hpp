#pragma once
// Helpers of the tests that run inside tests/desktop/x-session.

#include <xcb/xcb.h>

#include <cstdio>
#include <string>

#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::test {

// A shell command's standard output, whole; empty when it cannot start.
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Asks the window manager to focus a window as a pager would, which it honours at once.
inline void requestActivation(linux_backend::XcbConnection& x, linux_backend::XWindow window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x.atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x.raw(), 0, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x.raw());
}

// Whether another client holds the keyboard: a grab of this connection is then refused. A grab that succeeds is let
// go at once.
inline bool keyboardHeldByAnother(linux_backend::XcbConnection& x) {
    xcb_connection_t* c = x.raw();
    linux_backend::XcbReply<xcb_grab_keyboard_reply_t> grab(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, x.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
    if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
        return false;
    }
    return grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

}  // namespace cvn::test
