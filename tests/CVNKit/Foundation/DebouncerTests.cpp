#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CVNKit/Foundation/Debouncer.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

class DebouncerTest : public ::testing::Test {
protected:
    Duration elapsed() const { return executor.clock().now(ClockKind::continuous) - start; }
    void request(int value) {
        debouncer.schedule([this, value] { saves.emplace_back(value, elapsed()); });
    }

    ManualExecutor executor;
    Duration start = executor.clock().now(ClockKind::continuous);
    Debouncer debouncer{executor, 250ms, ClockKind::continuous};
    std::vector<std::pair<int, Duration>> saves;
};

TEST_F(DebouncerTest, FiresOnceAQuarterSecondAfterTheLastRequestWithItsJob) {
    request(1);
    executor.advance(100ms);
    request(2);
    executor.advance(100ms);
    request(3);
    executor.advance(250ms - 1ns);
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(debouncer.isPending());
    executor.advance(1ns);
    EXPECT_EQ(saves, (std::vector<std::pair<int, Duration>>{{3, 450ms}}));
    EXPECT_FALSE(debouncer.isPending());
    executor.advance(10s);
    EXPECT_EQ(saves.size(), 1u);
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

TEST_F(DebouncerTest, CancelDropsThePendingJob) {
    request(1);
    EXPECT_TRUE(debouncer.cancel());
    EXPECT_FALSE(debouncer.cancel());
    executor.advance(1s);
    EXPECT_TRUE(saves.empty());
}

TEST_F(DebouncerTest, FlushRunsThePendingJobAtOnceAndOnlyOnce) {
    request(1);
    executor.advance(100ms);
    EXPECT_TRUE(debouncer.flush());
    EXPECT_EQ(saves, (std::vector<std::pair<int, Duration>>{{1, 100ms}}));
    EXPECT_FALSE(debouncer.flush());
    executor.advance(1s);
    EXPECT_EQ(saves.size(), 1u);
}

TEST_F(DebouncerTest, ARequestAfterAFireStartsANewDelay) {
    request(1);
    executor.advance(250ms);
    request(2);
    executor.advance(250ms);
    EXPECT_EQ(saves, (std::vector<std::pair<int, Duration>>{{1, 250ms}, {2, 500ms}}));
}

TEST(DebouncerLifetime, DestroyingItCancelsThePendingJob) {
    ManualExecutor executor;
    bool ran = false;
    {
        Debouncer debouncer(executor, 250ms, ClockKind::continuous);
        debouncer.schedule([&] { ran = true; });
    }
    executor.advance(1s);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace cvn
