#include "Platform/Linux/X11/X11PrimarySelection.hpp"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

namespace {

// ISO 8859-1, what the STRING target carries, as UTF-8.
std::string utf8FromLatin1(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

X11PrimarySelection::X11PrimarySelection(const Environment& environment, std::chrono::milliseconds timeout)
    : timeout_(timeout) {
    if (auto display = environment.get("DISPLAY")) environment_.set("DISPLAY", *display);
}

X11PrimarySelection::~X11PrimarySelection() = default;

bool X11PrimarySelection::connect() {
    if (x_ && !xcb_connection_has_error(x_->raw())) return true;
    x_.reset();
    auto opened = XcbConnection::open(environment_);
    if (!opened) return false;
    x_ = std::move(opened).value();
    // A window of our own to receive the converted selection on: input-only, never mapped.
    window_ = xcb_generate_id(x_->raw());
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x_->raw(), XCB_COPY_FROM_PARENT, window_, x_->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x_->raw());
    return true;
}

std::optional<std::string> X11PrimarySelection::read() {
    if (!connect()) return std::nullopt;
    if (auto text = convert(x_->atom("UTF8_STRING"))) return text;
    if (auto text = convert(XCB_ATOM_STRING)) return utf8FromLatin1(*text);
    return std::nullopt;
}

std::optional<std::string> X11PrimarySelection::convert(std::uint32_t target) {
    xcb_connection_t* c = x_->raw();
    const XAtom property = x_->atom("CVN_PRIMARY");
    if (!target || !property) return std::nullopt;
    // Without an owner nobody would answer: no need to wait.
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;

    xcb_convert_selection(c, window_, XCB_ATOM_PRIMARY, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    std::optional<bool> answered;  // true: the property holds the answer
    while (!answered) {
        XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(c));
        if (!event) {
            if (xcb_connection_has_error(c)) return std::nullopt;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
            continue;
        }
        if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) continue;
        auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
        if (notify->requestor != window_ || notify->selection != XCB_ATOM_PRIMARY) continue;
        answered = notify->property == property && notify->target == target;
    }
    if (!*answered) return std::nullopt;

    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaximumBytes / 4), nullptr));
    if (!reply || reply->format != 8 || reply->type != target || reply->bytes_after > 0) return std::nullopt;
    auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace cvn::linux_backend
