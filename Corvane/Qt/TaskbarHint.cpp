#include "Corvane/Qt/TaskbarHint.hpp"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cvn {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

bool setShownInTaskbar(QWidget& window, bool shown) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return false;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = internAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE) return false;

    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    if (!mapped) {
        // Unmapped: the window's own property, which the window manager reads as it maps the window (and Qt merges
        // its states into).
        std::vector<xcb_atom_t> states;
        xcb_get_property_reply_t* current = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
            const auto* items = static_cast<const xcb_atom_t*>(xcb_get_property_value(current));
            states.assign(items, items + xcb_get_property_value_length(current) / 4);
        }
        std::free(current);
        std::erase_if(states, [&](xcb_atom_t a) { return a == skipTaskbar || a == skipPager; });
        if (!shown) {
            states.push_back(skipTaskbar);
            states.push_back(skipPager);
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    } else {
        // Mapped: the window manager owns the property and changes it on request.
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = shown ? 0 : 1;  // remove, add
        message.data.data32[1] = skipTaskbar;
        message.data.data32[2] = skipPager;
        message.data.data32[3] = 1;  // a normal application asks
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
    return true;
}

TaskbarOnShow::TaskbarOnShow(QWidget& window, std::shared_ptr<TaskbarChoice> choice) : choice_(std::move(choice)) {
    window.installEventFilter(this);
    if (choice_->shown) setShownInTaskbar(window, *choice_->shown);
}

bool TaskbarOnShow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && choice_->shown)
        if (auto* window = qobject_cast<QWidget*>(watched)) setShownInTaskbar(*window, *choice_->shown);
    return false;
}

}  // namespace cvn
