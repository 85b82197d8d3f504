#include "Platform/Linux/X11/X11ClientMessage.hpp"

#include <xcb/xcb.h>

namespace cvn::linux_backend {

bool sendClientMessage(XcbConnection& x, XWindow window, XAtom type, const std::array<std::uint32_t, 5>& data,
                       std::uint8_t* errorCode) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
    return xcbSucceeded(
        x.raw(),
        xcb_send_event_checked(x.raw(), 0, x.root(),
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                               reinterpret_cast<const char*>(&event)),
        errorCode);
}

}  // namespace cvn::linux_backend
