#include "Platform/Linux/Session/SuspendWatcher.hpp"

namespace cvn::linux_backend {

namespace {
Duration clockGap(const Clock& clock) {
    return clock.now(ClockKind::continuous) - clock.now(ClockKind::monotonic);
}
}  // namespace

SuspendWatcher::SuspendWatcher(Executor& executor, std::function<void(Duration)> onWake, Duration interval,
                               Duration threshold)
    : executor_(executor), onWake_(std::move(onWake)), threshold_(threshold), lastGap_(clockGap(executor.clock())) {
    // The monotonic clock stops while the machine sleeps, so the timer runs on it: the first
    // tick after a wake comes one interval later and sees the whole gap.
    timer_ = executor_.postRepeating(interval, ClockKind::monotonic, [this] { check(); }, interval / 4,
                                     FirstFire::afterInterval);
}

SuspendWatcher::~SuspendWatcher() = default;

void SuspendWatcher::check() {
    Duration gap = clockGap(executor_.clock());
    Duration slept = gap - lastGap_;
    lastGap_ = gap;
    if (slept >= threshold_ && onWake_) onWake_(slept);
}

}  // namespace cvn::linux_backend
