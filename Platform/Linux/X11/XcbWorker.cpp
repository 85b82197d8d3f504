#include "Platform/Linux/X11/XcbWorker.hpp"

#include <utility>

namespace cvn::linux_backend {

XcbWorker::~XcbWorker() {
    // The watch goes before the connection whose descriptor it watches; then the thread stops.
    queue_->sync([this] {
        watch_.cancel();
        connection_.reset();
    });
    queue_.reset();
}

Status XcbWorker::open(const Environment& environment, SetUp setUp, EventBatch onEvents) {
    return queue_->sync([&]() -> Status {
        auto opened = XcbConnection::open(environment);
        if (!opened) return fail(opened.error());
        connection_ = std::move(*opened);
        onEvents_ = std::move(onEvents);
        Status ready = setUp(*connection_);
        if (ready) {
            auto watch = queue_->watchReadable(xcb_get_file_descriptor(connection_->raw()), [this] { readEvents(); });
            if (watch) {
                watch_ = *watch;
                // The set-up's replies may have brought events along that now wait in the connection's queue.
                readEvents();
                return {};
            }
            ready = fail(watch.error());
        }
        connection_.reset();
        return ready;
    });
}

void XcbWorker::post(Job job) {
    queue_->post([this, job = std::move(job)]() mutable {
        job();
        // Reading replies may have queued events where the descriptor no longer shows them.
        readEvents();
    });
}

void XcbWorker::readEvents() {
    if (!connection_) return;
    xcb_connection_t* c = connection_->raw();
    // Handling makes round trips, which may queue further events where the descriptor no longer shows them: read
    // until a batch comes up empty.
    while (true) {
        Events events;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) events.emplace_back(event);
        if (events.empty()) break;
        onEvents_(*connection_, events);
    }
    if (xcb_connection_has_error(c)) {
        watch_.cancel();
        connection_.reset();
    }
}

}  // namespace cvn::linux_backend
