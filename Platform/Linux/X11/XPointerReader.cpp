#include "Platform/Linux/X11/XPointerReader.hpp"

#include <xcb/xcb.h>

#include "Platform/Linux/X11/X11Displays.hpp"

namespace cvn::linux_backend {

Result<std::unique_ptr<XPointerReader>> XPointerReader::open(const Environment& environment) {
    auto connection = XcbConnection::open(environment);
    if (!connection) return fail(connection.error());
    return std::unique_ptr<XPointerReader>(new XPointerReader(std::move(connection).value()));
}

std::optional<Point> XPointerReader::position() {
    xcb_connection_t* c = connection_->raw();
    if (xcb_connection_has_error(c)) return std::nullopt;
    XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_->root()), nullptr));
    if (!reply) return std::nullopt;
    // Event space starts at the primary monitor's top left, wherever it is on the root window.
    const Point origin = primaryMonitorOrigin(readRandrMonitors(*connection_));
    return Point{reply->root_x - origin.x, reply->root_y - origin.y};
}

}  // namespace cvn::linux_backend
