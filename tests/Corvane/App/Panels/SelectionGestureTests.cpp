#include <gtest/gtest.h>

#include "Corvane/App/Panels/BarPlacement.hpp"
#include "Corvane/App/Panels/SelectionBarFixture.hpp"
#include "Corvane/App/Panels/SelectionGestureClassifier.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

TEST(SelectionGesture, DragsAndDoubleClicksEndASelectionSingleClicksDoNot) {
    struct Case {
        const char* name;
        bool twoClicks;
        Duration secondPressAt;
        Point release;
        Duration releaseAt;
        bool ends;
    };
    const Case cases[] = {
        {"a single click", false, 0ms, {100, 100}, 100ms, false},
        {"a drag of 11.9", false, 0ms, {111.9, 100}, 300ms, false},
        {"a drag of 12", false, 0ms, {112, 100}, 300ms, true},
        {"a diagonal drag of 12",
         false,
         0ms,
         {100 + 12 / 1.4142135623730951 + 1e-9, 100 + 12 / 1.4142135623730951 + 1e-9},
         300ms,
         true},
        {"a double click 0.41 s and 9 apart", true, 200ms, {109, 100}, 410ms, true},
        {"a double click 0.42 s", true, 200ms, {100, 100}, 420ms, false},
        {"two clicks 10 apart", true, 200ms, {110, 100}, 300ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionGestureClassifier classifier;
        classifier.press({100, 100}, 1s);
        if (c.twoClicks) classifier.press(c.release, 1s + c.secondPressAt);
        EXPECT_EQ(classifier.endsSelection(c.release, 1s + c.releaseAt), c.ends);
    }
    EXPECT_FALSE(SelectionGestureClassifier().endsSelection({0, 0}, 1s)) << "a release without a press";
}

struct SelectionGestureTest : test::SelectionBarTest {};

TEST_F(SelectionGestureTest, TheLookupFollows70msAfterAQualifyingReleaseAndNotBefore) {
    select("hello world");
    drag({100, 500}, {111.9, 500});
    EXPECT_FALSE(bar->isLookupPending());
    executor.advance(1s);
    EXPECT_FALSE(bar->panel().isVisible()) << "a drag of 11.9";

    drag({100, 500}, {112, 500});
    EXPECT_TRUE(bar->isLookupPending());
    executor.advance(SelectionActionBar::kLookupDelay - 1ms);
    EXPECT_FALSE(bar->panel().isVisible());
    executor.advance(1ms);
    EXPECT_TRUE(bar->panel().isVisible());
    EXPECT_EQ(bar->text(), "hello world");
}

TEST_F(SelectionGestureTest, ADoubleClickShowsTheBarWithinTheWindowOnly) {
    select("word");
    bar->handleMouseDown({300, 300});
    bar->handleMouseUp({300, 300});
    executor.advance(200ms);
    bar->handleMouseDown({309, 300});
    executor.advance(210ms);
    bar->handleMouseUp({309, 300});
    executor.advance(SelectionActionBar::kLookupDelay);
    EXPECT_TRUE(bar->panel().isVisible()) << "0.41 s";
    bar->hide();

    executor.advance(1s);
    bar->handleMouseDown({300, 300});
    bar->handleMouseUp({300, 300});
    executor.advance(200ms);
    bar->handleMouseDown({300, 300});
    executor.advance(220ms);
    bar->handleMouseUp({300, 300});
    executor.advance(SelectionActionBar::kLookupDelay);
    EXPECT_FALSE(bar->panel().isVisible()) << "0.42 s";
}

TEST_F(SelectionGestureTest, APressWithinTheBarGrownBy4IsItsOwnAPressFurtherOutHidesIt) {
    showBar("hello world");
    ASSERT_TRUE(bar->panel().isVisible());
    const Rect frame = barFrame();
    const std::optional<Point> last = bar->gestures().lastPress();
    const std::optional<Point> previous = bar->gestures().previousPress();
    for (Point own : {Point{frame.minX() - 4, frame.minY()}, Point{frame.maxX() + 4, frame.maxY() + 4},
                      Point{frame.minX() + 5, frame.minY() + 5}}) {
        bar->handleMouseDown(own);
        bar->handleMouseUp(own);
        EXPECT_TRUE(bar->panel().isVisible());
        EXPECT_EQ(bar->gestures().lastPress(), last);
        EXPECT_EQ(bar->gestures().previousPress(), previous);
    }
    const Point outside{frame.minX() - 5, frame.minY()};
    bar->handleMouseDown(outside);
    EXPECT_FALSE(bar->panel().isVisible());
    EXPECT_EQ(bar->gestures().lastPress(), std::optional<Point>(outside));
}

TEST_F(SelectionGestureTest, NothingShowsForUnsuitableTextOrWithTheBarOrEngineOff) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(CVNConfiguration&)> edit;
        bool shows;
    };
    const Case cases[] = {
        {"one character", "a", {}, false},
        {"two characters", "ab", {}, true},
        {"2001 characters", std::string(2001, 'x'), {}, false},
        {"2000 characters", std::string(2000, 'x'), {}, true},
        {"the bar off", "hello", [](CVNConfiguration& c) { c.textSelectionBarConfig.isEnabled = false; }, false},
        {"the engine off", "hello", [](CVNConfiguration& c) { c.preferences.isEngineEnabled = false; }, false},
        {"no actions", "hello", [](CVNConfiguration& c) { c.textSelectionBarConfig.enabledActions.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CVNConfiguration saved = store->configuration();
        if (c.edit) edit(c.edit);
        showBar(c.text);
        EXPECT_EQ(bar->panel().isVisible(), c.shows);
        bar->hide();
        edit([&](CVNConfiguration& configuration) { configuration = saved; });
        executor.advance(1s);
    }
}

TEST_F(SelectionGestureTest, OnAItOpens24AboveThePointerOr20BelowItAnd10InFromTheSides) {
    struct Case {
        const char* name;
        Point release;
        std::function<void(const Rect&)> check;
    };
    const Case cases[] = {
        {"room above", {700, 500}, [](const Rect& f) { EXPECT_DOUBLE_EQ(f.maxY(), 476); }},
        {"near the top", {700, 20}, [](const Rect& f) { EXPECT_DOUBLE_EQ(f.minY(), 40); }},
        {"near the left", {5, 500}, [](const Rect& f) { EXPECT_DOUBLE_EQ(f.minX(), 10); }},
        {"near the right", {1435, 500}, [](const Rect& f) { EXPECT_DOUBLE_EQ(f.maxX(), 1430); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showBar("hello world", c.release);
        ASSERT_TRUE(bar->panel().isVisible());
        c.check(barFrame());
        EXPECT_NEAR(barFrame().minX() + barFrame().width() / 2,
                    std::clamp(c.release.x, 10 + barFrame().width() / 2, 1430 - barFrame().width() / 2), 1e-9);
        bar->hide();
        executor.advance(1s);
    }
}

TEST(SelectionGesture, TheBarIsAtLeast180By36AndNoWiderThanItsScreen) {
    const Rect usable{{0, 0}, {1440, 875}};
    EXPECT_EQ(BarPlacement::size({100, 20}, usable), (Size{180, 36}));
    EXPECT_EQ(BarPlacement::size({400, 40}, usable), (Size{408, 44}));
    EXPECT_EQ(BarPlacement::size({3000, 40}, usable).width, 1440);
    // Without room above, the bar's bottom stays 10 above the usable frame's.
    const Rect low = BarPlacement::frame({700, 30}, {300, 40}, {{0, 0}, {1440, 60}});
    EXPECT_DOUBLE_EQ(low.minY(), 10);
}

TEST_F(SelectionGestureTest, ItHidesAt7sOrAt12sWhenShownAgainAt5s) {
    const Duration start = executor.clock().now(ClockKind::continuous);
    auto at = [&](double seconds) {
        executor.advance(start + secondsDuration(seconds) - executor.clock().now(ClockKind::continuous));
    };
    showBar("hello world");
    at(7 - 0.001);
    EXPECT_TRUE(bar->panel().isVisible());
    at(7.07);
    EXPECT_FALSE(bar->panel().isVisible());

    const Duration second = executor.clock().now(ClockKind::continuous);
    auto after = [&](double seconds) {
        executor.advance(second + secondsDuration(seconds) - executor.clock().now(ClockKind::continuous));
    };
    showBar("hello world");  // visible from 0.07
    after(5);
    showBar("hello again", {800, 500});  // again from 5.07
    after(12.07 - 0.001);
    EXPECT_TRUE(bar->panel().isVisible());
    EXPECT_EQ(bar->text(), "hello again");
    after(12.07);
    EXPECT_FALSE(bar->panel().isVisible());
}

}  // namespace
}  // namespace cvn
