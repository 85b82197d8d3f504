#pragma once
// A named worker thread that runs its jobs one at a time, in the order they were posted, with timers on the real
// clocks (continuous-time timers count through suspend) and file-descriptor watches, so a connection, its readers
// and its timers can share one thread.
//
// Tear-down: destroying the queue stops its thread; jobs not yet started are dropped (a task suspended on the queue
// is destroyed, not resumed). From another thread the destructor waits for the job in progress to return. From the
// queue's own thread (the owner's last reference dropped inside one of its jobs) it cannot wait for itself: the
// thread is handed to the shared background pool, which joins it once the current job returns. Everything the
// thread touches after that is owned by the thread's own runner, never by the queue object.

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Executor.hpp"

namespace cvn {

namespace detail {
class QueueRunner;
}

inline constexpr const char* kSerialQueueErrorDomain = "CVNSerialQueue";

class SerialQueue final : public Executor {
public:
    // The label is the queue's full name ("com.corvane.smoothscroll"); the OS thread name is its first 15 bytes.
    explicit SerialQueue(std::string label);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(Job job) override;
    Cancellable postAfter(Duration delay, ClockKind kind, Job job) override;
    [[nodiscard]] Cancellable postRepeating(Duration interval, ClockKind kind, Job tick, Duration leeway,
                                            FirstFire first) override;
    const Clock& clock() const override;
    bool isCurrent() const override;

    const std::string& label() const { return label_; }

    // Calls onReadable on the queue whenever fd can be read without blocking, or is at end of file or in error
    // (level-triggered: until it is drained or the watch cancelled). Cancel the watch before closing fd.
    [[nodiscard]] Result<Cancellable> watchReadable(int fd, Job onReadable);

    // Runs fn on the queue and waits for its result; called on the queue itself it runs fn at once.
    template <class F>
    std::invoke_result_t<F&> sync(F fn) {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            syncRun([&fn] { fn(); });
        } else {
            std::optional<R> result;
            syncRun([&fn, &result] { result.emplace(fn()); });
            return std::move(*result);
        }
    }

private:
    // Runs job on the queue and returns when it has returned; a queue that drops it (being destroyed) ends the
    // process, since the caller would otherwise wait forever.
    void syncRun(UniqueFunction<void()> job);

    std::string label_;
    std::shared_ptr<detail::QueueRunner> runner_;
    std::thread thread_;
};

}  // namespace cvn
