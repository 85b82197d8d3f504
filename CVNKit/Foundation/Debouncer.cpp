#include "CVNKit/Foundation/Debouncer.hpp"

#include <cstdint>
#include <utility>

#include "CVNKit/Foundation/Guarded.hpp"

namespace cvn {

struct Debouncer::State {
    struct Pending {
        std::uint64_t generation = 0;
        Job job;
        Cancellable timer;
    };
    Guarded<Pending> pending;

    // The job of the given request, if it is still the latest and still pending.
    Job take(std::uint64_t generation) {
        Cancellable timer;
        return pending.withLock([&](Pending& p) {
            if (generation != p.generation) return Job();
            timer = std::exchange(p.timer, {});
            return std::move(p.job);
        });
    }

    // The pending job, whichever request set it; its timer is cancelled and can no longer run it.
    Job takeAny() {
        Cancellable timer;
        Job job = pending.withLock([&](Pending& p) {
            ++p.generation;
            timer = std::exchange(p.timer, {});
            return std::move(p.job);
        });
        timer.cancel();
        return job;
    }
};

Debouncer::Debouncer(Executor& executor, Duration delay, ClockKind kind)
    : executor_(executor), delay_(delay), kind_(kind), state_(std::make_shared<State>()) {}

Debouncer::~Debouncer() { cancel(); }

void Debouncer::schedule(Job job) {
    std::uint64_t generation = 0;
    Job replaced;
    Cancellable previousTimer = state_->pending.withLock([&](State::Pending& p) {
        generation = ++p.generation;
        replaced = std::exchange(p.job, std::move(job));
        return std::exchange(p.timer, {});
    });
    previousTimer.cancel();
    // The timer is set outside the lock; the generation check keeps an overtaken timer from running a newer job.
    std::weak_ptr<State> weakState = state_;
    Cancellable timer = executor_.postAfter(delay_, kind_, [weakState, generation] {
        auto state = weakState.lock();
        if (!state) return;
        if (Job job = state->take(generation)) job();
    });
    bool current = state_->pending.withLock([&](State::Pending& p) {
        if (p.generation != generation || !p.job) return false;
        p.timer = timer;
        return true;
    });
    if (!current) timer.cancel();
}

bool Debouncer::cancel() { return static_cast<bool>(state_->takeAny()); }

bool Debouncer::flush() {
    Job job = state_->takeAny();
    if (!job) return false;
    job();
    return true;
}

bool Debouncer::isPending() const {
    return state_->pending.withLock([](const State::Pending& p) { return static_cast<bool>(p.job); });
}

}  // namespace cvn
