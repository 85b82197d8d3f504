#pragma once
// The three kinds of time, as integer nanoseconds. Timing logic asks a Clock (usually its executor's), never the
// system directly, so tests can drive it with a VirtualClock.

#include "CVNKit/Foundation/Date.hpp"

namespace cvn {

enum class ClockKind {
    continuous,  // keeps counting while the machine sleeps (CLOCK_BOOTTIME)
    monotonic,   // stops while the machine sleeps (CLOCK_MONOTONIC)
    wall,        // UTC wall time; may jump when the clock is set (CLOCK_REALTIME)
};

class Clock {
public:
    virtual ~Clock() = default;

    // Time since the clock's epoch: boot for continuous and monotonic time, the Unix epoch for wall time.
    // Only differences of one kind mean anything for the first two.
    virtual Duration now(ClockKind kind) const = 0;

    Date wallNow() const { return Date(now(ClockKind::wall)); }
};

// The machine's clocks.
class SystemClock final : public Clock {
public:
    Duration now(ClockKind kind) const override;

    static const SystemClock& shared();
};

}  // namespace cvn
