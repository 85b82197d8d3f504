#pragma once
// "Run this later here": the one way engines schedule work. Implementations: ManualExecutor (tests, virtual time),
// SerialQueue (a named worker thread) and the program's main-thread executor.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/UniqueFunction.hpp"

namespace cvn {

using Job = UniqueFunction<void()>;

// A handle on scheduled work: a timer, a repeating timer or a watch. Copies share the work.
// cancel() may be called from any thread, any number of times. Once it returns the work never starts again; a run
// already in progress on another thread is not waited for. The work's closure is released by cancel() (on the
// calling thread) or by the executor after the last run. Dropping a handle does not cancel (see ScopedCancellable).
class Cancellable {
public:
    class Target {
    public:
        virtual ~Target() = default;
        virtual bool cancel() = 0;
        virtual bool isActive() const = 0;
    };

    Cancellable() = default;
    explicit Cancellable(std::shared_ptr<Target> target) : target_(std::move(target)) {}

    // True when this call stopped work that would otherwise still have run.
    bool cancel() const { return target_ && target_->cancel(); }
    // Scheduled and neither finished nor cancelled. A repeating timer stays active until cancelled.
    bool isActive() const { return target_ && target_->isActive(); }

private:
    std::shared_ptr<Target> target_;
};

// Cancels its work when it goes: for a timer or watch that lives exactly as long as its owner.
class ScopedCancellable {
public:
    ScopedCancellable() = default;
    ScopedCancellable(Cancellable handle) : handle_(std::move(handle)) {}
    ScopedCancellable(ScopedCancellable&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    ScopedCancellable& operator=(ScopedCancellable&& other) noexcept {
        if (this != &other) {
            handle_.cancel();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ScopedCancellable(const ScopedCancellable&) = delete;
    ScopedCancellable& operator=(const ScopedCancellable&) = delete;
    ~ScopedCancellable() { handle_.cancel(); }

    bool cancel() { return std::exchange(handle_, {}).cancel(); }
    bool isActive() const { return handle_.isActive(); }
    const Cancellable& handle() const { return handle_; }

private:
    Cancellable handle_;
};

enum class FirstFire { afterInterval, immediately };

class Executor {
public:
    virtual ~Executor() = default;

    // Runs job on this executor, after every job posted before it by the same thread. Any thread may post.
    // An empty job is ignored, and an empty timer job gives an inactive handle.
    virtual void post(Job job) = 0;

    // Runs job once `delay` has passed on the given clock (a negative delay counts as zero).
    virtual Cancellable postAfter(Duration delay, ClockKind kind, Job job) = 0;

    // Runs tick every `interval` (which must be positive; otherwise nothing is scheduled and the handle is inactive)
    // until cancelled. The schedule is fixed: ticks are due at start + k × interval; ticks missed while the executor
    // was busy or the machine slept collapse into one. `leeway` lets a real executor run a tick up to that much late
    // to share a wake-up; a virtual one runs each tick exactly when due.
    [[nodiscard]] virtual Cancellable postRepeating(Duration interval, ClockKind kind, Job tick, Duration leeway,
                                                    FirstFire first) = 0;

    // The clock this executor's timers follow.
    virtual const Clock& clock() const = 0;

    // Whether the calling code runs on this executor now.
    virtual bool isCurrent() const = 0;

    // Whether the calling thread is this executor's own: the thread its jobs run on, which for an executor driven
    // by hand is the thread that drives it, between runs too. What a main-executor-only API asserts.
    virtual bool ownsCallingThread() const { return isCurrent(); }
};

namespace detail {
[[noreturn]] inline void offExecutorThread(const char* file, int line, const char* function) {
    std::fprintf(stderr, "%s:%d: %s called off its executor's thread\n", file, line, function);
    std::abort();
}
}  // namespace detail

}  // namespace cvn

// At the entry of an API that belongs to one executor (the main executor, mostly): in debug builds a call from
// another thread ends the process at once, naming the call, instead of racing quietly.
#ifdef NDEBUG
#define CVN_ASSERT_CURRENT(executor) static_cast<void>(sizeof((executor).ownsCallingThread()))
#else
#define CVN_ASSERT_CURRENT(executor)                       \
    ((executor).ownsCallingThread() ? static_cast<void>(0) \
                                    : ::cvn::detail::offExecutorThread(__FILE__, __LINE__, __func__))
#endif
