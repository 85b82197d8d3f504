#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Input/EdgeSliderEngine.hpp"
#include "InputTestSupport.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"

namespace cvn {
namespace {

using test::trackpadEvent;
using test::wheelEvent;

// Two displays side by side, the second one taller.
const std::vector<ScreenEdgeBounds> kScreens = {ScreenEdgeBounds::fromRect({{0, 0}, {1920, 1080}}),
                                                ScreenEdgeBounds::fromRect({{1920, 0}, {1920, 1200}})};

EdgeSlidersConfig edges(bool left, bool right, double width = 6) {
    return EdgeSlidersConfig{left, right, width};
}

struct HitCase {
    const char* name;
    Point point;
    EdgeSlidersConfig config;
    std::optional<EdgeSide> expected;
};

class EdgeHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(EdgeHitTest, FindsTheEdgeOfTheFirstDisplayHoldingThePoint) {
    const HitCase& c = GetParam();
    EXPECT_EQ(EdgeSliderMath::hitTestEdge(c.point, kScreens, c.config), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Points, EdgeHitTest,
    ::testing::Values(
        HitCase{"LeftEdgeWithinTheWidth", {6, 500}, edges(true, true), EdgeSide::left},
        HitCase{"JustPastTheWidth", {7, 500}, edges(true, true), std::nullopt},
        HitCase{"TwoPixelsBeyondTheBorderStillCounts", {-2, 500}, edges(true, true), EdgeSide::left},
        HitCase{"ThreePixelsBeyondDoesNot", {-3, 500}, edges(true, true), std::nullopt},
        HitCase{"BelowTheDisplayWithinTheTolerance", {3, 1082}, edges(true, true), EdgeSide::left},
        HitCase{"ZeroWidthIsStillTwoPixels", {2, 500}, edges(true, true, 0), EdgeSide::left},
        HitCase{"ZeroWidthThirdPixel", {3, 500}, edges(true, true, 0), std::nullopt},
        HitCase{"RightEdge", {3840, 500}, edges(true, true), EdgeSide::right},
        HitCase{"RightEdgeOff", {3840, 500}, edges(true, false), std::nullopt},
        HitCase{"BothOff", {0, 500}, edges(false, false), std::nullopt},
        // Where the displays meet the first one in the list answers: its right edge, not the second one's left.
        HitCase{"SharedBorderBelongsToTheFirstDisplay", {1920, 500}, edges(true, true), EdgeSide::right},
        HitCase{"SharedBorderWithTheFirstDisplaysRightEdgeOff", {1921, 500}, edges(true, false), std::nullopt},
        HitCase{"OnlyTheTallerDisplayReachesThere", {1921, 1150}, edges(true, false), EdgeSide::left},
        HitCase{"Middle", {960, 500}, edges(true, true), std::nullopt},
        HitCase{"OffEveryDisplay", {-100, -100}, edges(true, true), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class EdgeSliderEngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine.update(EdgeSlidersConfig{}, kScreens); }

    std::optional<EdgeScrollOutcome> scroll(InputEvent event) { return engine.handleScrollEvent(event); }
    static EdgeScrollOutcome step(EdgeSide side, bool increase) { return {side, increase, true}; }
    static EdgeScrollOutcome noStep(EdgeSide side, bool increase) { return {side, increase, false}; }

    const Point left{1, 500};
    const Point right{3839, 500};
    EdgeSliderEngine engine;
};

TEST_F(EdgeSliderEngineTest, EachSteppedNotchIsSixteenUnitsAndMakesOneStep) {
    // 16 steps and leaves 2, then 4, 6, 8, 10.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(scroll(wheelEvent(1, 0, left)), step(EdgeSide::left, true)) << i;
    EXPECT_EQ(scroll(wheelEvent(-1, 0, left)), noStep(EdgeSide::left, false));  // -6
    EXPECT_EQ(scroll(wheelEvent(-1, 0, left)), step(EdgeSide::left, false));    // -22
}

TEST_F(EdgeSliderEngineTest, ABigNotchMakesOneStepAndKeepsTheRemainder) {
    EXPECT_EQ(scroll(wheelEvent(3, 0, left)), step(EdgeSide::left, true));  // 48 leaves 6
    EXPECT_EQ(scroll(wheelEvent(0, 0, left)), noStep(EdgeSide::left, true));
    // 6 + 7 = 13 does not step; 13 + 7 = 20 does, leaving 6 again.
    EXPECT_EQ(scroll(trackpadEvent(-7, 0, left)), noStep(EdgeSide::left, true));
    EXPECT_EQ(scroll(trackpadEvent(-7, 0, left)), step(EdgeSide::left, true));
    EXPECT_EQ(scroll(trackpadEvent(-7, 0, left)), noStep(EdgeSide::left, true));
}

TEST_F(EdgeSliderEngineTest, TrackpadPointsCountWithTheOppositeSignAStepEveryFourteen) {
    std::vector<bool> steps;
    for (int i = 0; i < 8; ++i) steps.push_back(scroll(trackpadEvent(7, 0, right))->shouldFireStep);
    EXPECT_EQ(steps, (std::vector<bool>{false, true, false, true, false, true, false, true}));
    EXPECT_EQ(scroll(trackpadEvent(14, 0, right)), step(EdgeSide::right, false));
}

TEST_F(EdgeSliderEngineTest, AReversalFirstCancelsWhatWasAccumulated) {
    EXPECT_EQ(scroll(trackpadEvent(-10, 0, left)), noStep(EdgeSide::left, true));  // +10
    EXPECT_EQ(scroll(wheelEvent(-1, 0, left)), noStep(EdgeSide::left, false));     // -6
    EXPECT_EQ(scroll(wheelEvent(-1, 0, left)), step(EdgeSide::left, false));       // -22 steps, leaves -8
    EXPECT_EQ(scroll(trackpadEvent(-7, 0, left)), noStep(EdgeSide::left, true));   // -1
}

TEST_F(EdgeSliderEngineTest, AZeroAmountIsClaimedWithoutAStep) {
    EXPECT_EQ(scroll(wheelEvent(0, 3, left)), noStep(EdgeSide::left, true));
    EXPECT_EQ(scroll(trackpadEvent(0.005, 0, left)), noStep(EdgeSide::left, true));
}

TEST_F(EdgeSliderEngineTest, LeavingTheEdgeOrChangingSidesStartsFromZero) {
    scroll(trackpadEvent(-10, 0, left));
    EXPECT_EQ(scroll(trackpadEvent(-10, 0, {960, 500})), std::nullopt);
    EXPECT_EQ(scroll(trackpadEvent(-10, 0, left)), noStep(EdgeSide::left, true));
    EXPECT_EQ(scroll(trackpadEvent(-10, 0, right)), noStep(EdgeSide::right, true));
    EXPECT_EQ(scroll(trackpadEvent(-10, 0, right)), step(EdgeSide::right, true));
}

TEST_F(EdgeSliderEngineTest, UpdatesKeepWhatWasAccumulatedAndBothEdgesOffClaimNothing) {
    scroll(trackpadEvent(-10, 0, left));
    engine.update(edges(true, true, 20), kScreens);
    EXPECT_EQ(scroll(trackpadEvent(-10, 0, {15, 500})), step(EdgeSide::left, true));

    engine.update(edges(false, false), kScreens);
    EXPECT_EQ(scroll(wheelEvent(5, 0, left)), std::nullopt);
    EXPECT_TRUE(engine.interest().empty());
    engine.update(edges(false, true), {});
    EXPECT_EQ(scroll(wheelEvent(5, 0, right)), std::nullopt);  // no displays known
    EXPECT_EQ(engine.interest(), std::vector<InterestItem>{InterestItem::scrollWheel()});
}

// The engine alone does not know whose scrolling it sees: the router keeps the scroll engine's own notches and glide
// steps from it (see the tap manager's tests), so here they count like any other.
TEST_F(EdgeSliderEngineTest, TheScrollEnginesOwnEventsCountLikeAnyOther) {
    InputEvent glide = trackpadEvent(-9, 0, left);
    glide.scrollPhase = ScrollPhase::none;
    glide.sourceUserData = EventTags::smoothScroll;
    scroll(glide);
    EXPECT_EQ(scroll(glide), step(EdgeSide::left, true));
}

// On a shared X11 desktop a stepped wheel at the edge is held back once the wheel is taken; continuous scrolling
// cannot be, so it makes its steps and also scrolls the window under the pointer.
TEST(EdgeSlidersOnX11, SteppedWheelsAreHeldBackAndContinuousScrollingGoesOnToo) {
    sim::SimulatedInput input{sim::SimulatedTapMode::x11};
    EdgeSliderEngine engine;
    engine.update(EdgeSlidersConfig{}, kScreens);
    std::vector<EdgeScrollOutcome> steps;
    auto created = input.createTap(eventMask({InputEventType::scrollWheel}), [&](InputEvent& e) {
        auto outcome = engine.handleScrollEvent(e);
        if (!outcome) return TapVerdict::pass;
        if (outcome->shouldFireStep) steps.push_back(*outcome);
        return TapVerdict::swallow;
    });
    ASSERT_TRUE(created.ok());
    auto tap = std::move(*created);
    ASSERT_TRUE(tap->setInterest(engine.interest())[0].granted);
    input.moveMouse({2, 300});
    input.scrollWheel(1);
    input.scrollContinuous(-20);
    EXPECT_EQ(steps.size(), 2u);
    auto system = input.systemEvents();
    ASSERT_EQ(system.size(), 2u);  // the move, and the continuous scroll
    EXPECT_TRUE(system[1].isContinuous);
    EXPECT_EQ(input.refusedSwallowCount(), 1u);
}

}  // namespace
}  // namespace cvn
