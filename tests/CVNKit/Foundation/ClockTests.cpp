#include <gtest/gtest.h>

#include <chrono>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/ThreadName.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

TEST(SystemClock, ContinuousTimeIncludesMonotonicTimeAndWallTimeIsUtc) {
    const auto& clock = SystemClock::shared();
    Duration monotonic = clock.now(ClockKind::monotonic);
    Duration continuous = clock.now(ClockKind::continuous);
    // Boot time counts everything monotonic time counts, plus suspends.
    EXPECT_GE(continuous, monotonic);
    auto wallDifference = clock.wallNow() - std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
    EXPECT_LT(std::chrono::abs(wallDifference), 5s);
}

TEST(VirtualClock, AdvanceMovesAllThreeAndSuspendLeavesMonotonicTime) {
    VirtualClock clock;
    const Duration c0 = clock.now(ClockKind::continuous);
    const Duration m0 = clock.now(ClockKind::monotonic);
    const Date w0 = clock.wallNow();
    EXPECT_EQ(w0, VirtualClock::defaultWallStart());

    clock.advance(250ms);
    clock.suspend(10s);
    EXPECT_EQ(clock.now(ClockKind::continuous) - c0, 10250ms);
    EXPECT_EQ(clock.now(ClockKind::monotonic) - m0, 250ms);
    EXPECT_EQ(clock.wallNow() - w0, 10250ms);
}

TEST(VirtualClock, NegativeDurationsAreIgnoredAndWallTimeMayJump) {
    VirtualClock clock;
    const Duration m0 = clock.now(ClockKind::monotonic);
    const Duration c0 = clock.now(ClockKind::continuous);
    clock.advance(-1s);
    clock.suspend(-1s);
    EXPECT_EQ(clock.now(ClockKind::monotonic), m0);
    EXPECT_EQ(clock.now(ClockKind::continuous), c0);

    Date earlier = VirtualClock::defaultWallStart() - std::chrono::hours(24);
    clock.setWall(earlier);
    EXPECT_EQ(clock.wallNow(), earlier);
    EXPECT_EQ(clock.now(ClockKind::monotonic), m0);
}

TEST(ThreadName, LabelsAreCutTo15BytesOnACharacterBoundary) {
    struct Case {
        const char* label;
        const char* expected;
    };
    const Case cases[] = {
        {"short", "short"},
        {"exactly15bytes!", "exactly15bytes!"},
        // Our own prefix goes first, so the queues stay apart.
        {"com.corvane.smoothscroll", "smoothscroll"},
        {"com.corvane.companiondeck", "companiondeck"},
        {"com.corvane.eventtap.thread.x", "eventtap.thread"},
        // "ğ" is two bytes (positions 14 and 15): it does not fit and is left out whole.
        {"org.example.abğx", "org.example.ab"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(osThreadName(c.label), c.expected) << c.label;
}

}  // namespace
}  // namespace cvn
