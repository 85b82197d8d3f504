#include "CVNKit/Foundation/ManualExecutor.hpp"

#include <algorithm>

namespace cvn {

namespace {

thread_local const ManualExecutor* tlsRunning = nullptr;

class RunningScope {
public:
    explicit RunningScope(const ManualExecutor* e) : previous_(std::exchange(tlsRunning, e)) {}
    ~RunningScope() { tlsRunning = previous_; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    const ManualExecutor* previous_;
};

constexpr std::array kKinds{ClockKind::continuous, ClockKind::monotonic, ClockKind::wall};

}  // namespace

ManualExecutor::ManualExecutor() : ownClock_(std::make_unique<VirtualClock>()), clock_(ownClock_.get()) {}

ManualExecutor::ManualExecutor(VirtualClock& clock) : clock_(&clock) {}

ManualExecutor::~ManualExecutor() {
    close();
}

void ManualExecutor::close() {
    std::deque<Job> jobs;
    std::vector<std::shared_ptr<detail::TimerEntry>> timers;
    {
        std::lock_guard lock(mutex_);
        state_.closed = true;
        jobs = std::move(state_.jobs);
        timers = state_.timers.takeAll();
    }
    // Outside the lock: dropping a suspended task runs its destructors, which may post (and be dropped in turn).
    for (auto& t : timers) t->discard();
    jobs.clear();
}

ManualExecutor::Nows ManualExecutor::nows() const {
    return {clock_->now(ClockKind::continuous), clock_->now(ClockKind::monotonic), clock_->now(ClockKind::wall)};
}

void ManualExecutor::post(Job job) {
    if (!job) return;
    std::unique_lock lock(mutex_);
    if (state_.closed) {
        lock.unlock();
        return;  // dropped here, outside the lock
    }
    state_.jobs.push_back(std::move(job));
    ++state_.generation;
    // Notified under the lock: once the driving thread sees the job it may destroy the executor.
    posted_.notify_all();
}

Cancellable ManualExecutor::schedule(std::shared_ptr<detail::TimerEntry> entry) {
    Cancellable handle(entry);
    bool added = false;
    {
        std::lock_guard lock(mutex_);
        if (!state_.closed) {
            state_.timers.add(entry);
            ++state_.generation;
            added = true;
            posted_.notify_all();
        }
    }
    if (!added) entry->discard();
    return handle;
}

Cancellable ManualExecutor::postAfter(Duration delay, ClockKind kind, Job job) {
    if (!job) return {};
    Duration deadline = clock_->now(kind) + std::max(delay, Duration::zero());
    return schedule(std::make_shared<detail::TimerEntry>(kind, deadline, Duration::zero(), Duration::zero(), std::move(job)));
}

Cancellable ManualExecutor::postRepeating(Duration interval, ClockKind kind, Job tick, Duration leeway, FirstFire first) {
    if (interval <= Duration::zero() || !tick) return {};
    Duration now = clock_->now(kind);
    Duration deadline = first == FirstFire::immediately ? now : now + interval;
    return schedule(std::make_shared<detail::TimerEntry>(kind, deadline, interval, leeway, std::move(tick)));
}

bool ManualExecutor::isCurrent() const { return tlsRunning == this; }

bool ManualExecutor::ownsCallingThread() const {
    return isCurrent() || driver_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

std::optional<std::pair<Duration, ClockKind>> ManualExecutor::nextTimer(const Nows& now) {
    // Caller holds the lock. Ties go to the timer set first.
    std::optional<std::pair<Duration, ClockKind>> best;
    std::uint64_t bestSequence = 0;
    for (ClockKind kind : kKinds) {
        auto front = state_.timers.front(kind);
        if (!front) continue;
        Duration left = front->deadline - now[static_cast<std::size_t>(kind)];
        std::uint64_t sequence = state_.timers.sequenceOf(kind);
        if (!best || left < best->first || (left == best->first && sequence < bestSequence)) {
            best = {left, kind};
            bestSequence = sequence;
        }
    }
    return best;
}

void ManualExecutor::runTimer(const std::shared_ptr<detail::TimerEntry>& entry) {
    if (!entry->beginRun()) return;
    {
        RunningScope scope(this);
        entry->run();
    }
    if (!entry->endRun()) return;
    entry->deadline = entry->nextDeadlineAfter(clock_->now(entry->kind));
    schedule(entry);
}

bool ManualExecutor::runOne() {
    Nows now = nows();
    Job job;
    std::shared_ptr<detail::TimerEntry> timer;
    {
        std::lock_guard lock(mutex_);
        if (!state_.jobs.empty()) {
            job = std::move(state_.jobs.front());
            state_.jobs.pop_front();
        } else if (auto next = nextTimer(now); next && next->first <= Duration::zero()) {
            timer = state_.timers.popDue(next->second, now[static_cast<std::size_t>(next->second)]);
        }
    }
    if (job) {
        RunningScope scope(this);
        job();
        return true;
    }
    if (timer) {
        runTimer(timer);
        return true;
    }
    return false;
}

std::size_t ManualExecutor::runUntilIdle() {
    driver_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    std::size_t count = 0;
    while (runOne()) ++count;
    return count;
}

std::size_t ManualExecutor::advance(Duration d) {
    std::size_t count = 0;
    Duration remaining = std::max(d, Duration::zero());
    while (true) {
        count += runUntilIdle();
        Nows now = nows();
        std::optional<std::pair<Duration, ClockKind>> next;
        {
            std::lock_guard lock(mutex_);
            next = nextTimer(now);
        }
        if (!next || next->first > remaining) break;
        Duration step = std::max(next->first, Duration::zero());
        clock_->advance(step);
        remaining -= step;
    }
    clock_->advance(remaining);
    count += runUntilIdle();
    return count;
}

std::size_t ManualExecutor::suspend(Duration d) {
    clock_->suspend(d);
    return runUntilIdle();
}

bool ManualExecutor::runUntil(const std::function<bool()>& predicate, Duration realTimeout) {
    using SteadyClock = std::chrono::steady_clock;
    // The predicate may also turn true without a post (another thread sets a flag): look again now and then.
    constexpr auto recheck = std::chrono::milliseconds(5);
    const auto deadline = SteadyClock::now() + realTimeout;
    while (true) {
        std::uint64_t seen;
        {
            std::lock_guard lock(mutex_);
            seen = state_.generation;
        }
        runUntilIdle();
        if (predicate()) return true;
        auto now = SteadyClock::now();
        if (now >= deadline) return false;
        std::unique_lock lock(mutex_);
        posted_.wait_until(lock, std::min(deadline, now + recheck), [&] { return state_.generation != seen; });
    }
}

std::size_t ManualExecutor::pendingJobCount() const {
    std::lock_guard lock(mutex_);
    return state_.jobs.size();
}

std::size_t ManualExecutor::activeTimerCount() const {
    std::lock_guard lock(mutex_);
    return state_.timers.activeCount();
}

}  // namespace cvn
