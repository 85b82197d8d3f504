#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Input/ScrollEngine.hpp"
#include "InputTestSupport.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::trackpadEvent;
using test::wheelEvent;

ScrollConfig config(bool reverse, bool smooth, double vertical = 1, double horizontal = 1) {
    ScrollConfig c;
    c.reverseExternalMouseScroll = reverse;
    c.smoothMouseScrolling = smooth;
    c.verticalScrollSpeedMultiplier = vertical;
    c.horizontalScrollSpeedMultiplier = horizontal;
    return c;
}

TEST(ScrollEngineMath, SteppedMiceHaveNoContinuousFieldAndNoPhases) {
    EXPECT_TRUE(ScrollEngineMath::isExternalSteppedMouse(0, 0, 0));
    EXPECT_FALSE(ScrollEngineMath::isExternalSteppedMouse(1, 0, 0));
    EXPECT_FALSE(ScrollEngineMath::isExternalSteppedMouse(0, 3, 0));
    EXPECT_FALSE(ScrollEngineMath::isExternalSteppedMouse(0, 0, 128));
}

TEST(ScrollEngineMath, TransformScalesAndReversesExternalMiceOnly) {
    ScrollConfig c = config(true, true, 2, 0.5);
    EXPECT_EQ(ScrollEngineMath::transformScroll(1, 4, true, c), (ScrollDeltaResult{-2, -2, false, true}));
    EXPECT_EQ(ScrollEngineMath::transformScroll(1, 4, false, c), (ScrollDeltaResult{2, 2, true, false}));
    EXPECT_EQ(ScrollEngineMath::transformScroll(1, 4, true, config(false, false, 2, 0.5)),
              (ScrollDeltaResult{2, 2, false, false}));
}

TEST(ScrollEngineMath, EaseOutCubicIsClampedAndTheSharesAddUpToTheTotal) {
    EXPECT_EQ(ScrollEngineMath::easeOutCubic(-1), 0);
    EXPECT_EQ(ScrollEngineMath::easeOutCubic(0.5), 0.875);
    EXPECT_EQ(ScrollEngineMath::easeOutCubic(2), 1);
    EXPECT_EQ(ScrollEngineMath::distributeSmoothDeltas(36, 1), std::vector<double>{36});
    EXPECT_EQ(ScrollEngineMath::distributeSmoothDeltas(36, 0), std::vector<double>{36});
    auto shares = ScrollEngineMath::distributeSmoothDeltas(36, 4);
    ASSERT_EQ(shares.size(), 4u);
    EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 36, 1e-9);
    EXPECT_TRUE(std::is_sorted(shares.rbegin(), shares.rend()));  // largest first
}

TEST(ScrollEngineMath, FieldsRoundHalvesAwayFromZeroAndStayInRange) {
    EXPECT_EQ(ScrollEngineMath::lineField(1.5), 2);
    EXPECT_EQ(ScrollEngineMath::lineField(-1.5), -2);
    EXPECT_EQ(ScrollEngineMath::lineField(0.49), 0);
    EXPECT_EQ(ScrollEngineMath::lineField(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ScrollEngineMath::lineField(-INFINITY), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ScrollEngineMath::lineField(NAN), std::nullopt);
    EXPECT_EQ(ScrollEngineMath::pixelField(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ScrollEngineMath::pixelField(-2.5), -3);
}

class ScrollEngineTest : public ::testing::Test {
protected:
    ScrollEngineTest() { engine.updateConfig(config(true, false)); }
    ~ScrollEngineTest() override { tap.reset(); }

    // The tap of the program: the scroll engine decides every scroll event.
    void startTap() {
        auto created = input.createTap(eventMask({InputEventType::scrollWheel}),
                                       [this](InputEvent& e) { return engine.handleScrollEvent(e); });
        ASSERT_TRUE(created.ok());
        tap = std::move(*created);
        tap->setInterest(engine.interest());
    }
    // Moves virtual time on, then waits for what the ticks posted to go through the tap.
    void advance(Duration d) {
        executor.advance(d);
        input.settle();
    }
    std::vector<std::int64_t> glide() {
        std::vector<std::int64_t> amounts;
        for (const auto& e : input.systemEvents())
            if (e.hasTag(EventTags::smoothScroll)) amounts.push_back(static_cast<std::int64_t>(e.pointDeltaY));
        return amounts;
    }

    ManualExecutor executor;
    sim::SimulatedInput input;
    ScrollEngine engine{executor, input};
    std::unique_ptr<ActiveTap> tap;
};

struct NotchCase {
    const char* name;
    ScrollConfig config;
    InputEvent event;
    TapVerdict verdict;
    std::int64_t linesY;
    std::int64_t linesX;
};

class ScrollNotches : public ScrollEngineTest, public ::testing::WithParamInterface<NotchCase> {};

TEST_P(ScrollNotches, AreAdjustedInPlace) {
    const NotchCase& c = GetParam();
    engine.updateConfig(c.config);
    InputEvent event = c.event;
    EXPECT_EQ(engine.handleScrollEvent(event), c.verdict);
    EXPECT_EQ(event.lineDeltaY, c.linesY);
    EXPECT_EQ(event.lineDeltaX, c.linesX);
    EXPECT_EQ(event.pointDeltaY, c.event.pointDeltaY);  // only the line deltas change
}

InputEvent tagged(InputEvent e, std::int64_t tag) {
    e.sourceUserData = tag;
    return e;
}

InputEvent withMomentum(InputEvent e) {
    e.momentumPhase = MomentumPhase::continued;
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollNotches,
    ::testing::Values(
        NotchCase{"ReversedOneLine", config(true, false), wheelEvent(1), TapVerdict::passChanged, -1, 0},
        NotchCase{"ReversedBothAxes", config(true, false), wheelEvent(-2, 3), TapVerdict::passChanged, 2, -3},
        NotchCase{"ScaledAndRoundedAwayFromZero", config(false, false, 1.5), wheelEvent(1), TapVerdict::passChanged, 2,
                  0},
        NotchCase{"ScaledDownToNothing", config(false, false, 0.4), wheelEvent(1), TapVerdict::passChanged, 0, 0},
        NotchCase{"ReversedAndScaled", config(true, false, 3, 2), wheelEvent(1, -1), TapVerdict::passChanged, -3, 2},
        NotchCase{"NothingToDoPassesUntouched", config(false, false), wheelEvent(2, 1), TapVerdict::pass, 2, 1},
        NotchCase{"AbsurdMultiplierIsLimited", config(false, false, 1e300), wheelEvent(1), TapVerdict::passChanged,
                  std::numeric_limits<std::int64_t>::max(), 0},
        NotchCase{"NoLinesPasses", config(true, false), wheelEvent(0), TapVerdict::pass, 0, 0},
        NotchCase{"TrackpadsPass", config(true, true, 2), trackpadEvent(-30), TapVerdict::pass, 0, 0},
        NotchCase{"MomentumPasses", config(true, true, 2), withMomentum(wheelEvent(1)), TapVerdict::pass, 1, 0},
        NotchCase{"OwnEventsPass", config(true, true, 2), tagged(wheelEvent(1), EventTags::smoothScroll),
                  TapVerdict::pass, 1, 0},
        NotchCase{"OtherTagsAreAdjusted", config(true, false), tagged(wheelEvent(1), EventTags::action),
                  TapVerdict::passChanged, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollEngineTest, OneNotchGlidesOutAsTaggedPixelScrollsEveryEightMilliseconds) {
    engine.updateConfig(ScrollConfig{});  // reverse and smoothing on, 36 pixels a step
    engine.start();
    startTap();
    input.scrollWheel(1);
    EXPECT_TRUE(input.systemEvents().empty());  // the notch itself is swallowed

    advance(8ms * 11);
    EXPECT_EQ(glide(), (std::vector<std::int64_t>{-9, -7, -5, -4, -3, -2, -2, -1, -1, -1, -1}));
    advance(1s);
    EXPECT_EQ(glide().size(), 11u);  // the rest rounds to nothing and is never posted
    EXPECT_EQ(engine.pendingPixels(), (std::pair<double, double>{0, 0}));
    for (const auto& e : input.systemEvents()) {
        EXPECT_TRUE(e.isContinuous);  // pixel scrolls, passed untouched on their way back through the tap
        EXPECT_EQ(e.sourceUserData, 0x43564E53);
    }
}

TEST_F(ScrollEngineTest, FurtherNotchesAddToWhatIsPendingOnBothAxes) {
    engine.updateConfig(config(false, true));
    engine.start();
    startTap();
    input.scrollWheel(1, 1);
    advance(8ms);
    input.scrollWheel(1, 0);
    advance(2s);
    int sumY = 0;
    int sumX = 0;
    for (const auto& e : input.systemEvents()) {
        sumY += static_cast<int>(e.pointDeltaY);
        sumX += static_cast<int>(e.pointDeltaX);
    }
    EXPECT_NEAR(sumY, 72, 2);
    EXPECT_NEAR(sumX, 36, 2);
    EXPECT_GT(sumY, 0);
}

TEST_F(ScrollEngineTest, StopDropsWhatIsPendingAndAStartAgainPostsNothingNew) {
    engine.updateConfig(ScrollConfig{});
    engine.start();
    EXPECT_TRUE(engine.isRunning());
    engine.start();  // once only
    EXPECT_EQ(executor.activeTimerCount(), 1u);
    startTap();
    input.scrollWheel(3);
    advance(8ms);
    engine.stop();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.pendingPixels(), (std::pair<double, double>{0, 0}));
    std::size_t posted = input.postedEvents().size();
    engine.start();
    advance(1s);
    EXPECT_EQ(input.postedEvents().size(), posted);
}

TEST_F(ScrollEngineTest, SwitchingSmoothingOffLetsWhatIsPendingGlideOut) {
    engine.updateConfig(ScrollConfig{});
    engine.start();
    startTap();
    input.scrollWheel(1);
    engine.updateConfig(config(true, false));
    advance(1s);
    EXPECT_EQ(glide().size(), 11u);
    input.scrollWheel(1);
    EXPECT_EQ(input.systemEvents().back().lineDeltaY, -1);
}

TEST_F(ScrollEngineTest, AnAbsurdStepStillGlidesWithinThePixelFieldsRange) {
    ScrollConfig huge = ScrollConfig{};
    huge.smoothScrollStepPixels = 1e30;
    engine.updateConfig(huge);
    engine.start();
    startTap();
    input.scrollWheel(1);
    advance(16ms);
    // Ticks at 0, 8 and 16 ms, each as far as the field goes.
    EXPECT_EQ(glide(), std::vector<std::int64_t>(3, std::numeric_limits<std::int32_t>::min()));
}

TEST(ScrollEngineLifetime, TicksStopWithTheEngine) {
    ManualExecutor executor;
    sim::SimulatedInput input;
    {
        ScrollEngine engine(executor, input);
        engine.start();
        InputEvent notch = wheelEvent(1);
        engine.handleScrollEvent(notch);
    }
    EXPECT_EQ(executor.activeTimerCount(), 0u);
    executor.advance(1s);
    input.settle();
    EXPECT_TRUE(input.postedEvents().empty());
}

// Where events cannot be changed in flight and pixel scrolls cannot be posted (X11), there is no glide: a taken
// notch is swallowed and posted again in lines, reversed and scaled; the re-posted notch then passes untouched.
class ScrollEngineOnX11 : public ::testing::Test {
protected:
    void start() {
        engine.start();
        auto created = input.createTap(eventMask({InputEventType::scrollWheel}),
                                       [this](InputEvent& e) { return engine.handleScrollEvent(e); });
        ASSERT_TRUE(created.ok());
        tap = std::move(*created);
        answers = tap->setInterest(engine.interest());
    }

    ManualExecutor executor;
    sim::SimulatedInput input{sim::SimulatedTapMode::x11};
    ScrollEngine engine{executor, input};
    std::unique_ptr<ActiveTap> tap;
    std::vector<InterestAnswer> answers;
};

TEST_F(ScrollEngineOnX11, NotchesAreReversedAndScaledByPostingThemAgainWithoutAGlide) {
    engine.updateConfig(config(true, true, 2));  // smoothing asked for, but there is no glide here
    start();
    EXPECT_FALSE(engine.isRunning());
    ASSERT_TRUE(answers.at(0).granted);
    input.scrollWheel(1, 1);
    executor.advance(1s);
    input.settle();
    auto system = input.systemEvents();
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0].lineDeltaY, -2);
    EXPECT_EQ(system[0].lineDeltaX, -1);
    EXPECT_TRUE(system[0].hasTag(EventTags::smoothScroll));
    EXPECT_EQ(input.refusedSwallowCount() + input.refusedChangeCount(), 0u);
}

TEST_F(ScrollEngineOnX11, WithoutTheWheelNotchesGoOnAsTheyCame) {
    input.holdForOtherProgram(InterestItem::scrollWheel());
    engine.updateConfig(config(true, false));
    start();
    EXPECT_FALSE(answers.at(0).granted);
    input.scrollWheel(1);
    auto system = input.systemEvents();
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0].lineDeltaY, 1);
    EXPECT_EQ(input.refusedSwallowCount() + input.refusedChangeCount(), 0u);
}

TEST_F(ScrollEngineOnX11, ANotchThatRoundsBackToItselfGoesOnAsItCame) {
    engine.updateConfig(config(false, false, 1.2));
    start();
    input.scrollWheel(1);
    ASSERT_EQ(input.systemEvents().size(), 1u);
    EXPECT_FALSE(input.systemEvents()[0].hasTag(EventTags::smoothScroll));
    EXPECT_TRUE(input.postedEvents().empty());
}

TEST_F(ScrollEngineOnX11, NothingToAdjustAsksForNothing) {
    engine.updateConfig(config(false, false));
    EXPECT_TRUE(engine.interest().empty());
    start();
    input.scrollWheel(1);
    ASSERT_EQ(input.systemEvents().size(), 1u);
    EXPECT_TRUE(input.postedEvents().empty());
}

}  // namespace
}  // namespace cvn
