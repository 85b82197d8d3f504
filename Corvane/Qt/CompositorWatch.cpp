#include "Corvane/Qt/CompositorWatch.hpp"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QSocketNotifier>
#include <cstdlib>
#include <string>

#include "CVNKit/Foundation/Environment.hpp"

namespace cvn {

std::unique_ptr<CompositorWatch> CompositorWatch::open(const Environment& environment) {
    std::optional<std::string> display = environment.get("DISPLAY");
    if (!display || display->empty()) return nullptr;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display->c_str(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    std::unique_ptr<CompositorWatch> watch(new CompositorWatch);
    watch->connection_ = c;

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return nullptr;
    watch->xfixesEventBase_ = xfixes->first_event;
    // The server answers XFixes requests only after the version is agreed.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));

    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    if (!atom) return nullptr;
    watch->selection_ = atom->atom;
    std::free(atom);

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return nullptr;
    // Selected before the first reading, so no change between the two goes unseen.
    xcb_xfixes_select_selection_input(c, screens.data->root, watch->selection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    watch->update();

    watch->notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(watch->notifier_.get(), &QSocketNotifier::activated, watch.get(),
                     [w = watch.get()] { w->readEvents(); });
    // Events that came in with the replies above are queued already and would wake no one.
    watch->readEvents();
    return watch;
}

CompositorWatch::~CompositorWatch() {
    notifier_.reset();
    if (connection_) xcb_disconnect(connection_);
}

ScopedObserver CompositorWatch::observe(std::function<void(bool)> observer) {
    return observers_.addScoped(std::move(observer));
}

void CompositorWatch::update() {
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
    const bool compositing = owner && owner->owner != XCB_NONE;
    std::free(owner);
    if (compositing == compositing_) return;
    compositing_ = compositing;
    observers_.notify(compositing_);
}

void CompositorWatch::readEvents() {
    // Reading the owner may queue further events, which the socket will not announce again.
    bool changed = true;
    while (changed) {
        changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7F) == xfixesEventBase_ + XCB_XFIXES_SELECTION_NOTIFY) changed = true;
            std::free(event);
        }
        if (changed) update();
    }
    if (xcb_connection_has_error(connection_) && notifier_) notifier_->setEnabled(false);
}

}  // namespace cvn
