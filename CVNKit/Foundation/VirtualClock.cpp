#include "CVNKit/Foundation/VirtualClock.hpp"

#include <algorithm>

namespace cvn {

Date VirtualClock::defaultWallStart() {
    using namespace std::chrono;
    return Date(sys_days(year(2026) / January / 1).time_since_epoch());
}

VirtualClock::VirtualClock(Date wallStart, Duration uptime)
    : times_(Times{std::max(uptime, Duration::zero()), std::max(uptime, Duration::zero()), wallStart.time_since_epoch()}) {}

Duration VirtualClock::now(ClockKind kind) const {
    return times_.withLock([kind](const Times& t) {
        switch (kind) {
            case ClockKind::continuous: return t.continuous;
            case ClockKind::monotonic: return t.monotonic;
            case ClockKind::wall: return t.wall;
        }
        return t.monotonic;
    });
}

void VirtualClock::advance(Duration d) {
    if (d <= Duration::zero()) return;
    times_.withLock([d](Times& t) {
        t.continuous += d;
        t.monotonic += d;
        t.wall += d;
    });
}

void VirtualClock::suspend(Duration d) {
    if (d <= Duration::zero()) return;
    times_.withLock([d](Times& t) {
        t.continuous += d;
        t.wall += d;
    });
}

void VirtualClock::setWall(Date date) {
    times_.withLock([date](Times& t) { t.wall = date.time_since_epoch(); });
}

}  // namespace cvn
