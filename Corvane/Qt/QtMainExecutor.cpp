#include "Corvane/Qt/QtMainExecutor.hpp"

#include <errno.h>
#include <string.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

namespace cvn {

namespace {

constexpr std::array kKinds{ClockKind::continuous, ClockKind::monotonic, ClockKind::wall};

// One event type for the whole program: a batch of posted jobs is waiting.
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

[[noreturn]] void fatal(const char* what, int error) {
    std::fprintf(stderr, "QtMainExecutor: %s: %s\n", what, strerror(error));
    std::abort();
}

}  // namespace

QtMainExecutor::QtMainExecutor() : thread_(std::this_thread::get_id()) {
    if (!QCoreApplication::instance()) {
        std::fprintf(stderr, "QtMainExecutor: made before the QCoreApplication\n");
        std::abort();
    }
    for (ClockKind kind : kKinds) {
        auto i = static_cast<std::size_t>(kind);
        timerFds_[i] = timerfd_create(detail::timerClockId(kind), TFD_CLOEXEC | TFD_NONBLOCK);
        if (timerFds_[i] < 0) fatal("timerfd_create", errno);
        notifiers_[i] = new QSocketNotifier(timerFds_[i], QSocketNotifier::Read, this);
        connect(notifiers_[i], &QSocketNotifier::activated, this, [this, kind] { timerFired(kind); });
    }
}

QtMainExecutor::~QtMainExecutor() {
    close();
    for (std::size_t i = 0; i < 3; ++i) {
        delete notifiers_[i];  // before its descriptor goes
        ::close(timerFds_[i]);
    }
}

void QtMainExecutor::close() {
    // Dropped work may post more as it is destroyed (a task's destructors); closed, the executor drops that at once.
    auto [jobs, timers] = state_.withLock([](State& s) {
        s.closed = true;
        return std::tuple(std::exchange(s.jobs, {}), s.timers.takeAll());
    });
    for (auto& timer : timers) timer->discard();
    jobs.clear();
}

void QtMainExecutor::post(Job job) {
    if (!job) return;
    bool closed = state_.withLock([&](State& s) {
        if (s.closed) return true;
        s.jobs.push_back(std::move(job));
        // Under the lock, so the destructor (which closes under it) cannot remove the receiver in between.
        // postEvent only queues the event and wakes the GUI thread's dispatcher; it calls nothing of ours.
        if (!std::exchange(s.wakePosted, true)) QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
        return false;
    });
    // The executor is going away: the job is dropped here, outside the lock (its destructors may post).
    if (closed) job = nullptr;
}

bool QtMainExecutor::event(QEvent* event) {
    if (event->type() != kWakeEvent) return QObject::event(event);
    runJobs();
    return true;
}

void QtMainExecutor::runJobs() {
    // Only the jobs already queued: jobs they post wait for the next wake-up, so the event loop keeps turning
    // (input, painting) however much work keeps posting more.
    std::size_t batch = state_.withLock([](State& s) {
        s.wakePosted = false;
        return s.jobs.size();
    });
    for (std::size_t n = 0; n < batch; ++n) {
        // One at a time from the shared queue: a job that spins a nested event loop lets that loop take the
        // next ones, in order.
        Job job = state_.withLock([](State& s) -> Job {
            if (s.jobs.empty()) return nullptr;
            Job next = std::move(s.jobs.front());
            s.jobs.pop_front();
            return next;
        });
        if (!job) break;
        job();
    }
}

Cancellable QtMainExecutor::postAfter(Duration delay, ClockKind kind, Job job) {
    if (!job) return {};
    Duration deadline = SystemClock::shared().now(kind) + std::max(delay, Duration::zero());
    return schedule(
        std::make_shared<detail::TimerEntry>(kind, deadline, Duration::zero(), Duration::zero(), std::move(job)));
}

Cancellable QtMainExecutor::postRepeating(Duration interval, ClockKind kind, Job tick, Duration leeway,
                                          FirstFire first) {
    if (interval <= Duration::zero() || !tick) return {};
    Duration now = SystemClock::shared().now(kind);
    Duration deadline = first == FirstFire::immediately ? now : now + interval;
    return schedule(std::make_shared<detail::TimerEntry>(kind, deadline, interval, leeway, std::move(tick)));
}

Cancellable QtMainExecutor::schedule(std::shared_ptr<detail::TimerEntry> entry) {
    Cancellable handle(entry);
    bool added = state_.withLock([&](State& s) {
        if (s.closed) return false;
        s.timers.add(entry);
        armTimers(s);
        return true;
    });
    if (!added) entry->discard();
    return handle;
}

void QtMainExecutor::armTimers(State& s) {
    for (ClockKind kind : kKinds) {
        auto i = static_cast<std::size_t>(kind);
        std::optional<Duration> wake = s.timers.wakeTime(kind);
        if (wake == s.armed[i]) continue;
        // Setting a timerfd does not block, so it may be done under the lock; that keeps the armed times and the
        // descriptors in step when several threads schedule at once.
        detail::armTimerFd(timerFds_[i], wake);
        s.armed[i] = wake;
    }
}

void QtMainExecutor::timerFired(ClockKind kind) {
    auto i = static_cast<std::size_t>(kind);
    std::uint64_t expirations = 0;
    [[maybe_unused]] auto r = read(timerFds_[i], &expirations, sizeof expirations);
    Duration now = SystemClock::shared().now(kind);
    std::vector<std::shared_ptr<detail::TimerEntry>> due;
    state_.withLock([&](State& s) {
        s.armed[i].reset();  // a fired timerfd is disarmed
        while (auto entry = s.timers.popDue(kind, now)) due.push_back(std::move(entry));
        armTimers(s);
    });
    for (auto& entry : due) runTimer(entry);
}

void QtMainExecutor::runTimer(const std::shared_ptr<detail::TimerEntry>& entry) {
    if (!entry->beginRun()) return;
    entry->run();
    if (!entry->endRun()) return;
    entry->deadline = entry->nextDeadlineAfter(SystemClock::shared().now(entry->kind));
    schedule(entry);
}

const Clock& QtMainExecutor::clock() const {
    return SystemClock::shared();
}

bool QtMainExecutor::isCurrent() const {
    return std::this_thread::get_id() == thread_;
}

std::size_t QtMainExecutor::pendingJobCount() const {
    return state_.withLock([](const State& s) { return s.jobs.size(); });
}

std::size_t QtMainExecutor::activeTimerCount() const {
    return state_.withLock([](const State& s) { return s.timers.activeCount(); });
}

}  // namespace cvn
