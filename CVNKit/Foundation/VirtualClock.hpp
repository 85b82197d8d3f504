#pragma once
// Time that moves only when a test says so. advance(d) moves all three clocks; suspend(d) is a machine sleep:
// continuous and wall time move, monotonic time does not. Reads are safe from any thread.

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Guarded.hpp"

namespace cvn {

class VirtualClock final : public Clock {
public:
    // 2026-01-01T00:00:00Z; fixed so tests that show dates are repeatable.
    static Date defaultWallStart();

    // Continuous and monotonic time start at `uptime` (not zero, so a zero "never happened" stands out).
    explicit VirtualClock(Date wallStart = defaultWallStart(), Duration uptime = std::chrono::hours(1));

    Duration now(ClockKind kind) const override;

    // Negative durations are ignored: these clocks never run backwards.
    void advance(Duration d);
    void suspend(Duration d);
    // A jump of the wall clock alone, as when the user or NTP sets it; either direction.
    void setWall(Date date);

private:
    struct Times {
        Duration continuous{};
        Duration monotonic{};
        Duration wall{};
    };
    Guarded<Times> times_;
};

}  // namespace cvn
