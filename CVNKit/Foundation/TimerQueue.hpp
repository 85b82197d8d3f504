#pragma once
// The timer bookkeeping that the executors (ManualExecutor, SerialQueue, the program's main executor) share. Not for
// engines: they use Executor.

#include <time.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"

namespace cvn::detail {

// The system clock a timer of that kind follows (continuous time is CLOCK_BOOTTIME, so it counts through suspend).
clockid_t timerClockId(ClockKind kind);
// Sets a timerfd to ring once at the absolute time `at` of its clock, or disarms it.
void armTimerFd(int fd, std::optional<Duration> at);

// Work that an executor may run one or more times and anyone may cancel. The state decides who may touch the
// closure: the executor between beginRun() and endRun(), whoever moves it from pending to done otherwise.
class ScheduledWork : public Cancellable::Target {
public:
    ScheduledWork(Job job, bool repeats) : job_(std::move(job)), repeats_(repeats) {}

    bool cancel() override;
    bool isActive() const override;

    // Executor side. beginRun() is false when the work was cancelled; then it must not be run.
    bool beginRun();
    void run() { job_(); }
    // After a run: true when the work is to run again (a repeating one not stopped meanwhile).
    bool endRun();
    // The executor is going away: cancel without running.
    void discard() { cancel(); }

protected:
    // Called once, by whoever stopped the work, after the closure is released.
    virtual void onStopped() {}

private:
    enum State : int { pending, running, runningStopRequested, done };
    void release();

    std::atomic<int> state_{pending};
    Job job_;
    const bool repeats_;
};

class TimerEntry final : public ScheduledWork {
public:
    TimerEntry(ClockKind kind, Duration deadline, Duration interval, Duration leeway, Job job)
        : ScheduledWork(std::move(job), interval > Duration::zero()),
          kind(kind),
          deadline(deadline),
          interval(interval),
          leeway(leeway) {}

    const ClockKind kind;
    Duration deadline;  // owned by the executor, changed under its lock
    const Duration interval;
    const Duration leeway;

    // The first deadline after `now` on this timer's schedule.
    Duration nextDeadlineAfter(Duration now) const;
};

// Timers of the three clocks, each ordered by deadline and then by insertion. Not thread-safe: the owning executor
// guards it. Cancelled entries are dropped when they come to the front.
class TimerQueue {
public:
    void add(std::shared_ptr<TimerEntry> entry);
    // The earliest live entry of a clock, left in place.
    std::shared_ptr<TimerEntry> front(ClockKind kind);
    // The earliest live entry of a clock whose deadline is at or before now, removed.
    std::shared_ptr<TimerEntry> popDue(ClockKind kind, Duration now);
    // When a real executor must wake for this clock: the earliest deadline plus leeway over its timers.
    std::optional<Duration> wakeTime(ClockKind kind);
    // Insertion order of an entry in the queue (for ties across clocks).
    std::uint64_t sequenceOf(ClockKind kind);
    bool empty() const;
    std::size_t activeCount() const;
    std::vector<std::shared_ptr<TimerEntry>> takeAll();

private:
    using Key = std::pair<Duration, std::uint64_t>;
    using Line = std::multimap<Key, std::shared_ptr<TimerEntry>>;
    Line& line(ClockKind kind) { return lines_[static_cast<std::size_t>(kind)]; }
    void dropDeadFront(Line& l);

    std::array<Line, 3> lines_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace cvn::detail
