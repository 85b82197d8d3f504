#pragma once
// A worker thread that owns one X connection: it connects there, lets its owner select events and take first
// readings, then hands over the events the server sends, each time in one batch of all that waited. A lost
// connection is closed and stays closed: connection() is null from then on.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

class XcbWorker {
public:
    using Events = std::vector<XcbReply<xcb_generic_event_t>>;
    using SetUp = std::function<Status(XcbConnection&)>;
    using EventBatch = std::function<void(XcbConnection&, const Events&)>;

    explicit XcbWorker(std::string label) : queue_(std::make_unique<SerialQueue>(std::move(label))) {}
    // Stops watching and closes the connection on the worker, then stops the thread.
    ~XcbWorker();
    XcbWorker(const XcbWorker&) = delete;
    XcbWorker& operator=(const XcbWorker&) = delete;

    // Connects and sets up on the worker and waits; on failure nothing stays open.
    Status open(const Environment& environment, SetUp setUp, EventBatch onEvents);

    template <class F>
    std::invoke_result_t<F&> sync(F fn) {
        return queue_->sync(std::move(fn));
    }
    // Runs the job on the worker later, without waiting; the events its replies brought along are handled after it.
    void post(Job job);
    const Clock& clock() const { return queue_->clock(); }
    // On the worker only: the connection, or null before opening and once lost.
    XcbConnection* connection() const { return connection_.get(); }

private:
    void readEvents();

    std::unique_ptr<XcbConnection> connection_;
    Cancellable watch_;
    EventBatch onEvents_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace cvn::linux_backend
