#pragma once
// Delayed and repeating work written as straight-line code: a C++20 coroutine started on an executor.
//
//   Task<> pollPower(std::weak_ptr<PowerMonitor> weakMonitor) {
//       while (true) {
//           bool slept = co_await sleepFor(std::chrono::seconds(15), ClockKind::continuous);
//           auto monitor = weakMonitor.lock();
//           if (!slept || !monitor) co_return;  // cancelled, or the owner is gone: do nothing
//           monitor->check();
//       }
//   }
//   TaskHandle poll = spawn(mainExecutor, pollPower, weakFromThis);
//   ...
//   poll.cancel();  // from any thread
//
// Inside a Task these can be awaited, and nothing else:
//   sleepFor(d, kind)        bool: true after the full sleep, false when the task was cancelled (the sleep ends early)
//   switchTo(executor)       bool (false when cancelled): the task continues on that executor from here on
//   runBlocking(fn)          fn's result: fn runs on the background pool while the task's executor stays free
//   awaitCallback<T>(start)  T: start(Completion<T> done) begins a callback-style operation; done(value) may be
//                            called from any thread and the task resumes on its executor; start may return a
//                            Cancellable, which cancelling the task cancels
//   cancelled()              bool: whether cancellation was requested
//   currentTask()            TaskHandle of the running task
//   another Task<T>          T: runs as part of this task (same executor, same cancellation)
//
// Rules (the first three work around faults of GCC 12):
// - A coroutine lambda never captures anything: GCC 12 miscompiles capturing coroutine lambdas. Pass what it needs
//   as parameters; spawn() forwards its extra arguments to the coroutine. spawn() rejects capturing lambdas.
// - Never co_await inside the condition of if, while, for, do or switch: take the result into a named variable
//   first (`bool slept = co_await sleepFor(...); if (!slept) co_return;`). GCC 12.2 mislays the frame of a coroutine
//   that awaits in a condition when its body declares no variable at the outermost level: the first resume does
//   nothing and a later one jumps into garbage.
// - Never build an argument with braces inside a co_await expression (`co_await op({.path = p})`): GCC 12 destroys
//   that temporary twice. Name it first and move it in.
// - Coroutine parameters are values: a reference parameter dangles once the coroutine first suspends.
// - Cancellation is a request, checked after each await: only a sleep and a cancellable callback operation end
//   early; the other awaits finish normally and the task checks cancelled() (or the bool they return) itself.
// - An owner held "weakly" is a std::weak_ptr parameter, locked after each await.
// - A task's body must not throw; an escaping exception ends the process.
// - A task's executor must outlive it, or drop it: an executor destroyed while a task waits on it destroys the
//   task's frames (the destructors of its locals run; the body does not continue). The same happens when the
//   last Completion of an awaited callback operation is dropped without being called.

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "CVNKit/Foundation/BackgroundPool.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"

namespace cvn {

template <class T = void>
class Task;
class TaskHandle;

namespace detail {

// Shared by every coroutine of one task, by its handles and by what it waits on.
class TaskState {
public:
    explicit TaskState(Executor& e) : executor(&e) {}

    // Where the task runs now. Only the task itself changes it (switchTo), while it runs.
    Executor* executor;
    // The outermost coroutine; its frame owns the frames of the tasks it awaits.
    std::coroutine_handle<> root;

    void requestCancel();
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    bool isFinished() const { return finished_.load(std::memory_order_acquire); }
    void markFinished() { finished_.store(true, std::memory_order_release); }

    // What cancellation does while the task waits. False, and nothing installed, when it was already cancelled.
    bool setCancelHook(Job hook);
    void clearCancelHook();

private:
    struct Hook {
        bool cancelled = false;
        Job run;
    };
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    Guarded<Hook> hook_;
};

// The one owner of a suspended task. Calling it resumes the task; dropping it uncalled destroys the task.
class Resumption {
public:
    Resumption(std::shared_ptr<TaskState> state, std::coroutine_handle<> handle) noexcept
        : state_(std::move(state)), handle_(handle) {}
    Resumption(Resumption&& other) noexcept
        : state_(std::move(other.state_)), handle_(std::exchange(other.handle_, {})) {}
    Resumption& operator=(Resumption&&) = delete;
    Resumption(const Resumption&) = delete;
    ~Resumption();

    void operator()();

private:
    std::shared_ptr<TaskState> state_;
    std::coroutine_handle<> handle_;
};

template <class A>
concept TaskAwaitable = requires(A&& a, const std::shared_ptr<TaskState>& state) {
    std::forward<A>(a).awaiter(state);
};

class PromiseBase {
public:
    PromiseBase() = default;
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    ~PromiseBase() {
        if (outermost && state) state->markFinished();
    }

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }

    // Every co_await in a task goes through here, so each awaitable knows its task.
    template <TaskAwaitable A>
    auto await_transform(A&& a) {
        return std::forward<A>(a).awaiter(state);
    }

    std::shared_ptr<TaskState> state;
    std::coroutine_handle<> continuation;  // the awaiting coroutine of the same task
    bool outermost = false;
};

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
        PromiseBase& promise = h.promise();
        if (promise.continuation) return promise.continuation;
        h.destroy();  // the outermost coroutine ends with its body
        return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
};

template <class T>
class ValuePromise : public PromiseBase {
public:
    void return_value(T value) { value_.emplace(std::move(value)); }
    T take() { return std::move(*value_); }

private:
    std::optional<T> value_;
};

template <>
class ValuePromise<void> : public PromiseBase {
public:
    void return_void() noexcept {}
    void take() noexcept {}
};

template <class T>
using ResultSlot = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

class SleepAwaiter {
public:
    SleepAwaiter(std::shared_ptr<TaskState> state, Duration duration, ClockKind kind)
        : state_(std::move(state)), duration_(duration), kind_(kind) {}
    bool await_ready() const noexcept { return duration_ <= Duration::zero() || state_->isCancelled(); }
    void await_suspend(std::coroutine_handle<> h);
    bool await_resume() {
        state_->clearCancelHook();
        return !state_->isCancelled();
    }

private:
    std::shared_ptr<TaskState> state_;
    Duration duration_;
    ClockKind kind_;
};

class SwitchAwaiter {
public:
    SwitchAwaiter(std::shared_ptr<TaskState> state, Executor& target) : state_(std::move(state)), target_(&target) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    bool await_resume() const { return !state_->isCancelled(); }

private:
    std::shared_ptr<TaskState> state_;
    Executor* target_;
};

template <class F>
class BlockingAwaiter {
public:
    using Result = std::invoke_result_t<F&>;

    BlockingAwaiter(std::shared_ptr<TaskState> state, BackgroundPool& pool, F fn)
        : state_(std::move(state)), pool_(&pool), fn_(std::move(fn)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        Executor* executor = state_->executor;
        // The frame, and with it this awaiter, stays suspended until the resumption runs: the job owns it.
        pool_->run([this, executor, resumption = Resumption(state_, h)]() mutable {
            if constexpr (std::is_void_v<Result>) {
                fn_();
            } else {
                result_.emplace(fn_());
            }
            executor->post(std::move(resumption));
        });
    }
    Result await_resume() {
        if constexpr (!std::is_void_v<Result>) return std::move(*result_);
    }

private:
    std::shared_ptr<TaskState> state_;
    BackgroundPool* pool_;
    F fn_;
    ResultSlot<Result> result_{};
};

template <class T>
class CallbackCore {
public:
    CallbackCore(Resumption resumption, ResultSlot<T>* out, Executor* executor)
        : resumption_(std::move(resumption)), out_(out), executor_(executor) {}

    template <class... V>
    void complete(V&&... value) {
        std::optional<Resumption> resumption;
        Cancellable finished;  // released outside the lock: an operation often holds its completion
        {
            std::lock_guard lock(mutex_);
            if (!resumption_) return;  // only the first completion counts
            if constexpr (std::is_void_v<T>) {
                *out_ = true;
            } else {
                out_->emplace(std::forward<V>(value)...);
            }
            resumption.emplace(std::move(*resumption_));
            resumption_.reset();
            finished = std::exchange(operation_, {});
        }
        executor_->post(std::move(*resumption));
    }

    void requestCancel() {
        Cancellable operation;
        {
            std::lock_guard lock(mutex_);
            cancelRequested_ = true;
            operation = operation_;
        }
        operation.cancel();
    }

    void setOperation(Cancellable operation) {
        bool cancelNow;
        {
            std::lock_guard lock(mutex_);
            if (!resumption_) return;  // already complete: nothing left to cancel
            operation_ = operation;
            cancelNow = cancelRequested_;
        }
        if (cancelNow) operation.cancel();
    }

private:
    std::mutex mutex_;
    std::optional<Resumption> resumption_;
    ResultSlot<T>* out_;  // in the waiting frame, which lives while resumption_ is held
    Executor* executor_;
    Cancellable operation_;
    bool cancelRequested_ = false;
};

}  // namespace detail

// The completion of a callback-style operation. Copyable; call it once, from any thread (later calls are ignored).
template <class T>
class Completion {
public:
    explicit Completion(std::shared_ptr<detail::CallbackCore<T>> core) : core_(std::move(core)) {}
    void operator()(T value) const { core_->complete(std::move(value)); }

private:
    std::shared_ptr<detail::CallbackCore<T>> core_;
};

template <>
class Completion<void> {
public:
    explicit Completion(std::shared_ptr<detail::CallbackCore<void>> core) : core_(std::move(core)) {}
    void operator()() const { core_->complete(); }

private:
    std::shared_ptr<detail::CallbackCore<void>> core_;
};

namespace detail {

template <class T, class Start>
class CallbackAwaiter {
public:
    CallbackAwaiter(std::shared_ptr<TaskState> state, Start start) : state_(std::move(state)), start_(std::move(start)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        auto core = std::make_shared<CallbackCore<T>>(Resumption(state_, h), &result_, state_->executor);
        std::weak_ptr<CallbackCore<T>> weakCore = core;
        bool alreadyCancelled = !state_->setCancelHook([weakCore] {
            if (auto c = weakCore.lock()) c->requestCancel();
        });
        if (alreadyCancelled) core->requestCancel();
        // The operation may complete, and the task resume elsewhere, before start returns: from here on only
        // locals are touched.
        Start start = std::move(start_);
        if constexpr (std::is_same_v<std::invoke_result_t<Start&, Completion<T>>, Cancellable>) {
            Cancellable operation = start(Completion<T>(core));
            core->setOperation(std::move(operation));
        } else {
            start(Completion<T>(core));
        }
    }
    T await_resume() {
        state_->clearCancelHook();
        if constexpr (!std::is_void_v<T>) return std::move(*result_);
    }

private:
    std::shared_ptr<TaskState> state_;
    Start start_;
    ResultSlot<T> result_{};
};

struct SleepRequest {
    Duration duration;
    ClockKind kind;
    SleepAwaiter awaiter(const std::shared_ptr<TaskState>& state) && { return {state, duration, kind}; }
};

struct SwitchRequest {
    Executor* target;
    SwitchAwaiter awaiter(const std::shared_ptr<TaskState>& state) && { return {state, *target}; }
};

template <class F>
struct BlockingRequest {
    BackgroundPool* pool;
    F fn;
    BlockingAwaiter<F> awaiter(const std::shared_ptr<TaskState>& state) && { return {state, *pool, std::move(fn)}; }
};

template <class T, class Start>
struct CallbackRequest {
    Start start;
    CallbackAwaiter<T, Start> awaiter(const std::shared_ptr<TaskState>& state) && { return {state, std::move(start)}; }
};

template <class V>
struct ReadyAwaiter {
    V value;
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    V await_resume() { return std::move(value); }
};

struct CancelledRequest {
    ReadyAwaiter<bool> awaiter(const std::shared_ptr<TaskState>& state) && { return {state->isCancelled()}; }
};

struct CurrentTaskRequest {
    ReadyAwaiter<TaskHandle> awaiter(const std::shared_ptr<TaskState>& state) &&;
};

}  // namespace detail

// A started task. Copies share it; an empty handle does nothing.
class TaskHandle {
public:
    TaskHandle() = default;

    // Requests cancellation; any thread, any number of times.
    void cancel() const {
        if (state_) state_->requestCancel();
    }
    bool isCancelled() const { return state_ && state_->isCancelled(); }
    // The body has returned, or the task was dropped by its executor.
    bool isFinished() const { return state_ && state_->isFinished(); }
    explicit operator bool() const { return state_ != nullptr; }

private:
    explicit TaskHandle(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}
    friend TaskHandle spawn(Executor& executor, Task<void> task);
    friend struct detail::CurrentTaskRequest;

    std::shared_ptr<detail::TaskState> state_;
};

template <class T>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::ValuePromise<T> {
        Task get_return_object() noexcept { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        detail::FinalAwaiter final_suspend() noexcept { return {}; }
    };

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&&) = delete;
    Task(const Task&) = delete;
    ~Task() {
        if (handle_) handle_.destroy();
    }

    // Awaited from another task: runs there, inline, as part of it.
    class Awaiter {
    public:
        Awaiter(Task task, std::shared_ptr<detail::TaskState> state) : task_(std::move(task)), state_(std::move(state)) {}
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
            auto& promise = task_.handle_.promise();
            promise.state = state_;
            promise.continuation = parent;
            return task_.handle_;
        }
        T await_resume() { return task_.handle_.promise().take(); }

    private:
        Task task_;
        std::shared_ptr<detail::TaskState> state_;
    };
    Awaiter awaiter(const std::shared_ptr<detail::TaskState>& state) && { return Awaiter(std::move(*this), state); }

private:
    explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    friend TaskHandle spawn(Executor& executor, Task<void> task);

    std::coroutine_handle<promise_type> handle_;
};

// Starts the task on the executor: its body begins in a job posted there.
TaskHandle spawn(Executor& executor, Task<void> task);

// Calls coroutine(args...) and starts the task it returns. The coroutine must not capture (see above).
template <class F, class... Args>
    requires std::is_invocable_r_v<Task<void>, F, Args...>
TaskHandle spawn(Executor& executor, F&& coroutine, Args&&... args) {
    using Fn = std::remove_cvref_t<F>;
    static_assert(std::is_empty_v<Fn> || std::is_function_v<std::remove_pointer_t<Fn>>,
                  "a coroutine lambda must not capture: pass what it needs as parameters");
    return spawn(executor, std::invoke(std::forward<F>(coroutine), std::forward<Args>(args)...));
}

[[nodiscard]] inline detail::SleepRequest sleepFor(Duration duration, ClockKind kind) { return {duration, kind}; }

[[nodiscard]] inline detail::SwitchRequest switchTo(Executor& executor) { return {&executor}; }

template <class F>
[[nodiscard]] detail::BlockingRequest<std::decay_t<F>> runBlocking(BackgroundPool& pool, F&& fn) {
    return {&pool, std::forward<F>(fn)};
}
template <class F>
[[nodiscard]] detail::BlockingRequest<std::decay_t<F>> runBlocking(F&& fn) {
    return {&BackgroundPool::shared(), std::forward<F>(fn)};
}

template <class T, class Start>
[[nodiscard]] detail::CallbackRequest<T, std::decay_t<Start>> awaitCallback(Start&& start) {
    return {std::forward<Start>(start)};
}

// The Cancellable a callback operation's start returns for an operation handle with cancel() (an HTTP call, a
// child process): cancelling the task cancels the operation once.
template <class Operation>
Cancellable cancellableOperation(std::shared_ptr<Operation> operation) {
    class Target final : public Cancellable::Target {
    public:
        explicit Target(std::shared_ptr<Operation> op) : op_(std::move(op)) {}
        bool cancel() override {
            auto op = op_.withLock([](std::shared_ptr<Operation>& o) { return std::exchange(o, nullptr); });
            if (!op) return false;
            op->cancel();
            return true;
        }
        bool isActive() const override {
            return op_.withLock([](const std::shared_ptr<Operation>& o) { return o != nullptr; });
        }

    private:
        Guarded<std::shared_ptr<Operation>> op_;
    };
    return Cancellable(std::make_shared<Target>(std::move(operation)));
}

[[nodiscard]] inline detail::CancelledRequest cancelled() { return {}; }
[[nodiscard]] inline detail::CurrentTaskRequest currentTask() { return {}; }

inline detail::ReadyAwaiter<TaskHandle> detail::CurrentTaskRequest::awaiter(const std::shared_ptr<TaskState>& state) && {
    return {TaskHandle(state)};
}

}  // namespace cvn
