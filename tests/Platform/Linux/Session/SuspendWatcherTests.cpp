#include "Platform/Linux/Session/SuspendWatcher.hpp"

#include <gtest/gtest.h>

#include "CVNKit/Foundation/ManualExecutor.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

TEST(SuspendWatcher, ASuspendIsReportedOnceWithItsLengthAndOrdinaryTimeIsNot) {
    ManualExecutor executor;
    std::vector<Duration> wakes;
    SuspendWatcher watcher(executor, [&](Duration slept) { wakes.push_back(slept); });
    executor.advance(30s);
    EXPECT_TRUE(wakes.empty());

    executor.suspend(10min);
    executor.advance(2s);
    ASSERT_EQ(wakes.size(), 1u);
    EXPECT_EQ(wakes[0], 10min);
    executor.advance(10s);
    EXPECT_EQ(wakes.size(), 1u);

    executor.suspend(1s);  // below the threshold: noise
    executor.advance(4s);
    EXPECT_EQ(wakes.size(), 1u);
}

TEST(SuspendWatcher, StopsWithItsOwner) {
    ManualExecutor executor;
    int wakes = 0;
    {
        SuspendWatcher watcher(executor, [&](Duration) { ++wakes; });
    }
    executor.suspend(1h);
    executor.advance(10s);
    EXPECT_EQ(wakes, 0);
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

}  // namespace
}  // namespace cvn::linux_backend
