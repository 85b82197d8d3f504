#include "CVNKit/Foundation/TimerQueue.hpp"

#include <sys/timerfd.h>

#include <algorithm>

namespace cvn::detail {

clockid_t timerClockId(ClockKind kind) {
    switch (kind) {
        case ClockKind::continuous: return CLOCK_BOOTTIME;
        case ClockKind::monotonic: return CLOCK_MONOTONIC;
        case ClockKind::wall: return CLOCK_REALTIME;
    }
    return CLOCK_MONOTONIC;
}

void armTimerFd(int fd, std::optional<Duration> at) {
    itimerspec spec{};
    if (at) {
        // Zero would disarm; real clocks are never there, but keep the timer armed regardless.
        Duration when = std::max(*at, Duration(1));
        spec.it_value.tv_sec = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(when).count());
        spec.it_value.tv_nsec = static_cast<long>((when % std::chrono::seconds(1)).count());
    }
    timerfd_settime(fd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

bool ScheduledWork::cancel() {
    int s = state_.load(std::memory_order_acquire);
    while (true) {
        if (s == pending) {
            if (state_.compare_exchange_weak(s, done, std::memory_order_acq_rel)) {
                release();
                return true;
            }
        } else if (s == running) {
            if (state_.compare_exchange_weak(s, runningStopRequested, std::memory_order_acq_rel)) return repeats_;
        } else {
            return false;
        }
    }
}

bool ScheduledWork::isActive() const {
    int s = state_.load(std::memory_order_acquire);
    return s == pending || s == running;
}

bool ScheduledWork::beginRun() {
    int expected = pending;
    return state_.compare_exchange_strong(expected, running, std::memory_order_acq_rel);
}

bool ScheduledWork::endRun() {
    if (repeats_) {
        int expected = running;
        if (state_.compare_exchange_strong(expected, pending, std::memory_order_acq_rel)) return true;
    }
    state_.store(done, std::memory_order_release);
    release();
    return false;
}

void ScheduledWork::release() {
    Job released = std::move(job_);
    released = nullptr;
    onStopped();
}

Duration TimerEntry::nextDeadlineAfter(Duration now) const {
    if (interval <= Duration::zero()) return deadline;
    if (deadline > now) return deadline;
    auto missed = (now - deadline) / interval;
    return deadline + interval * (missed + 1);
}

void TimerQueue::add(std::shared_ptr<TimerEntry> entry) {
    auto& l = line(entry->kind);
    Key key{entry->deadline, nextSequence_++};
    l.emplace(key, std::move(entry));
}

void TimerQueue::dropDeadFront(Line& l) {
    while (!l.empty() && !l.begin()->second->isActive()) l.erase(l.begin());
}

std::shared_ptr<TimerEntry> TimerQueue::front(ClockKind kind) {
    auto& l = line(kind);
    dropDeadFront(l);
    return l.empty() ? nullptr : l.begin()->second;
}

std::uint64_t TimerQueue::sequenceOf(ClockKind kind) {
    auto& l = line(kind);
    dropDeadFront(l);
    return l.empty() ? UINT64_MAX : l.begin()->first.second;
}

std::shared_ptr<TimerEntry> TimerQueue::popDue(ClockKind kind, Duration now) {
    auto& l = line(kind);
    dropDeadFront(l);
    if (l.empty() || l.begin()->first.first > now) return nullptr;
    auto entry = std::move(l.begin()->second);
    l.erase(l.begin());
    return entry;
}

std::optional<Duration> TimerQueue::wakeTime(ClockKind kind) {
    auto& l = line(kind);
    dropDeadFront(l);
    std::optional<Duration> best;
    for (auto& [key, entry] : l) {
        // Entries are ordered by deadline: none later than the best wake time can lower it.
        if (best && key.first >= *best) break;
        if (!entry->isActive()) continue;
        Duration t = key.first + std::max(entry->leeway, Duration::zero());
        if (!best || t < *best) best = t;
    }
    return best;
}

bool TimerQueue::empty() const {
    return std::all_of(lines_.begin(), lines_.end(), [](const Line& l) { return l.empty(); });
}

std::size_t TimerQueue::activeCount() const {
    std::size_t n = 0;
    for (const auto& l : lines_)
        for (const auto& [key, entry] : l) n += entry->isActive() ? 1 : 0;
    return n;
}

std::vector<std::shared_ptr<TimerEntry>> TimerQueue::takeAll() {
    std::vector<std::shared_ptr<TimerEntry>> all;
    for (auto& l : lines_) {
        for (auto& [key, entry] : l) all.push_back(std::move(entry));
        l.clear();
    }
    return all;
}

}  // namespace cvn::detail
