#pragma once
// "Each request cancels the last": runs the latest scheduled job once `delay` has passed without a newer one.
// Any thread may schedule; the job runs on the executor. The executor must outlive the debouncer.

#include <memory>

#include "CVNKit/Foundation/Executor.hpp"

namespace cvn {

class Debouncer {
public:
    Debouncer(Executor& executor, Duration delay, ClockKind kind);
    // Cancels a pending job; it does not run.
    ~Debouncer();
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    // Replaces the pending job, if any, and starts the delay again.
    void schedule(Job job);
    // Drops the pending job. True when there was one.
    bool cancel();
    // Runs the pending job now, on the calling thread, instead of after the delay. True when there was one.
    bool flush();
    bool isPending() const;
    Executor& executor() const { return executor_; }

private:
    struct State;
    Executor& executor_;
    const Duration delay_;
    const ClockKind kind_;
    std::shared_ptr<State> state_;
};

}  // namespace cvn
