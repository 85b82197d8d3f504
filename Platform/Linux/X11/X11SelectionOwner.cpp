#include "Platform/Linux/X11/X11SelectionOwner.hpp"

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <utility>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Environment.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kDomain = "CVNX11Selection";

}  // namespace

Result<std::unique_ptr<X11SelectionOwner>> X11SelectionOwner::open(const Environment& environment, Options options) {
    auto opened = XcbConnection::open(environment);
    if (!opened) return fail(opened.error());
    std::unique_ptr<X11SelectionOwner> owner(
        new X11SelectionOwner(std::move(*opened), environment, std::move(options)));
    XcbConnection& x = *owner->x_;
    xcb_connection_t* c = x.raw();

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return fail(kDomain, 1, "The X server has no XFixes extension.");
    // XFixes answers nothing before the client has said which version it speaks.
    XcbReply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!version) return fail(kDomain, 1, "The X server's XFixes extension does not answer.");
    owner->xfixesFirstEvent_ = xfixes->first_event;

    owner->selection_ = x.atom(owner->options_.selection);
    if (!owner->selection_) return fail(kDomain, 2, "The X server refused to name the selection.");
    std::uint32_t mask = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                         XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                         XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    if (!xcbSucceeded(c, xcb_xfixes_select_selection_input_checked(c, x.root(), owner->selection_, mask)))
        return fail(kDomain, 3, "The selection's owner changes cannot be watched.");

    // Client pids came with version 1.2 of the X-Resource extension.
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id);
    if (res && res->present) {
        XcbReply<xcb_res_query_version_reply_t> resVersion(
            xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
        owner->hasXRes_ = resVersion && (resVersion->server_major > 1 ||
                                         (resVersion->server_major == 1 && resVersion->server_minor >= 2));
    }

    // Who owns it already: selected first, so a change between the two is not missed.
    XcbReply<xcb_get_selection_owner_reply_t> current(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, owner->selection_), nullptr));
    if (current) owner->latest_.window = current->owner;
    owner->processEvents();
    return owner;
}

X11SelectionOwner::X11SelectionOwner(std::unique_ptr<XcbConnection> x, const Environment& environment, Options options)
    : x_(std::move(x)),
      options_(std::move(options)),
      language_(desktopLanguage(environment)),
      entries_(environment, options_.entryReloadInterval) {}

X11SelectionOwner::~X11SelectionOwner() = default;

int X11SelectionOwner::fileDescriptor() const {
    return xcb_get_file_descriptor(x_->raw());
}

void X11SelectionOwner::processEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_->raw())) {
        handle(event);
        std::free(event);
    }
    checkConnection();
}

void X11SelectionOwner::handle(xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) != xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) return;
    auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != selection_) return;
    // A destroyed owner window, or its client gone, leaves the selection without an owner.
    XWindow window = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? notify->owner : 0;
    if (window != latest_.window) described_ = false;
    latest_.window = window;
    ++latest_.change;
}

void X11SelectionOwner::checkConnection() {
    if (!status_ || !xcb_connection_has_error(x_->raw())) return;
    status_ = fail(kDomain, 4, "The connection to the X display was lost.");
}

SelectionOwner X11SelectionOwner::current() {
    xcb_connection_t* c = x_->raw();
    if (status_) {
        // The reply comes after every event the server sent before it; those wait in the queue meanwhile.
        XcbReply<xcb_get_input_focus_reply_t> barrier(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
            handle(event);
            std::free(event);
        }
        checkConnection();
    }
    if (!described_ && status_) describe(latest_);
    described_ = true;
    return latest_;
}

std::optional<int> X11SelectionOwner::clientPid(XWindow window) {
    if (!hasXRes_) return std::nullopt;
    xcb_connection_t* c = x_->raw();
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), &error));
    std::free(error);
    if (!reply) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
        if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
        std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
        // A client on another machine, or one the server cannot place, has no local pid.
        if (pid != 0 && pid != static_cast<std::uint32_t>(-1)) return static_cast<int>(pid);
    }
    return std::nullopt;
}

void X11SelectionOwner::describe(SelectionOwner& owner) {
    owner.processIdentifier.reset();
    owner.application.reset();
    if (!owner.window) return;
    // Selection owners are often unmapped helper windows (xclip's has no _NET_WM_PID): the X-Resource extension
    // then names the client's process.
    WindowHints hints = x_->windowHints(owner.window, options_.procRoot);
    owner.processIdentifier = x_->windowPid(owner.window);
    if (!owner.processIdentifier) {
        owner.processIdentifier = clientPid(owner.window);
        if (owner.processIdentifier) addProcessHints(hints, *owner.processIdentifier, options_.procRoot);
    }
    owner.application = entries_.resolve(hints, language_, SystemClock::shared().now(ClockKind::monotonic));
}

}  // namespace cvn::linux_backend
