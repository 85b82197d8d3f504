#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

class ManualExecutorTest : public ::testing::Test {
protected:
    Duration elapsed(ClockKind kind = ClockKind::monotonic) const { return executor.clock().now(kind) - start.at(kind); }

    ManualExecutor executor;
    struct Start {
        Duration continuous, monotonic, wall;
        Duration at(ClockKind k) const {
            return k == ClockKind::continuous ? continuous : k == ClockKind::monotonic ? monotonic : wall;
        }
    } start{executor.clock().now(ClockKind::continuous), executor.clock().now(ClockKind::monotonic),
            executor.clock().now(ClockKind::wall)};
    std::vector<std::string> log;
};

TEST_F(ManualExecutorTest, PostsRunInOrderOnlyWhenDriven) {
    executor.post([this] { log.push_back("a"); });
    executor.post([this] {
        log.push_back("b");
        executor.post([this] { log.push_back("d"); });
    });
    executor.post([this] { log.push_back("c"); });
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(executor.runUntilIdle(), 4u);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(ManualExecutorTest, TimersRunAtTheirDueTimeInTimeOrderAcrossClocks) {
    std::vector<std::pair<std::string, Duration>> fired;
    auto record = [&](std::string name) {
        return [&, name] { fired.emplace_back(name, elapsed()); };
    };
    executor.postAfter(300ms, ClockKind::wall, record("wall 300"));
    executor.postAfter(100ms, ClockKind::monotonic, record("monotonic 100"));
    executor.postAfter(200ms, ClockKind::continuous, record("continuous 200"));
    executor.postAfter(100ms, ClockKind::continuous, record("continuous 100"));  // same time: set later, runs later
    executor.postAfter(-5s, ClockKind::monotonic, record("negative"));

    executor.advance(300ms);
    std::vector<std::pair<std::string, Duration>> expected{
        {"negative", 0ms}, {"monotonic 100", 100ms}, {"continuous 100", 100ms}, {"continuous 200", 200ms},
        {"wall 300", 300ms}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(elapsed(), 300ms);
}

TEST_F(ManualExecutorTest, CancelledTimerNeverRunsAndReleasesItsClosure) {
    auto sentinel = std::make_shared<int>(1);
    std::weak_ptr<int> watch = sentinel;
    bool ran = false;
    Cancellable timer = executor.postAfter(1s, ClockKind::continuous, [&ran, s = std::move(sentinel)] { ran = true; });
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(timer.cancel());
    EXPECT_FALSE(timer.cancel());
    EXPECT_FALSE(timer.isActive());
    EXPECT_TRUE(watch.expired());
    executor.advance(2s);
    EXPECT_FALSE(ran);
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

TEST_F(ManualExecutorTest, OneShotTimerIsInactiveOnceItHasRun) {
    Cancellable timer = executor.postAfter(10ms, ClockKind::monotonic, [] {});
    executor.advance(10ms);
    EXPECT_FALSE(timer.isActive());
    EXPECT_FALSE(timer.cancel());
}

struct RepeatCase {
    const char* name;
    FirstFire first;
    std::vector<Duration> expected;  // within the first 40 ms
};

class RepeatingTimerTest : public ManualExecutorTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatingTimerTest, FiresOnItsFixedScheduleUntilStopped) {
    std::vector<Duration> ticks;
    Cancellable timer =
        executor.postRepeating(8ms, ClockKind::monotonic, [&] { ticks.push_back(elapsed()); }, 2ms, GetParam().first);
    executor.advance(40ms);
    EXPECT_EQ(ticks, GetParam().expected);
    EXPECT_TRUE(timer.isActive());

    EXPECT_TRUE(timer.cancel());
    executor.advance(100ms);
    EXPECT_EQ(ticks, GetParam().expected);
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    FirstFire, RepeatingTimerTest,
    ::testing::Values(RepeatCase{"immediately", FirstFire::immediately, {0ms, 8ms, 16ms, 24ms, 32ms, 40ms}},
                      RepeatCase{"afterInterval", FirstFire::afterInterval, {8ms, 16ms, 24ms, 32ms, 40ms}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualExecutorTest, RepeatingTimerStoppedFromItsOwnTickDoesNotFireAgain) {
    int ticks = 0;
    Cancellable timer;
    timer = executor.postRepeating(
        8ms, ClockKind::monotonic,
        [&] {
            if (++ticks == 3) timer.cancel();
        },
        Duration::zero(), FirstFire::immediately);
    executor.advance(1s);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(ManualExecutorTest, RepeatingTimerRejectsANonPositiveInterval) {
    int ticks = 0;
    Cancellable timer =
        executor.postRepeating(Duration::zero(), ClockKind::monotonic, [&] { ++ticks; }, 0ms, FirstFire::immediately);
    EXPECT_FALSE(timer.isActive());
    executor.advance(1s);
    EXPECT_EQ(ticks, 0);
}

TEST_F(ManualExecutorTest, SuspendWakesContinuousAndWallTimersButNotMonotonicOnes) {
    executor.postAfter(5s, ClockKind::continuous, [this] { log.push_back("continuous"); });
    executor.postAfter(5s, ClockKind::wall, [this] { log.push_back("wall"); });
    executor.postAfter(5s, ClockKind::monotonic, [this] { log.push_back("monotonic"); });
    executor.suspend(10s);
    EXPECT_EQ(log, (std::vector<std::string>{"continuous", "wall"}));
    executor.advance(5s - 1ns);
    EXPECT_EQ(log.size(), 2u);
    executor.advance(1ns);
    EXPECT_EQ(log, (std::vector<std::string>{"continuous", "wall", "monotonic"}));
}

TEST_F(ManualExecutorTest, RepeatingContinuousTimerCollapsesTicksMissedInSuspend) {
    std::vector<Duration> ticks;
    Cancellable timer = executor.postRepeating(
        1s, ClockKind::continuous, [&] { ticks.push_back(elapsed(ClockKind::continuous)); }, 0ms,
        FirstFire::afterInterval);
    executor.suspend(3500ms);  // ticks at 1, 2 and 3 s were missed: one tick now, then back on the schedule
    executor.advance(500ms);
    EXPECT_EQ(ticks, (std::vector<Duration>{3500ms, 4000ms}));
    timer.cancel();
}

TEST_F(ManualExecutorTest, WallClockJumpRunsWallTimersThatBecameDue) {
    executor.postAfter(1h, ClockKind::wall, [this] { log.push_back("wall"); });
    executor.virtualClock().setWall(executor.clock().wallNow() + 2h);
    executor.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"wall"}));
}

TEST_F(ManualExecutorTest, EmptyJobsAreIgnored) {
    executor.post(Job());
    executor.post(std::function<void()>());
    executor.post([this] { log.push_back("after"); });
    EXPECT_FALSE(executor.postAfter(1ms, ClockKind::monotonic, Job()).isActive());
    EXPECT_FALSE(executor.postRepeating(1ms, ClockKind::monotonic, Job(), 0ms, FirstFire::immediately).isActive());
    EXPECT_EQ(executor.runUntilIdle(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

TEST_F(ManualExecutorTest, ScopedHandleCancelsWhenItGoes) {
    int ticks = 0;
    {
        ScopedCancellable scoped = executor.postRepeating(1s, ClockKind::monotonic, [&] { ++ticks; }, 0ms,
                                                          FirstFire::afterInterval);
        executor.advance(1s);
        EXPECT_TRUE(scoped.isActive());
    }
    executor.advance(5s);
    EXPECT_EQ(ticks, 1);
}

TEST_F(ManualExecutorTest, IsCurrentOnlyInsideItsJobs) {
    bool inside = false;
    executor.post([&] { inside = executor.isCurrent(); });
    EXPECT_FALSE(executor.isCurrent());
    executor.runUntilIdle();
    EXPECT_TRUE(inside);
}

// The thread that drives it is its own between runs too, so main-executor-only calls made by the test hold.
TEST(ManualExecutorThreads, TheDrivingThreadOwnsIt) {
    ManualExecutor executor;
    EXPECT_TRUE(executor.ownsCallingThread()) << "the thread that made it";
    bool elsewhere = true, afterDriving = false;
    std::thread([&] {
        elsewhere = executor.ownsCallingThread();
        executor.runUntilIdle();
        afterDriving = executor.ownsCallingThread();
    }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(afterDriving);
    EXPECT_FALSE(executor.ownsCallingThread()) << "another thread drives it now";

    bool inside = false;
    executor.post([&] { inside = executor.ownsCallingThread(); });
    executor.runUntilIdle();
    EXPECT_TRUE(inside);
    EXPECT_TRUE(executor.ownsCallingThread());
}

TEST(ExecutorAssertion, ACallOffTheExecutorsThreadEndsTheProcessInDebugBuilds) {
    auto executor = std::make_unique<std::optional<ManualExecutor>>();
    std::thread([&] { executor->emplace(); }).join();  // made and owned by a thread that is gone
#ifdef NDEBUG
    CVN_ASSERT_CURRENT(**executor);  // compiled out
    GTEST_SKIP() << "the assertion exists in debug builds only";
#else
    EXPECT_DEATH(CVN_ASSERT_CURRENT(**executor), "called off its executor's thread");
    (*executor)->runUntilIdle();
    CVN_ASSERT_CURRENT(**executor);  // driven here now: holds
#endif
}

TEST(ManualExecutorThreads, PostsFromSeveralThreadsRunInFifoOrderPerPoster) {
    ManualExecutor executor;
    constexpr int posters = 4;
    constexpr int perPoster = 200;
    std::vector<std::pair<int, int>> order;  // touched only by jobs, on the test thread
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p) {
        threads.emplace_back([&executor, &order, p] {
            for (int i = 0; i < perPoster; ++i) executor.post([&order, p, i] { order.emplace_back(p, i); });
        });
    }
    bool done = executor.runUntil([&] { return order.size() == posters * perPoster; }, test::kRealTimeout);
    for (auto& t : threads) t.join();
    ASSERT_TRUE(done);
    std::vector<int> next(posters, 0);
    for (auto [p, i] : order) EXPECT_EQ(i, next[static_cast<std::size_t>(p)]++) << "poster " << p;
}

TEST(ManualExecutorThreads, RunUntilGivesUpAtTheRealDeadlineWithoutMovingVirtualTime) {
    ManualExecutor executor;
    bool ran = false;
    executor.postAfter(1ms, ClockKind::monotonic, [&] { ran = true; });
    Duration before = executor.clock().now(ClockKind::monotonic);
    EXPECT_FALSE(executor.runUntil([&] { return ran; }, 20ms));
    EXPECT_EQ(executor.clock().now(ClockKind::monotonic), before);
}

TEST(ManualExecutorLifetime, DestroyingItReleasesQueuedJobsAndTimersWithoutRunningThem) {
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sentinel;
    bool ran = false;
    {
        ManualExecutor executor;
        executor.post([s = sentinel, &ran] { ran = true; });
        executor.postAfter(1s, ClockKind::continuous, [s = sentinel, &ran] { ran = true; });
        Cancellable repeating = executor.postRepeating(
            1s, ClockKind::monotonic, [s = sentinel, &ran] { ran = true; }, 0ms, FirstFire::afterInterval);
        sentinel.reset();
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

TEST(ManualExecutorLifetime, ClosingItReleasesTheWorkAtOnceAndDropsLaterPosts) {
    ManualExecutor executor;
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sentinel;
    bool ran = false;
    executor.post([s = sentinel, &ran] { ran = true; });
    Cancellable timer = executor.postAfter(1s, ClockKind::continuous, [s = sentinel, &ran] { ran = true; });
    sentinel.reset();
    executor.close();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(timer.isActive());

    auto later = std::make_shared<int>(0);
    std::weak_ptr<int> laterWatch = later;
    executor.post([s = std::move(later), &ran] { ran = true; });
    EXPECT_TRUE(laterWatch.expired());
    EXPECT_FALSE(executor.postAfter(1s, ClockKind::continuous, [&ran] { ran = true; }).isActive());
    executor.advance(2s);
    EXPECT_EQ(executor.runUntilIdle(), 0u);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace cvn
