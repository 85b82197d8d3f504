#include "CVNKit/Foundation/SerialQueue.hpp"

#include <errno.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "CVNKit/Foundation/BackgroundPool.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/ThreadName.hpp"
#include "CVNKit/Foundation/TimerQueue.hpp"

namespace cvn {

namespace detail {

namespace {

thread_local const QueueRunner* tlsCurrentRunner = nullptr;

constexpr std::array kKinds{ClockKind::continuous, ClockKind::monotonic, ClockKind::wall};
constexpr std::uint64_t kWakeTag = 0;
constexpr std::uint64_t kFirstTimerTag = 1;  // 1, 2, 3: the timerfds of the three clocks
constexpr std::uint64_t kFirstWatchId = 16;

[[noreturn]] void fatal(const std::string& label, const char* what, int error) {
    std::fprintf(stderr, "SerialQueue %s: %s: %s\n", label.c_str(), what, strerror(error));
    std::abort();
}

}  // namespace

class WatchEntry;

// Everything the worker thread uses. The queue object and the thread each hold it, so the thread can finish after
// the queue object is gone.
class QueueRunner : public std::enable_shared_from_this<QueueRunner> {
public:
    explicit QueueRunner(std::string label);
    ~QueueRunner();
    QueueRunner(const QueueRunner&) = delete;
    QueueRunner& operator=(const QueueRunner&) = delete;

    void post(Job job);
    Cancellable schedule(std::shared_ptr<TimerEntry> entry);
    Result<Cancellable> watch(int fd, Job job);
    void unregisterWatch(int fd, std::uint64_t id);
    void requestStop();
    void loop();
    bool isCurrent() const { return tlsCurrentRunner == this; }

private:
    struct State {
        std::deque<Job> jobs;
        TimerQueue timers;
        std::unordered_map<std::uint64_t, std::shared_ptr<WatchEntry>> watches;
        std::uint64_t nextWatchId = kFirstWatchId;
        bool closed = false;
    };

    void wake();
    void armTimers();
    void runDueTimers();
    void runTimer(const std::shared_ptr<TimerEntry>& entry);
    void runJobs();
    void discardAll();

    const std::string label_;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::array<int, 3> timerFds_{-1, -1, -1};
    std::array<std::optional<Duration>, 3> armed_;  // worker thread only
    std::atomic<bool> stopRequested_{false};
    Guarded<State> state_;
};

class WatchEntry final : public ScheduledWork {
public:
    WatchEntry(std::weak_ptr<QueueRunner> runner, int fd, std::uint64_t id, Job job)
        : ScheduledWork(std::move(job), true), runner_(std::move(runner)), fd_(fd), id_(id) {}

    bool cancel() override {
        bool stopped = ScheduledWork::cancel();
        // At once, while the caller still has the descriptor open (it may close it next).
        unregister();
        return stopped;
    }

protected:
    void onStopped() override { unregister(); }

private:
    void unregister() {
        if (unregistered_.exchange(true)) return;
        if (auto runner = runner_.lock()) runner->unregisterWatch(fd_, id_);
    }

    std::weak_ptr<QueueRunner> runner_;
    const int fd_;
    const std::uint64_t id_;
    std::atomic<bool> unregistered_{false};
};

QueueRunner::QueueRunner(std::string label) : label_(std::move(label)) {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0) fatal(label_, "epoll_create1", errno);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) fatal(label_, "eventfd", errno);
    epoll_event wakeEvent{};
    wakeEvent.events = EPOLLIN;
    wakeEvent.data.u64 = kWakeTag;
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &wakeEvent) != 0) fatal(label_, "epoll_ctl", errno);
    for (ClockKind kind : kKinds) {
        auto i = static_cast<std::size_t>(kind);
        timerFds_[i] = timerfd_create(timerClockId(kind), TFD_CLOEXEC | TFD_NONBLOCK);
        if (timerFds_[i] < 0) fatal(label_, "timerfd_create", errno);
        epoll_event timerEvent{};
        timerEvent.events = EPOLLIN;
        timerEvent.data.u64 = kFirstTimerTag + i;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, timerFds_[i], &timerEvent) != 0) fatal(label_, "epoll_ctl", errno);
    }
}

QueueRunner::~QueueRunner() {
    for (int fd : timerFds_) close(fd);
    close(wakeFd_);
    close(epollFd_);
}

void QueueRunner::wake() {
    std::uint64_t one = 1;
    // A full counter (EAGAIN) still means a wake-up is pending.
    [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
}

void QueueRunner::post(Job job) {
    bool queued = state_.withLock([&](State& s) {
        if (s.closed) return false;
        s.jobs.push_back(std::move(job));
        return true;
    });
    if (queued) wake();
    // Otherwise the queue is closing: the job is dropped here, outside the lock.
}

Cancellable QueueRunner::schedule(std::shared_ptr<TimerEntry> entry) {
    Cancellable handle(entry);
    bool added = state_.withLock([&](State& s) {
        if (s.closed) return false;
        s.timers.add(entry);
        return true;
    });
    if (added) {
        if (!isCurrent()) wake();
    } else {
        entry->discard();
    }
    return handle;
}

Result<Cancellable> QueueRunner::watch(int fd, Job job) {
    std::shared_ptr<WatchEntry> entry;
    bool added = state_.withLock([&](State& s) {
        if (s.closed) return false;
        std::uint64_t id = s.nextWatchId++;
        entry = std::make_shared<WatchEntry>(weak_from_this(), fd, id, std::move(job));
        s.watches.emplace(id, entry);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        // Registered under the lock, so an event cannot arrive before the entry can be found.
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) == 0) return true;
        int error = errno;
        s.watches.erase(id);
        errno = error;
        return false;
    });
    if (!added) {
        int error = errno;
        if (entry) entry->discard();
        if (!entry) return fail(kSerialQueueErrorDomain, 1, "The queue " + label_ + " is shutting down");
        return fail(kSerialQueueErrorDomain, error,
                    "Cannot watch file descriptor " + std::to_string(fd) + ": " + strerror(error));
    }
    return Cancellable(entry);
}

void QueueRunner::unregisterWatch(int fd, std::uint64_t id) {
    bool wasRegistered = state_.withLock([&](State& s) { return s.watches.erase(id) > 0; });
    if (wasRegistered) epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
}

void QueueRunner::requestStop() {
    stopRequested_.store(true, std::memory_order_release);
    wake();
}

void QueueRunner::armTimers() {
    std::array<std::optional<Duration>, 3> wakeTimes;
    state_.withLock([&](State& s) {
        for (ClockKind kind : kKinds) wakeTimes[static_cast<std::size_t>(kind)] = s.timers.wakeTime(kind);
    });
    for (std::size_t i = 0; i < 3; ++i) {
        if (wakeTimes[i] == armed_[i]) continue;
        armTimerFd(timerFds_[i], wakeTimes[i]);
        armed_[i] = wakeTimes[i];
    }
}

void QueueRunner::runTimer(const std::shared_ptr<TimerEntry>& entry) {
    if (!entry->beginRun()) return;
    entry->run();
    if (!entry->endRun()) return;
    entry->deadline = entry->nextDeadlineAfter(SystemClock::shared().now(entry->kind));
    schedule(entry);
}

void QueueRunner::runDueTimers() {
    for (ClockKind kind : kKinds) {
        Duration now = SystemClock::shared().now(kind);
        std::vector<std::shared_ptr<TimerEntry>> due;
        state_.withLock([&](State& s) {
            while (auto entry = s.timers.popDue(kind, now)) due.push_back(std::move(entry));
        });
        for (auto& entry : due) {
            if (stopRequested_.load(std::memory_order_acquire)) {
                // Put back what did not run; discardAll() drops it.
                schedule(entry);
                continue;
            }
            runTimer(entry);
        }
    }
}

void QueueRunner::runJobs() {
    std::deque<Job> jobs = state_.withLock([](State& s) { return std::exchange(s.jobs, {}); });
    for (auto& job : jobs) {
        if (stopRequested_.load(std::memory_order_acquire)) break;
        job();
        job = nullptr;
    }
}

void QueueRunner::discardAll() {
    // Dropped work may post more as it is destroyed (a task's destructors); closed, the queue drops that at once.
    auto [jobs, timers, watches] = state_.withLock([](State& s) {
        s.closed = true;
        return std::tuple(std::exchange(s.jobs, {}), s.timers.takeAll(), std::exchange(s.watches, {}));
    });
    for (auto& [id, watch] : watches) watch->discard();
    for (auto& timer : timers) timer->discard();
    jobs.clear();
}

void QueueRunner::loop() {
    nameCurrentThread(label_);
    tlsCurrentRunner = this;
    std::array<epoll_event, 32> events{};
    while (!stopRequested_.load(std::memory_order_acquire)) {
        armTimers();
        int n = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), -1);
        if (n < 0) continue;  // EINTR
        std::vector<std::shared_ptr<WatchEntry>> ready;
        for (int i = 0; i < n; ++i) {
            std::uint64_t tag = events[static_cast<std::size_t>(i)].data.u64;
            std::uint64_t count = 0;
            if (tag == kWakeTag) {
                [[maybe_unused]] auto r = read(wakeFd_, &count, sizeof count);
            } else if (tag < kFirstTimerTag + 3) {
                [[maybe_unused]] auto r = read(timerFds_[tag - kFirstTimerTag], &count, sizeof count);
                armed_[tag - kFirstTimerTag].reset();  // a fired timerfd is disarmed
            } else {
                state_.withLock([&](State& s) {
                    if (auto it = s.watches.find(tag); it != s.watches.end()) ready.push_back(it->second);
                });
            }
        }
        runDueTimers();
        for (auto& watch : ready) {
            if (stopRequested_.load(std::memory_order_acquire)) break;
            if (!watch->beginRun()) continue;
            watch->run();
            watch->endRun();
        }
        ready.clear();
        runJobs();
    }
    discardAll();
    tlsCurrentRunner = nullptr;
}

}  // namespace detail

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), runner_(std::make_shared<detail::QueueRunner>(label_)) {
    thread_ = std::thread([runner = runner_] { runner->loop(); });
}

SerialQueue::~SerialQueue() {
    runner_->requestStop();
    if (isCurrent()) {
        BackgroundPool::shared().run([thread = std::move(thread_)]() mutable { thread.join(); });
    } else {
        thread_.join();
    }
}

void SerialQueue::post(Job job) {
    if (job) runner_->post(std::move(job));
}

Cancellable SerialQueue::postAfter(Duration delay, ClockKind kind, Job job) {
    if (!job) return {};
    Duration deadline = SystemClock::shared().now(kind) + std::max(delay, Duration::zero());
    return runner_->schedule(
        std::make_shared<detail::TimerEntry>(kind, deadline, Duration::zero(), Duration::zero(), std::move(job)));
}

Cancellable SerialQueue::postRepeating(Duration interval, ClockKind kind, Job tick, Duration leeway, FirstFire first) {
    if (interval <= Duration::zero() || !tick) return {};
    Duration now = SystemClock::shared().now(kind);
    Duration deadline = first == FirstFire::immediately ? now : now + interval;
    return runner_->schedule(std::make_shared<detail::TimerEntry>(kind, deadline, interval, leeway, std::move(tick)));
}

const Clock& SerialQueue::clock() const { return SystemClock::shared(); }

bool SerialQueue::isCurrent() const { return runner_->isCurrent(); }

Result<Cancellable> SerialQueue::watchReadable(int fd, Job onReadable) {
    if (fd < 0) return fail(kSerialQueueErrorDomain, EBADF, "Cannot watch file descriptor " + std::to_string(fd));
    if (!onReadable) return fail(kSerialQueueErrorDomain, EINVAL, "A watch needs a callback");
    return runner_->watch(fd, std::move(onReadable));
}

void SerialQueue::syncRun(UniqueFunction<void()> job) {
    if (isCurrent()) {
        job();
        return;
    }
    struct Waiter {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ran = false;
    };
    // Signals the waiter when the posted job is destroyed, whether or not it ran.
    class Signal {
    public:
        explicit Signal(std::shared_ptr<Waiter> w) : waiter_(std::move(w)) {}
        Signal(Signal&&) = default;
        Signal& operator=(Signal&&) = default;
        ~Signal() {
            if (!waiter_) return;
            {
                std::lock_guard lock(waiter_->mutex);
                waiter_->finished = true;
                waiter_->ran = ran;
            }
            waiter_->done.notify_all();
        }
        bool ran = false;

    private:
        std::shared_ptr<Waiter> waiter_;
    };
    auto waiter = std::make_shared<Waiter>();
    post([signal = Signal(waiter), job = std::move(job)]() mutable {
        job();
        signal.ran = true;
    });
    std::unique_lock lock(waiter->mutex);
    waiter->done.wait(lock, [&] { return waiter->finished; });
    if (!waiter->ran) {
        std::fprintf(stderr, "SerialQueue %s: sync() on a queue that is shutting down\n", label_.c_str());
        std::abort();
    }
}

}  // namespace cvn
