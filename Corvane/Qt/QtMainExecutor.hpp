#pragma once
// The program's main executor: jobs and timers run on the Qt event loop's thread (the GUI thread). Posting from any
// thread wakes the loop with one posted event per batch; timers of each clock kind sit on a timerfd of that clock
// (continuous time on CLOCK_BOOTTIME, so a timer counts through suspend), watched by a QSocketNotifier.
//
// Made on the GUI thread once the QCoreApplication exists, before anything that posts to it, and destroyed before
// the application: destroying it (or closing it first) drops what is still queued (suspended tasks waiting on it are
// destroyed, not resumed), and cancels its timers.

#include <QObject>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <thread>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/TimerQueue.hpp"

class QSocketNotifier;

namespace cvn {

class QtMainExecutor final : public QObject, public Executor {
    Q_OBJECT

public:
    QtMainExecutor();
    ~QtMainExecutor() override;
    QtMainExecutor(const QtMainExecutor&) = delete;
    QtMainExecutor& operator=(const QtMainExecutor&) = delete;

    void post(Job job) override;
    Cancellable postAfter(Duration delay, ClockKind kind, Job job) override;
    [[nodiscard]] Cancellable postRepeating(Duration interval, ClockKind kind, Job tick, Duration leeway,
                                            FirstFire first) override;
    const Clock& clock() const override;
    // The GUI thread is this executor's thread all the time, between jobs too.
    bool isCurrent() const override;
    // Drops the queued jobs and the timers now, and every job posted from here on: the program's end, while what
    // those jobs hold on to still lives. GUI thread only; the destructor does it too.
    void close();

    // Queued jobs and live timers, for tests that check nothing is left behind.
    std::size_t pendingJobCount() const;
    std::size_t activeTimerCount() const;

protected:
    bool event(QEvent* event) override;

private:
    struct State {
        std::deque<Job> jobs;
        detail::TimerQueue timers;
        std::array<std::optional<Duration>, 3> armed;  // what each timerfd is set to
        bool wakePosted = false;
        bool closed = false;
    };

    void runJobs();
    void timerFired(ClockKind kind);
    void runTimer(const std::shared_ptr<detail::TimerEntry>& entry);
    Cancellable schedule(std::shared_ptr<detail::TimerEntry> entry);
    // Sets each timerfd to its clock's earliest wake time; under the lock, from any thread.
    void armTimers(State& state);

    const std::thread::id thread_;
    std::array<int, 3> timerFds_{-1, -1, -1};
    std::array<QSocketNotifier*, 3> notifiers_{};
    Guarded<State> state_;
};

}  // namespace cvn
