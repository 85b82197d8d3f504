#include "Platform/Linux/X11/X11FocusedWindowRead.hpp"

#include <poll.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "CVNKit/Platform/Accessibility.hpp"
#include "Platform/Linux/X11/X11Displays.hpp"
#include "Platform/Linux/X11/X11Geometry.hpp"

namespace cvn::linux_backend {

namespace {

// Replies waited for until one deadline; once it has passed, every reply still out is discarded.
class Deadline {
public:
    Deadline(xcb_connection_t* connection, const Clock& clock, Duration bound)
        : c_(connection), clock_(clock), end_(clock.now(ClockKind::monotonic) + bound) {}

    bool passed() const { return passed_; }

    // The reply to the request; nothing when it was an error, or did not come before the deadline.
    template <class Reply>
    XcbReply<Reply> wait(unsigned int sequence) {
        if (passed_) {
            xcb_discard_reply(c_, sequence);
            return nullptr;
        }
        xcb_flush(c_);
        while (true) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            // Reads what the socket holds without blocking.
            if (xcb_poll_for_reply(c_, sequence, &reply, &error)) {
                std::free(error);
                return XcbReply<Reply>(static_cast<Reply*>(reply));
            }
            const Duration left = end_ - clock_.now(ClockKind::monotonic);
            if (left <= Duration::zero() || xcb_connection_has_error(c_)) {
                passed_ = true;
                xcb_discard_reply(c_, sequence);
                return nullptr;
            }
            pollfd readable{xcb_get_file_descriptor(c_), POLLIN, 0};
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            ::poll(&readable, 1, static_cast<int>(std::max<decltype(ms)>(ms, 1)));
        }
    }

private:
    xcb_connection_t* c_;
    const Clock& clock_;
    Duration end_;
    bool passed_ = false;
};

std::vector<std::uint32_t> cardinals(const XcbReply<xcb_get_property_reply_t>& reply, XAtom type) {
    if (!reply || reply->type != type || reply->format != 32) return {};
    auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

Failure<Error> tooSlow() {
    return fail(kAccessibilityErrorDomain, static_cast<std::int64_t>(AccessibilityErrorCode::cannotComplete),
                "The X server did not answer in time.");
}

constexpr const char* kAtoms[] = {"_NET_ACTIVE_WINDOW", "WINDOW", "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS",
                                  "CARDINAL"};

}  // namespace

namespace X11FocusedWindowRead {

void internAtoms(XcbConnection& x) {
    for (const char* name : kAtoms) x.atom(name);
    // The extension's opcode is asked once, waiting; later requests use it as it is.
    xcb_get_extension_data(x.raw(), &xcb_randr_id);
}

Result<ActiveWindowFrame> read(XcbConnection& x, const Clock& clock, Duration bound) {
    xcb_connection_t* c = x.raw();
    Deadline deadline(c, clock, bound);
    const XAtom windowType = x.atom("WINDOW"), cardinal = x.atom("CARDINAL");

    auto activeCookie = xcb_get_property(c, 0, x.root(), x.atom("_NET_ACTIVE_WINDOW"), windowType, 0, 1);
    auto active = deadline.wait<xcb_get_property_reply_t>(activeCookie.sequence);
    if (deadline.passed()) return tooSlow();
    const std::vector<std::uint32_t> words = cardinals(active, windowType);
    if (words.empty() || words.front() == XCB_WINDOW_NONE) return ActiveWindowFrame{};
    const XWindow window = words.front();

    // One round trip for the rest.
    auto extentsCookie = xcb_get_property(c, 0, window, x.atom("_NET_FRAME_EXTENTS"), cardinal, 0, 4);
    auto shadowCookie = xcb_get_property(c, 0, window, x.atom("_GTK_FRAME_EXTENTS"), cardinal, 0, 4);
    auto geometryCookie = xcb_get_geometry(c, window);
    auto placeCookie = xcb_translate_coordinates(c, window, x.root(), 0, 0);
    auto monitorsCookie = xcb_randr_get_monitors(c, x.root(), 1);
    auto extents = deadline.wait<xcb_get_property_reply_t>(extentsCookie.sequence);
    auto shadow = deadline.wait<xcb_get_property_reply_t>(shadowCookie.sequence);
    auto geometry = deadline.wait<xcb_get_geometry_reply_t>(geometryCookie.sequence);
    auto place = deadline.wait<xcb_translate_coordinates_reply_t>(placeCookie.sequence);
    auto monitors = deadline.wait<xcb_randr_get_monitors_reply_t>(monitorsCookie.sequence);
    if (deadline.passed()) return tooSlow();

    ActiveWindowFrame reading{window, std::nullopt};
    if (!geometry || !place) return reading;  // gone meanwhile
    const Rect client{{static_cast<double>(place->dst_x), static_cast<double>(place->dst_y)},
                      {static_cast<double>(geometry->width), static_cast<double>(geometry->height)}};
    const FrameExtents visible = X11Geometry::visibleExtents(X11Geometry::frameExtents(cardinals(extents, cardinal)),
                                                             X11Geometry::frameExtents(cardinals(shadow, cardinal)));
    const Rect outer = X11Geometry::outerFrame(client, visible);
    const Point origin = primaryMonitorOrigin(randrMonitorsOf(monitors.get()));
    reading.frame = Rect{{outer.minX() - origin.x, outer.minY() - origin.y}, outer.size};
    return reading;
}

}  // namespace X11FocusedWindowRead

}  // namespace cvn::linux_backend
