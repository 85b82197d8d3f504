#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/SerialQueue.hpp"
#include "support/TestSupport.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::Gate;
using test::kRealTimeout;
using test::Recorder;

std::string currentThreadName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(SerialQueue, OnlyItsOwnThreadOwnsIt) {
    SerialQueue queue("com.corvane.owner");
    EXPECT_FALSE(queue.ownsCallingThread());
    EXPECT_TRUE(queue.sync([&] { return queue.ownsCallingThread(); }));
}

TEST(SerialQueue, RunsJobsOnANamedThreadOfItsOwn) {
    SerialQueue queue("com.corvane.smoothscroll");
    EXPECT_EQ(queue.label(), "com.corvane.smoothscroll");
    EXPECT_FALSE(queue.isCurrent());
    auto [name, current, thread] = queue.sync([&] {
        return std::tuple(currentThreadName(), queue.isCurrent(), std::this_thread::get_id());
    });
    EXPECT_EQ(name, "smoothscroll");
    EXPECT_TRUE(current);
    EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(SerialQueue, PostsFromSeveralThreadsRunInFifoOrderPerPosterOneAtATime) {
    SerialQueue queue("cvn.test.fifo");
    constexpr int posters = 4;
    constexpr int perPoster = 500;
    Recorder<std::pair<int, int>> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perPoster; ++i) {
                queue.post([&, p, i] {
                    if (running.fetch_add(1) != 0) overlapped = true;
                    order.add({p, i});
                    running.fetch_sub(1);
                });
            }
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_TRUE(order.waitForCount(posters * perPoster));
    EXPECT_FALSE(overlapped);
    std::vector<int> next(posters, 0);
    for (auto [p, i] : order.values()) EXPECT_EQ(i, next[static_cast<std::size_t>(p)]++) << "poster " << p;
}

TEST(SerialQueue, TimerRunsOnTheQueueNoSoonerThanItsDelayAndACancelledOneNever) {
    SerialQueue queue("cvn.test.timers");
    Recorder<std::string> fired;
    const Duration started = SystemClock::shared().now(ClockKind::continuous);
    Duration firedAt{};
    Cancellable cancelled = queue.postAfter(20ms, ClockKind::continuous, [&] { fired.add("cancelled"); });
    queue.postAfter(30ms, ClockKind::continuous, [&] {
        firedAt = SystemClock::shared().now(ClockKind::continuous);
        fired.add(queue.isCurrent() ? "continuous on queue" : "continuous elsewhere");
    });
    queue.postAfter(40ms, ClockKind::monotonic, [&] { fired.add("monotonic"); });
    queue.postAfter(50ms, ClockKind::wall, [&] { fired.add("wall"); });
    EXPECT_TRUE(cancelled.cancel());
    ASSERT_TRUE(fired.waitForCount(3));
    EXPECT_EQ(fired.values(), (std::vector<std::string>{"continuous on queue", "monotonic", "wall"}));
    EXPECT_GE(queue.sync([&] { return firedAt; }) - started, 30ms);
}

TEST(SerialQueue, RepeatingTimerTicksUntilCancelled) {
    SerialQueue queue("cvn.test.repeat");
    Recorder<Duration> ticks;
    Cancellable timer = queue.postRepeating(
        5ms, ClockKind::monotonic, [&] { ticks.add(SystemClock::shared().now(ClockKind::monotonic)); }, 2ms,
        FirstFire::immediately);
    ASSERT_TRUE(ticks.waitForCount(4));
    EXPECT_TRUE(timer.cancel());
    queue.sync([] {});  // a tick in progress has finished
    const std::size_t afterCancel = ticks.count();

    Gate marker;
    queue.postAfter(30ms, ClockKind::monotonic, [&] { marker.open(); });
    ASSERT_TRUE(marker.wait());
    EXPECT_EQ(ticks.count(), afterCancel);
    auto values = ticks.values();
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]);
}

TEST(SerialQueue, RepeatingTimerCancelledFromItsOwnTickStops) {
    SerialQueue queue("cvn.test.repeat");
    std::atomic<int> ticks{0};
    Gate third;
    Cancellable timer;
    queue.sync([&] {
        timer = queue.postRepeating(
            1ms, ClockKind::continuous,
            [&] {
                if (++ticks == 3) {
                    timer.cancel();
                    third.open();
                }
            },
            0ms, FirstFire::afterInterval);
    });
    ASSERT_TRUE(third.wait());
    Gate marker;
    queue.postAfter(20ms, ClockKind::continuous, [&] { marker.open(); });
    ASSERT_TRUE(marker.wait());
    EXPECT_EQ(ticks.load(), 3);
}

class PipeFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    void TearDown() override {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    void write1(char c) { ASSERT_EQ(write(fds[1], &c, 1), 1); }
    int fds[2] = {-1, -1};
};

TEST_F(PipeFixture, WatchReportsReadableDataAndEndOfFileUntilCancelled) {
    SerialQueue queue("cvn.test.watch");
    Recorder<std::string> seen;
    Cancellable watch;
    auto onReadable = [&] {
        char buffer[16];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            seen.add(std::string(buffer, static_cast<std::size_t>(n)) + (queue.isCurrent() ? "" : " (elsewhere)"));
        } else if (n == 0) {
            watch.cancel();
            seen.add("end");
        }
    };
    auto result = queue.sync([&] {
        auto r = queue.watchReadable(fds[0], onReadable);
        if (r) watch = *r;
        return r.ok();
    });
    ASSERT_TRUE(result);
    write1('a');
    ASSERT_TRUE(seen.waitForCount(1));
    write1('b');
    ASSERT_TRUE(seen.waitForCount(2));
    close(fds[1]);
    fds[1] = -1;
    ASSERT_TRUE(seen.waitForCount(3));
    EXPECT_EQ(seen.values(), (std::vector<std::string>{"a", "b", "end"}));
    EXPECT_FALSE(watch.isActive());
}

TEST_F(PipeFixture, CancelledWatchIsNotCalledAgain) {
    SerialQueue queue("cvn.test.watch");
    std::atomic<int> calls{0};
    auto watch = queue.watchReadable(fds[0], [&] { ++calls; });
    ASSERT_TRUE(watch.ok());
    EXPECT_TRUE(watch->cancel());
    write1('x');
    // Readiness is signalled at the write; two full turns of the loop would have delivered it.
    queue.sync([] {});
    queue.sync([] {});
    EXPECT_EQ(calls.load(), 0);
}

TEST(SerialQueue, WatchOfAnUnusableDescriptorIsAnError) {
    SerialQueue queue("cvn.test.watch");
    test::TemporaryFolder folder;
    int regular = open((folder / "file").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(regular, 0);
    struct Case {
        int fd;
        std::int64_t code;
    };
    for (Case c : {Case{-1, EBADF}, Case{regular, EPERM}}) {
        auto watch = queue.watchReadable(c.fd, [] {});
        ASSERT_FALSE(watch.ok()) << c.fd;
        EXPECT_EQ(watch.error().domain, kSerialQueueErrorDomain);
        EXPECT_EQ(watch.error().code, c.code);
    }
    close(regular);
}

TEST(SerialQueue, SyncReturnsTheValueAndRunsInlineOnItsOwnQueue) {
    SerialQueue queue("cvn.test.sync");
    EXPECT_EQ(queue.sync([] { return std::string("value"); }), "value");
    // Called from a job on the queue, sync must not wait for itself.
    EXPECT_EQ(queue.sync([&] { return queue.sync([&] { return queue.isCurrent() ? 7 : -1; }); }), 7);
    auto moveOnly = queue.sync([] { return std::make_unique<int>(3); });
    EXPECT_EQ(*moveOnly, 3);
}

// An owner whose last reference may drop on its own queue.
struct Owner {
    explicit Owner(Gate* destroyed) : signal{destroyed} {}
    struct Signal {
        Gate* gate;
        ~Signal() { gate->open(); }
    } signal;                             // destroyed last: opens once the queue is gone
    SerialQueue queue{"cvn.test.owner"};
};

TEST(SerialQueueTearDown, DestroyingTheOwnerInsideItsOwnJobDoesNotDeadlock) {
    Gate destroyed;
    Recorder<std::string> after;
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sentinel;
    Gate go;
    {
        auto owner = std::make_shared<Owner>(&destroyed);
        SerialQueue& queue = owner->queue;
        queue.post([&go] { go.wait(); });
        queue.post([owner = std::move(owner), &after]() mutable {
            owner.reset();  // the queue's destructor runs here, on the queue's own thread
            after.add("job went on");
        });
        queue.post([s = std::move(sentinel), &after] { after.add("dropped job ran"); });
        go.open();
    }
    ASSERT_TRUE(destroyed.wait());
    ASSERT_TRUE(after.waitForCount(1));
    // The job after the tear-down was dropped, not run, and its closure released.
    EXPECT_TRUE(test::eventually([&] { return watch.expired(); }, kRealTimeout));
    EXPECT_EQ(after.values(), (std::vector<std::string>{"job went on"}));
}

TEST(SerialQueueTearDown, ReleasingTheLastReferenceWithATimerClosureDoesNotDeadlock) {
    Gate destroyed;
    {
        auto owner = std::make_shared<Owner>(&destroyed);
        SerialQueue& queue = owner->queue;
        // The closure, the only owner, is released on the queue after the run.
        queue.postAfter(1ms, ClockKind::monotonic, [owner = std::move(owner)] {});
    }
    EXPECT_TRUE(destroyed.wait());
}

TEST(SerialQueueTearDown, DestroyingFromAnotherThreadDropsPendingTimers) {
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sentinel;
    std::atomic<bool> ran{false};
    {
        SerialQueue queue("cvn.test.drop");
        queue.postAfter(1h, ClockKind::continuous, [s = std::move(sentinel), &ran] { ran = true; });
        queue.sync([] {});
    }
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace cvn
