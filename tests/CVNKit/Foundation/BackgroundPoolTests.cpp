#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "CVNKit/Foundation/BackgroundPool.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

using test::Gate;
using test::Recorder;

TEST(BackgroundPool, BlockingJobsRunSideBySide) {
    BackgroundPool pool("cvn.test.pool", 4);
    // Each job waits for the other: only two threads at once can finish them.
    Gate first, second;
    Recorder<bool> done;
    pool.run([&] {
        first.open();
        done.add(second.wait());
    });
    pool.run([&] {
        second.open();
        done.add(first.wait());
    });
    ASSERT_TRUE(done.waitForCount(2));
    EXPECT_EQ(done.values(), (std::vector<bool>{true, true}));
    EXPECT_LE(pool.threadCount(), 4u);
}

TEST(BackgroundPool, ExtraJobsWaitInOrderForTheThreadCap) {
    BackgroundPool pool("cvn.test.pool", 1);
    Recorder<int> order;
    for (int i = 0; i < 20; ++i) pool.run([&, i] { order.add(i); });
    ASSERT_TRUE(order.waitForCount(20));
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order.values(), expected);
    EXPECT_EQ(pool.threadCount(), 1u);
}

TEST(BackgroundPool, DestructionFinishesWorkAlreadyGiven) {
    Recorder<int> ran;
    {
        BackgroundPool pool("cvn.test.pool", 2);
        for (int i = 0; i < 10; ++i) pool.run([&ran, i] { ran.add(i); });
    }
    EXPECT_EQ(ran.count(), 10u);
}

TEST(BackgroundPool, DestroyedFromOneOfItsOwnJobsItStillFinishesTheQueueWithoutDeadlock) {
    auto pool = std::make_unique<BackgroundPool>("cvn.test.pool", 1);
    BackgroundPool* raw = pool.get();
    Recorder<std::string> log;
    Gate go;
    raw->run([&] {
        go.wait();
        EXPECT_TRUE(raw->isCurrent());
        pool.reset();
        log.add("destroyed");
    });
    for (int i = 0; i < 3; ++i) raw->run([&log] { log.add("queued"); });
    go.open();
    ASSERT_TRUE(log.waitForCount(4));
    EXPECT_EQ(log.values(), (std::vector<std::string>{"destroyed", "queued", "queued", "queued"}));
}

TEST(BackgroundPool, SharedPoolIsOneInstanceAndNotTheCallersThread) {
    EXPECT_EQ(&BackgroundPool::shared(), &BackgroundPool::shared());
    EXPECT_FALSE(BackgroundPool::shared().isCurrent());
    Recorder<bool> current;
    BackgroundPool::shared().run([&] { current.add(BackgroundPool::shared().isCurrent()); });
    ASSERT_TRUE(current.waitForCount(1));
    EXPECT_TRUE(current.values().front());
}

}  // namespace
}  // namespace cvn
