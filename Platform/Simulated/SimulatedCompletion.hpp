#pragma once
// What the simulated backends of asynchronous ports share: a completion that runs at most once, delivered through
// the main executor (so never inside the call that started the work), a cancel handle, and a gate that lets an
// owner stop callbacks and wait for the one running.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "CVNKit/Foundation/Executor.hpp"

namespace cvn::sim {

// A completion waiting for its one result.
template <class R>
class PendingCompletion {
public:
    explicit PendingCompletion(std::function<void(R)> completion) : completion_(std::move(completion)) {}

    // The completion, once; empty when it was taken already.
    std::function<void(R)> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(completion_, nullptr);
    }
    bool isTaken() const {
        std::lock_guard lock(mutex_);
        return !completion_;
    }

private:
    mutable std::mutex mutex_;
    std::function<void(R)> completion_;
};

// Posts the result to the executor; it is delivered there unless something took the completion first.
template <class R>
void deliverLater(Executor& executor, std::shared_ptr<PendingCompletion<R>> pending, R result) {
    executor.post([pending = std::move(pending), result = std::move(result)]() mutable {
        if (auto completion = pending->take()) completion(std::move(result));
    });
}

// The cancel handle of a port (ProcessRun, TextRecognition…): cancel() runs the action once.
template <class Base>
class CancelHandle final : public Base {
public:
    explicit CancelHandle(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {}
    void cancel() override {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            action = std::exchange(onCancel_, nullptr);
        }
        if (action) action();
    }

private:
    std::mutex mutex_;
    std::function<void()> onCancel_;
};

// Callbacks pass through the gate while it is open; close() shuts it and waits for the callbacks still running on
// other threads (one running on the closing thread itself is not waited for).
class CallGate {
public:
    template <class F>
    bool call(F&& f) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) return false;
            ++running_;
        }
        const CallGate* outer = std::exchange(inside(), this);
        std::forward<F>(f)();
        inside() = outer;
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        idle_.notify_all();
        return true;
    }

    void close() {
        std::unique_lock lock(mutex_);
        closed_ = true;
        int own = inside() == this ? 1 : 0;
        idle_.wait(lock, [&] { return running_ <= own; });
    }

    bool isClosed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    static const CallGate*& inside() {
        thread_local const CallGate* current = nullptr;
        return current;
    }
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
    bool closed_ = false;
};

}  // namespace cvn::sim
