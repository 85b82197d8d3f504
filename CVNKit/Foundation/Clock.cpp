#include "CVNKit/Foundation/Clock.hpp"

#include <time.h>

namespace cvn {

namespace {

clockid_t systemClockId(ClockKind kind) {
    switch (kind) {
        case ClockKind::continuous: return CLOCK_BOOTTIME;
        case ClockKind::monotonic: return CLOCK_MONOTONIC;
        case ClockKind::wall: return CLOCK_REALTIME;
    }
    return CLOCK_MONOTONIC;
}

}  // namespace

Duration SystemClock::now(ClockKind kind) const {
    timespec ts{};
    // These clocks exist on every kernel the program supports; clock_gettime cannot fail for them.
    clock_gettime(systemClockId(kind), &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

const SystemClock& SystemClock::shared() {
    // Never destroyed: threads still winding down at exit may read it.
    static const SystemClock* const clock = new SystemClock();
    return *clock;
}

}  // namespace cvn
