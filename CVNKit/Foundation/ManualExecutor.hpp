#pragma once
// The executor of tests: nothing runs until the test drives it, and time is a VirtualClock.
//   advance(d)      moves virtual time forward by d, running each timer at its due time, in time order
//   suspend(d)      a machine sleep of d (continuous and wall time move), then runs what became due
//   runUntilIdle()  runs posted work and due timers until nothing more can run at the current time
//   runUntil(p, t)  for work that arrives from other threads: runs what arrives until p() holds or t of real time
//                   passes
// Any thread may post; drive it from one thread, and not from inside its own jobs. That thread (at first the one that
// made it) is the executor's own for CVN_ASSERT_CURRENT.
// Destroying it (or closing it first) drops what is still queued: suspended tasks waiting on it are destroyed, not
// resumed.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/TimerQueue.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"

namespace cvn {

class ManualExecutor final : public Executor {
public:
    // With a clock of its own.
    ManualExecutor();
    // Over a clock the test shares with other components; it must outlive the executor.
    explicit ManualExecutor(VirtualClock& clock);
    ~ManualExecutor() override;
    ManualExecutor(const ManualExecutor&) = delete;
    ManualExecutor& operator=(const ManualExecutor&) = delete;

    void post(Job job) override;
    Cancellable postAfter(Duration delay, ClockKind kind, Job job) override;
    [[nodiscard]] Cancellable postRepeating(Duration interval, ClockKind kind, Job tick, Duration leeway,
                                            FirstFire first) override;
    const Clock& clock() const override { return *clock_; }
    bool isCurrent() const override;
    bool ownsCallingThread() const override;

    VirtualClock& virtualClock() { return *clock_; }

    // Each returns how many jobs and timer runs it ran.
    std::size_t runUntilIdle();
    std::size_t advance(Duration d);
    std::size_t suspend(Duration d);
    // True when the predicate held before the real timeout ran out. Virtual time does not move.
    bool runUntil(const std::function<bool()>& predicate, Duration realTimeout);

    // Drops the queued jobs and the timers now, and every job posted from here on, as the program's main executor
    // does at its end.
    void close();

    // Queued jobs and live timers, for tests that check nothing is left behind.
    std::size_t pendingJobCount() const;
    std::size_t activeTimerCount() const;

private:
    struct State {
        std::deque<Job> jobs;
        detail::TimerQueue timers;
        std::uint64_t generation = 0;  // counts arrivals, for runUntil
        bool closed = false;
    };

    using Nows = std::array<Duration, 3>;
    Nows nows() const;
    bool runOne();
    void runTimer(const std::shared_ptr<detail::TimerEntry>& entry);
    // The earliest timer over the three clocks, as time left until it is due, with the clock it runs on.
    std::optional<std::pair<Duration, ClockKind>> nextTimer(const Nows& now);
    Cancellable schedule(std::shared_ptr<detail::TimerEntry> entry);

    std::unique_ptr<VirtualClock> ownClock_;
    VirtualClock* clock_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    State state_;
    std::atomic<std::thread::id> driver_{std::this_thread::get_id()};
};

}  // namespace cvn
