#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Task.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

class QtMainExecutorTest : public ::testing::Test {
protected:
    QApplication& app = test::qtApp();  // before anything of Qt's
    QtMainExecutor executor;
    const std::thread::id gui = std::this_thread::get_id();
};

TEST_F(QtMainExecutorTest, PostsFromSeveralThreadsRunOnTheGuiThreadInFifoOrderPerPoster) {
    constexpr int posters = 4;
    constexpr int perPoster = 500;
    std::vector<std::pair<int, int>> order;  // GUI thread only
    std::atomic<bool> offThread{false};
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perPoster; ++i) {
                executor.post([&, p, i] {
                    if (std::this_thread::get_id() != gui || !executor.isCurrent()) offThread = true;
                    order.emplace_back(p, i);
                });
            }
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == posters * perPoster; }));
    EXPECT_FALSE(offThread);
    std::vector<int> next(posters, 0);
    for (auto [p, i] : order) EXPECT_EQ(i, next[static_cast<std::size_t>(p)]++) << "poster " << p;
}

TEST_F(QtMainExecutorTest, JobPostedByAJobRunsAfterTheJobsAlreadyQueued) {
    std::vector<std::string> order;
    executor.post([&] {
        order.push_back("first");
        executor.post([&] { order.push_back("posted by first"); });
    });
    executor.post([&] { order.push_back("second"); });
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "posted by first"}));
    EXPECT_EQ(executor.pendingJobCount(), 0u);
}

TEST_F(QtMainExecutorTest, PostFromAnotherThreadWakesASleepingEventLoop) {
    QEventLoop loop;
    bool quitByJob = false;
    // Only a safety net: the posted job ends the loop long before.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    std::thread poster([&] {
        executor.post([&] {
            quitByJob = true;
            loop.quit();
        });
    });
    loop.exec();
    poster.join();
    EXPECT_TRUE(quitByJob);
}

TEST_F(QtMainExecutorTest, OnlyTheGuiThreadIsCurrent) {
    EXPECT_TRUE(executor.isCurrent());
    EXPECT_TRUE(executor.ownsCallingThread());
    bool elsewhere = true;
    std::thread([&] { elsewhere = executor.isCurrent() || executor.ownsCallingThread(); }).join();
    EXPECT_FALSE(elsewhere);
}

class QtMainExecutorClockTest : public QtMainExecutorTest, public ::testing::WithParamInterface<ClockKind> {};

TEST_P(QtMainExecutorClockTest, TimerFiresOnTheGuiThreadNoSoonerThanItsDelayAndACancelledOneNever) {
    const ClockKind kind = GetParam();
    const Duration started = SystemClock::shared().now(kind);
    std::vector<std::string> fired;
    Duration firedAt{};
    Cancellable cancelled = executor.postAfter(10ms, kind, [&] { fired.push_back("cancelled"); });
    Cancellable later = executor.postAfter(40ms, kind, [&] { fired.push_back("later"); });
    // Scheduled from another thread, due before the one above.
    std::thread([&] {
        executor.postAfter(25ms, kind, [&] {
            firedAt = SystemClock::shared().now(kind);
            fired.push_back(std::this_thread::get_id() == gui ? "sooner, on the GUI thread" : "sooner, elsewhere");
        });
    }).join();
    EXPECT_TRUE(cancelled.cancel());
    EXPECT_FALSE(cancelled.isActive());
    EXPECT_TRUE(later.isActive());

    ASSERT_TRUE(processEventsUntil([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired, (std::vector<std::string>{"sooner, on the GUI thread", "later"}));
    EXPECT_GE(firedAt - started, 25ms);
    EXPECT_FALSE(later.isActive());
    EXPECT_FALSE(later.cancel());
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryClock, QtMainExecutorClockTest,
                         ::testing::Values(ClockKind::continuous, ClockKind::monotonic, ClockKind::wall),
                         [](const auto& info) {
                             switch (info.param) {
                                 case ClockKind::continuous:
                                     return std::string("Continuous");
                                 case ClockKind::monotonic:
                                     return std::string("Monotonic");
                                 case ClockKind::wall:
                                     return std::string("Wall");
                             }
                             return std::string("Unknown");
                         });

TEST_F(QtMainExecutorTest, RepeatingTimerTicksOnScheduleUntilCancelled) {
    std::vector<Duration> ticks;
    const Duration start = SystemClock::shared().now(ClockKind::continuous);
    Cancellable timer = executor.postRepeating(
        5ms, ClockKind::continuous, [&] { ticks.push_back(SystemClock::shared().now(ClockKind::continuous)); }, 1ms,
        FirstFire::immediately);
    ASSERT_TRUE(processEventsUntil([&] { return ticks.size() >= 4; }));
    EXPECT_TRUE(timer.cancel());
    const std::size_t afterCancel = ticks.size();

    bool marker = false;
    executor.postAfter(30ms, ClockKind::continuous, [&] { marker = true; });
    ASSERT_TRUE(processEventsUntil([&] { return marker; }));
    EXPECT_EQ(ticks.size(), afterCancel);
    // Due at start + k × interval, never sooner; a late tick does not push the later ones back.
    for (std::size_t k = 0; k < ticks.size(); ++k) EXPECT_GE(ticks[k] - start, k * 5ms) << "tick " << k;
}

TEST_F(QtMainExecutorTest, EmptyJobsAndNonPositiveIntervalsScheduleNothing) {
    executor.post(nullptr);
    EXPECT_EQ(executor.pendingJobCount(), 0u);
    EXPECT_FALSE(executor.postAfter(1ms, ClockKind::continuous, nullptr).isActive());
    EXPECT_FALSE(executor
                     .postRepeating(
                         0ms, ClockKind::continuous, [] {}, 0ms, FirstFire::immediately)
                     .isActive());
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

struct TaskTrace {
    std::thread::id started, onPool, resumed;
    bool sleptFully = false;
    bool finished = false;
};

Task<> hopToThePoolAndBack(std::shared_ptr<TaskTrace> trace) {
    trace->started = std::this_thread::get_id();
    bool slept = co_await sleepFor(5ms, ClockKind::continuous);
    trace->sleptFully = slept;
    std::thread::id pool = co_await runBlocking([] { return std::this_thread::get_id(); });
    trace->onPool = pool;
    trace->resumed = std::this_thread::get_id();
    trace->finished = true;
}

TEST_F(QtMainExecutorTest, TaskSleepsHopsToTheBackgroundPoolAndResumesOnTheGuiThread) {
    auto trace = std::make_shared<TaskTrace>();
    TaskHandle task = spawn(executor, hopToThePoolAndBack, trace);
    ASSERT_TRUE(processEventsUntil([&] { return task.isFinished(); }));
    EXPECT_TRUE(trace->finished);
    EXPECT_TRUE(trace->sleptFully);
    EXPECT_EQ(trace->started, gui);
    EXPECT_NE(trace->onPool, gui);
    EXPECT_EQ(trace->resumed, gui);
}

Task<> sleepLong(std::shared_ptr<TaskTrace> trace) {
    bool slept = co_await sleepFor(std::chrono::hours(1), ClockKind::continuous);
    trace->sleptFully = slept;
    trace->resumed = std::this_thread::get_id();
    trace->finished = true;
}

TEST_F(QtMainExecutorTest, CancellingASleepingTaskFromAnotherThreadEndsItsSleepOnTheGuiThread) {
    auto trace = std::make_shared<TaskTrace>();
    TaskHandle task = spawn(executor, sleepLong, trace);
    ASSERT_TRUE(processEventsUntil([&] { return executor.activeTimerCount() == 1; }));
    std::thread([task] { task.cancel(); }).join();
    ASSERT_TRUE(processEventsUntil([&] { return task.isFinished(); }));
    EXPECT_TRUE(trace->finished);
    EXPECT_FALSE(trace->sleptFully);
    EXPECT_EQ(trace->resumed, gui);
}

struct Witness {
    explicit Witness(std::shared_ptr<bool> destroyed) : destroyed_(std::move(destroyed)) {}
    Witness(Witness&& other) noexcept : destroyed_(std::move(other.destroyed_)) {}
    ~Witness() {
        if (destroyed_) *destroyed_ = true;
    }
    std::shared_ptr<bool> destroyed_;
};

Task<> holdWitness(Witness /*held by the frame*/, std::shared_ptr<TaskTrace> trace) {
    bool slept = co_await sleepFor(std::chrono::hours(1), ClockKind::continuous);
    trace->sleptFully = slept;
    trace->finished = true;
}

TEST(QtMainExecutorTearDown, DestroyingItDropsQueuedJobsTimersAndWaitingTasks) {
    test::qtApp();
    bool ran = false;
    auto witnessGone = std::make_shared<bool>(false);
    auto trace = std::make_shared<TaskTrace>();
    Cancellable timer;
    {
        QtMainExecutor executor;
        spawn(executor, holdWitness, Witness(witnessGone), trace);
        ASSERT_TRUE(processEventsUntil([&] { return executor.activeTimerCount() == 1; }));
        timer = executor.postAfter(1ms, ClockKind::monotonic, [&] { ran = true; });
        executor.post([&] { ran = true; });
    }
    EXPECT_TRUE(*witnessGone);
    EXPECT_FALSE(trace->finished);
    EXPECT_FALSE(timer.isActive());
    // Its wake-up event went with it: nothing runs later either.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

// The program's end: what the dropped work holds goes while the executor, and whatever outlives it, still exist.
TEST(QtMainExecutorTearDown, ClosingItDropsTheWorkAtOnceAndEveryLaterPost) {
    test::qtApp();
    bool ran = false;
    auto witnessGone = std::make_shared<bool>(false);
    auto trace = std::make_shared<TaskTrace>();
    QtMainExecutor executor;
    TaskHandle task = spawn(executor, holdWitness, Witness(witnessGone), trace);
    ASSERT_TRUE(processEventsUntil([&] { return executor.activeTimerCount() == 1; }));
    Cancellable timer = executor.postAfter(1ms, ClockKind::monotonic, [&] { ran = true; });
    executor.post([&] { ran = true; });

    executor.close();
    EXPECT_TRUE(*witnessGone);
    EXPECT_TRUE(task.isFinished());
    EXPECT_FALSE(trace->finished);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(executor.pendingJobCount(), 0u);
    EXPECT_EQ(executor.activeTimerCount(), 0u);

    auto laterGone = std::make_shared<bool>(false);
    executor.post([held = std::make_shared<Witness>(laterGone), &ran] { ran = true; });
    EXPECT_TRUE(*laterGone) << "a job posted after the close is dropped at once";
    EXPECT_FALSE(executor.postAfter(1ms, ClockKind::monotonic, [&] { ran = true; }).isActive());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace cvn
