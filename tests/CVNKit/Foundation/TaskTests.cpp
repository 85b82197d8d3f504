#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/Debouncer.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "support/ThreadProbe.hpp"

// Coroutines here never capture (what they need comes in as parameters) and never await inside a condition.

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::Gate;
using test::kRealTimeout;
using test::Recorder;

using Log = std::vector<std::string>;

Task<> sleepThenLog(Duration d, ClockKind kind, Log* log, std::string name) {
    bool slept = co_await sleepFor(d, kind);
    if (!slept) {
        log->push_back(name + " saw cancel");
        co_return;
    }
    log->push_back(name);
}

class TaskOnVirtualTime : public ::testing::TestWithParam<ClockKind> {
protected:
    ManualExecutor executor;
    Log log;
};

TEST_P(TaskOnVirtualTime, SleepEndsExactlyWhenItsTimeHasPassed) {
    TaskHandle task = spawn(executor, sleepThenLog, 250ms, GetParam(), &log, "body");
    executor.runUntilIdle();
    executor.advance(249'999'999ns);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(task.isFinished());
    executor.advance(1ns);
    EXPECT_EQ(log, Log{"body"});
    EXPECT_TRUE(task.isFinished());
}

TEST_P(TaskOnVirtualTime, CancelledSleepEndsEarlyAndTheBodyNeverRuns) {
    TaskHandle task = spawn(executor, sleepThenLog, 250ms, GetParam(), &log, "body");
    executor.advance(100ms);
    task.cancel();
    executor.runUntilIdle();  // no time passes: the sleep ends at once
    EXPECT_EQ(log, Log{"body saw cancel"});
    EXPECT_TRUE(task.isFinished());
    EXPECT_TRUE(task.isCancelled());
    executor.advance(1s);
    EXPECT_EQ(log, Log{"body saw cancel"});
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Clocks, TaskOnVirtualTime,
                         ::testing::Values(ClockKind::continuous, ClockKind::monotonic, ClockKind::wall),
                         [](const auto& info) {
                             switch (info.param) {
                                 case ClockKind::continuous: return "continuous";
                                 case ClockKind::monotonic: return "monotonic";
                                 case ClockKind::wall: return "wall";
                             }
                             return "unknown";
                         });

TEST(TaskCancellation, CancelledBeforeItStartsTheBodySeesItAtTheFirstAwait) {
    ManualExecutor executor;
    Log log;
    TaskHandle task = spawn(executor, sleepThenLog, 1s, ClockKind::continuous, &log, "body");
    task.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(log, Log{"body saw cancel"});
    EXPECT_TRUE(task.isFinished());
}

TEST(TaskCancellation, CancelFromAnotherThreadWakesTheSleep) {
    ManualExecutor executor;
    Log log;
    TaskHandle task = spawn(executor, sleepThenLog, 1h, ClockKind::continuous, &log, "body");
    executor.runUntilIdle();
    std::thread canceller([task] { task.cancel(); });
    EXPECT_TRUE(executor.runUntil([&] { return task.isFinished(); }, kRealTimeout));
    canceller.join();
    EXPECT_EQ(log, Log{"body saw cancel"});
}

TEST(TaskSuspend, SuspendWakesAContinuousSleepButNotAMonotonicOne) {
    ManualExecutor executor;
    Log log;
    spawn(executor, sleepThenLog, 5s, ClockKind::continuous, &log, "continuous");
    spawn(executor, sleepThenLog, 5s, ClockKind::monotonic, &log, "monotonic");
    executor.runUntilIdle();
    executor.suspend(10s);
    EXPECT_EQ(log, Log{"continuous"});
    executor.advance(5s - 1ns);
    EXPECT_EQ(log, Log{"continuous"});
    executor.advance(1ns);
    EXPECT_EQ(log, (Log{"continuous", "monotonic"}));
}

TEST(TaskRepeating, AnEightMillisecondTimerFiresOnScheduleAndStopsWhenStopped) {
    ManualExecutor executor;
    const Duration start = executor.clock().now(ClockKind::monotonic);
    std::vector<Duration> ticks;
    Cancellable timer = executor.postRepeating(
        8ms, ClockKind::monotonic, [&] { ticks.push_back(executor.clock().now(ClockKind::monotonic) - start); }, 2ms,
        FirstFire::immediately);
    executor.runUntilIdle();
    EXPECT_EQ(ticks, std::vector<Duration>{0ms});
    executor.advance(7ms);
    EXPECT_EQ(ticks.size(), 1u);
    executor.advance(17ms);
    EXPECT_EQ(ticks, (std::vector<Duration>{0ms, 8ms, 16ms, 24ms}));
    timer.cancel();
    executor.advance(1s);
    EXPECT_EQ(ticks.size(), 4u);
}

TEST(TaskDebounce, EachRequestCancelsTheLastAndOnlyTheLastFires) {
    ManualExecutor executor;
    const Duration start = executor.clock().now(ClockKind::continuous);
    Debouncer save(executor, 250ms, ClockKind::continuous);
    std::vector<std::pair<int, Duration>> saved;
    for (int i = 0; i < 5; ++i) {
        save.schedule([&, i] { saved.emplace_back(i, executor.clock().now(ClockKind::continuous) - start); });
        executor.advance(50ms);
    }
    // Last request at 200 ms.
    executor.advance(199'999'999ns);
    EXPECT_TRUE(saved.empty());
    executor.advance(1ns);
    EXPECT_EQ(saved, (std::vector<std::pair<int, Duration>>{{4, 450ms}}));
}

// Child tasks: values, nesting, shared cancellation.
Task<int> doubledLater(int x, Duration d) {
    co_await sleepFor(d, ClockKind::monotonic);
    co_return 2 * x;
}

Task<std::unique_ptr<int>> boxed(int x) { co_return std::make_unique<int>(x); }

Task<> sumOfChildren(Log* log) {
    int a = co_await doubledLater(1, 1s);
    int b = co_await doubledLater(a, 1s);
    auto box = co_await boxed(b);
    bool wasCancelled = co_await cancelled();
    log->push_back(std::to_string(*box) + (wasCancelled ? " cancelled" : ""));
}

TEST(TaskChildren, AwaitedTasksReturnTheirValuesAndShareTheTime) {
    ManualExecutor executor;
    Log log;
    spawn(executor, sumOfChildren, &log);
    executor.advance(1s);
    EXPECT_TRUE(log.empty());
    executor.advance(1s);
    EXPECT_EQ(log, Log{"4"});
}

TEST(TaskChildren, CancellingTheTaskEndsTheSleepOfTheChildItAwaits) {
    ManualExecutor executor;
    Log log;
    TaskHandle task = spawn(executor, sumOfChildren, &log);
    executor.advance(500ms);
    task.cancel();
    executor.runUntilIdle();
    // Both child sleeps end at once; the parent goes on and sees the cancellation.
    EXPECT_EQ(log, Log{"4 cancelled"});
}

// Weak owners.
struct Engine {
    int fired = 0;
};

Task<> fireLater(std::weak_ptr<Engine> weakEngine) {
    bool slept = co_await sleepFor(280ms, ClockKind::continuous);
    auto engine = weakEngine.lock();
    if (!slept) co_return;
    if (!engine) co_return;
    ++engine->fired;
}

// A poll: sleep, check, repeat, until cancelled or the owner goes.
Task<> pollEvery(Duration interval, std::weak_ptr<Engine> weakEngine) {
    while (true) {
        bool slept = co_await sleepFor(interval, ClockKind::continuous);
        auto engine = weakEngine.lock();
        if (!slept || !engine) co_return;
        ++engine->fired;
    }
}

TEST(TaskOwners, APollRunsEveryIntervalUntilCancelled) {
    ManualExecutor executor;
    auto engine = std::make_shared<Engine>();
    TaskHandle poll = spawn(executor, pollEvery, 450ms, std::weak_ptr(engine));
    executor.advance(450ms * 3 - 1ns);
    EXPECT_EQ(engine->fired, 2);
    executor.advance(1ns);
    EXPECT_EQ(engine->fired, 3);
    poll.cancel();
    executor.advance(10s);
    EXPECT_EQ(engine->fired, 3);
    EXPECT_TRUE(poll.isFinished());
}

TEST(TaskOwners, ATaskWhoseOwnerIsGoneDoesNothing) {
    ManualExecutor executor;
    auto kept = std::make_shared<Engine>();
    auto released = std::make_shared<Engine>();
    std::weak_ptr<Engine> watch = released;
    spawn(executor, fireLater, std::weak_ptr(kept));
    spawn(executor, fireLater, std::weak_ptr(released));
    executor.advance(100ms);
    released.reset();
    EXPECT_TRUE(watch.expired());  // the task does not keep it alive
    executor.advance(180ms);
    EXPECT_EQ(kept->fired, 1);
}

// Lifetime: a dropped task is destroyed, with its locals.
struct Sentinel {
    explicit Sentinel(bool* destroyed) : destroyed(destroyed) {}
    ~Sentinel() { *destroyed = true; }
    bool* destroyed;
};

Task<> holdSentinelWhileSleeping(bool* destroyed, Log* log) {
    Sentinel sentinel(destroyed);
    co_await sleepFor(1h, ClockKind::continuous);
    log->push_back("continued");
}

TEST(TaskLifetime, DestroyingTheExecutorDestroysATaskWaitingOnIt) {
    bool destroyed = false;
    Log log;
    TaskHandle task;
    {
        ManualExecutor executor;
        task = spawn(executor, holdSentinelWhileSleeping, &destroyed, &log);
        executor.runUntilIdle();
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(task.isFinished());
    EXPECT_TRUE(log.empty());
}

TEST(TaskLifetime, ATaskNeverStartedIsDestroyedWithItsExecutor) {
    bool destroyed = false;
    Log log;
    TaskHandle task;
    {
        ManualExecutor executor;
        task = spawn(executor, holdSentinelWhileSleeping, &destroyed, &log);
    }
    EXPECT_TRUE(task.isFinished());
    EXPECT_FALSE(destroyed);  // the body never began
}

// Callback-style operations.
Task<> awaitValueFromQueue(SerialQueue* queue, Executor* home, Recorder<std::string>* log) {
    int value = co_await awaitCallback<int>([queue](Completion<int> done) { queue->post([done] { done(42); }); });
    log->add(std::to_string(value) + (home->isCurrent() ? " at home" : " elsewhere"));
    co_await awaitCallback<void>([](Completion<void> done) { done(); });  // completed before start returns
    log->add("void done");
}

TEST(TaskCallbacks, ACompletionFromAnotherThreadResumesTheTaskOnItsExecutor) {
    ManualExecutor executor;
    SerialQueue queue("cvn.test.callback");
    Recorder<std::string> log;
    TaskHandle task = spawn(executor, awaitValueFromQueue, &queue, &executor, &log);
    ASSERT_TRUE(executor.runUntil([&] { return task.isFinished(); }, kRealTimeout));
    EXPECT_EQ(log.values(), (std::vector<std::string>{"42 at home", "void done"}));
}

// An operation that reports -1 when cancelled, as an HTTP request or child process would report its failure.
class FakeOperation final : public Cancellable::Target {
public:
    explicit FakeOperation(Completion<int> done) : done_(std::move(done)) {}
    bool cancel() override {
        if (finished_.exchange(true)) return false;
        done_(-1);
        return true;
    }
    bool isActive() const override { return !finished_; }

private:
    Completion<int> done_;
    std::atomic<bool> finished_{false};
};

Task<> awaitCancellableOperation(std::shared_ptr<FakeOperation>* operation, Log* log) {
    int result = co_await awaitCallback<int>([operation](Completion<int> done) {
        *operation = std::make_shared<FakeOperation>(std::move(done));
        return Cancellable(*operation);
    });
    bool wasCancelled = co_await cancelled();
    log->push_back(std::to_string(result) + (wasCancelled ? " cancelled" : ""));
}

TEST(TaskCallbacks, CancellingTheTaskCancelsTheOperationItAwaits) {
    ManualExecutor executor;
    std::shared_ptr<FakeOperation> operation;
    Log log;
    TaskHandle task = spawn(executor, awaitCancellableOperation, &operation, &log);
    executor.runUntilIdle();
    ASSERT_TRUE(operation);
    EXPECT_TRUE(log.empty());
    task.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(log, Log{"-1 cancelled"});
    EXPECT_FALSE(operation->isActive());
}

TEST(TaskCallbacks, AlreadyCancelledTaskCancelsTheOperationAsSoonAsItStarts) {
    ManualExecutor executor;
    std::shared_ptr<FakeOperation> operation;
    Log log;
    TaskHandle task = spawn(executor, awaitCancellableOperation, &operation, &log);
    task.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(log, Log{"-1 cancelled"});
}

Task<> awaitForgottenCallback(bool* destroyed, Log* log) {
    Sentinel sentinel(destroyed);
    co_await awaitCallback<int>([](Completion<int>) {});  // the operation drops its completion
    log->push_back("continued");
}

TEST(TaskCallbacks, AnOperationThatDropsItsCompletionEndsTheTaskWithoutLeaking) {
    ManualExecutor executor;
    bool destroyed = false;
    Log log;
    TaskHandle task = spawn(executor, awaitForgottenCallback, &destroyed, &log);
    executor.runUntilIdle();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(task.isFinished());
    EXPECT_TRUE(log.empty());
}

TEST(TaskCallbacks, OnlyTheFirstCompletionCounts) {
    ManualExecutor executor;
    Log log;
    spawn(
        executor,
        [](Log* log) -> Task<> {
            int v = co_await awaitCallback<int>([](Completion<int> done) {
                done(1);
                done(2);
            });
            log->push_back(std::to_string(v));
        },
        &log);
    executor.runUntilIdle();
    EXPECT_EQ(log, Log{"1"});
}

// Hops between executors.
Task<> hopThere(Executor* home, SerialQueue* queue, Recorder<std::string>* log) {
    log->add(home->isCurrent() ? "started at home" : "started elsewhere");
    co_await switchTo(*queue);
    log->add(queue->isCurrent() ? "on the queue" : "not on the queue");
    co_await sleepFor(1ms, ClockKind::monotonic);  // real time now: the queue's clock
    log->add(queue->isCurrent() ? "slept on the queue" : "slept elsewhere");
    co_await switchTo(*home);
    log->add(home->isCurrent() ? "back home" : "not back");
}

TEST(TaskThreads, ATaskHopsToASerialQueueAndBack) {
    ManualExecutor home;
    SerialQueue queue("cvn.test.hop");
    Recorder<std::string> log;
    TaskHandle task = spawn(home, hopThere, &home, &queue, &log);
    ASSERT_TRUE(home.runUntil([&] { return task.isFinished(); }, kRealTimeout));
    EXPECT_EQ(log.values(),
              (std::vector<std::string>{"started at home", "on the queue", "slept on the queue", "back home"}));
}

Task<> blockOnPool(Gate* release, SerialQueue* queue, Recorder<std::string>* log) {
    int value = co_await runBlocking([release] {
        bool opened = release->wait();
        return opened ? 42 : -1;
    });
    log->add(std::to_string(value) + (queue->isCurrent() ? " on the queue" : " elsewhere"));
    auto moved = co_await runBlocking([] { return std::make_unique<std::string>("moved"); });
    co_await runBlocking([] {});
    log->add(*moved);
}

TEST(TaskThreads, ABlockingCallOnThePoolDoesNotBlockTheExecutor) {
    SerialQueue queue("cvn.test.blocking");
    Gate release;
    Recorder<std::string> log;
    TaskHandle task = spawn(queue, blockOnPool, &release, &queue, &log);
    // The task is blocked on the pool; the queue still runs other work.
    Gate queueFree;
    queue.post([&] { queueFree.open(); });
    ASSERT_TRUE(queueFree.wait());
    EXPECT_EQ(log.count(), 0u);
    release.open();
    ASSERT_TRUE(log.waitForCount(2));
    EXPECT_EQ(log.values(), (std::vector<std::string>{"42 on the queue", "moved"}));
}

TEST(TaskThreads, ABlockingCallOnAGivenPoolRunsThere) {
    BackgroundPool pool("cvn.test.pool", 1);
    ManualExecutor executor;
    std::atomic<bool> onPool{false};
    TaskHandle task = spawn(
        executor,
        [](BackgroundPool* pool, std::atomic<bool>* onPool) -> Task<> {
            *onPool = co_await runBlocking(*pool, [pool] { return pool->isCurrent(); });
        },
        &pool, &onPool);
    ASSERT_TRUE(executor.runUntil([&] { return task.isFinished(); }, kRealTimeout));
    EXPECT_TRUE(onPool.load());
}

// A task that drops the last reference to its owner while it runs on the owner's queue.
struct QueueOwner {
    explicit QueueOwner(Gate* gone) : signal{gone} {}
    struct Signal {
        Gate* gate;
        ~Signal() { gate->open(); }
    } signal;
    SerialQueue queue{"cvn.test.owner"};
};

Task<> releaseOwnerOnItsQueue(std::shared_ptr<QueueOwner> owner) {
    co_await sleepFor(1ms, ClockKind::continuous);
    owner.reset();  // the queue is destroyed on its own thread, inside this task
}

TEST(TaskThreads, ATaskDroppingItsOwnersLastReferenceOnTheOwnersQueueDoesNotDeadlock) {
    Gate gone;
    {
        auto owner = std::make_shared<QueueOwner>(&gone);
        SerialQueue& queue = owner->queue;
        spawn(queue, releaseOwnerOnItsQueue, std::move(owner));
    }
    EXPECT_TRUE(gone.wait());
}

TEST(TaskHandles, CurrentTaskIsTheSpawnedOneAndAnEmptyHandleDoesNothing) {
    ManualExecutor executor;
    TaskHandle seen;
    TaskHandle task = spawn(
        executor, [](TaskHandle* seen) -> Task<> { *seen = co_await currentTask(); }, &seen);
    executor.runUntilIdle();
    EXPECT_TRUE(seen.isFinished());
    task.cancel();
    EXPECT_TRUE(seen.isCancelled());  // the same task

    TaskHandle empty;
    empty.cancel();
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.isFinished());
}

}  // namespace
}  // namespace cvn
