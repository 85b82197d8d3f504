#include "CVNKit/Foundation/Task.hpp"

namespace cvn {

namespace detail {

void TaskState::requestCancel() {
    Job hook = hook_.withLock([this](Hook& h) {
        if (h.cancelled) return Job();
        h.cancelled = true;
        cancelled_.store(true, std::memory_order_release);
        return std::move(h.run);
    });
    if (hook) hook();
}

bool TaskState::setCancelHook(Job hook) {
    // A refused hook and a replaced one are released on return, outside the lock.
    Job previous;
    return hook_.withLock([&](Hook& h) {
        if (h.cancelled) return false;
        previous = std::move(h.run);
        h.run = std::move(hook);
        return true;
    });
}

void TaskState::clearCancelHook() {
    Job previous = hook_.withLock([](Hook& h) { return std::move(h.run); });
}

Resumption::~Resumption() {
    // Never run: the task is dropped. Its outermost frame owns the others, so destroying it ends them all.
    if (handle_) state_->root.destroy();
}

void Resumption::operator()() {
    std::exchange(handle_, {}).resume();
}

namespace {

// The resumption of a sleeping task, taken by whichever comes first: the timer or cancellation.
struct SleepSlot {
    std::mutex mutex;
    std::optional<Resumption> resumption;
    Cancellable timer;

    std::optional<Resumption> take() {
        std::lock_guard lock(mutex);
        std::optional<Resumption> taken;
        if (resumption) {
            taken.emplace(std::move(*resumption));
            resumption.reset();
        }
        return taken;
    }
};

}  // namespace

void SleepAwaiter::await_suspend(std::coroutine_handle<> h) {
    Executor& executor = *state_->executor;
    auto slot = std::make_shared<SleepSlot>();
    slot->resumption.emplace(state_, h);
    std::weak_ptr<SleepSlot> weakSlot = slot;
    // Cancellation resumes the task early, through its executor.
    auto wakeEarly = [weakSlot, &executor] {
        auto s = weakSlot.lock();
        if (!s) return;
        auto resumption = s->take();
        Cancellable timer;
        {
            std::lock_guard lock(s->mutex);
            timer = s->timer;
        }
        timer.cancel();
        if (resumption) executor.post(std::move(*resumption));
    };
    // Only locals from here on: once the hook or the timer has the resumption, the task may run elsewhere.
    std::shared_ptr<TaskState> state = state_;
    Duration duration = duration_;
    ClockKind kind = kind_;
    if (!state->setCancelHook(wakeEarly)) {
        wakeEarly();
        return;
    }
    Cancellable timer = executor.postAfter(duration, kind, [slot] {
        if (auto resumption = slot->take()) (*resumption)();
    });
    bool stillWaiting;
    {
        std::lock_guard lock(slot->mutex);
        stillWaiting = slot->resumption.has_value();
        if (stillWaiting) slot->timer = timer;
    }
    // Cancelled meanwhile: the timer has nothing left to wake.
    if (!stillWaiting) timer.cancel();
}

void SwitchAwaiter::await_suspend(std::coroutine_handle<> h) {
    state_->executor = target_;
    target_->post(Resumption(state_, h));
}

}  // namespace detail

TaskHandle spawn(Executor& executor, Task<void> task) {
    auto state = std::make_shared<detail::TaskState>(executor);
    auto handle = std::exchange(task.handle_, {});
    auto& promise = handle.promise();
    promise.state = state;
    promise.outermost = true;
    state->root = handle;
    executor.post(detail::Resumption(state, handle));
    return TaskHandle(state);
}

}  // namespace cvn
