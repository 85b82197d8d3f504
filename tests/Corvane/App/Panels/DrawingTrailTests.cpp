// The drawing trail: which points it keeps, where its panel goes and where a point is drawn in it, every point
// back at the end, a thinned copy to draw, and one repaint per frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Corvane/App/Panels/DrawingTrail.hpp"
#include "PanelTestSupport.hpp"

namespace cvn {
namespace {

using test::expectRect;
using test::PanelTime;

using Trail = cvn::DrawingTrail;

// Named as the suite is; the controller is Trail here.
struct DrawingTrail : ::testing::Test {
    PanelTime time;
    test::FakeScreens screens = test::twoScreens();
    Trail trail{time.executor, screens};
};

TEST_F(DrawingTrail, KeepsPointsAtLeastThreeApart) {
    struct Case {
        Point next;
        bool kept;
    };
    const std::vector<Case> cases = {
        {{102.9, 100}, false}, {{103, 100}, true},    {{100, 102.9}, false},
        {{100, 103}, true},    {{97, 100}, true},     {{97.1, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.next.x << ", " << c.next.y);
        trail.beginStroke({100, 100});
        trail.appendPoint(c.next);
        EXPECT_EQ(trail.points().size(), c.kept ? 2u : 1u);
    }
}

TEST_F(DrawingTrail, ABeganStrokeCoversItsScreenAndPlacesPointsOnIt) {
    trail.beginStroke({1500, 100});
    EXPECT_TRUE(trail.panel().isVisible());
    EXPECT_EQ(trail.panel().level(), PanelLevel::screenSaver);
    expectRect(trail.activeScreenFrame(), test::screenB().frame);
    expectRect(trail.panel().frame(), {{1440, 0}, {1920, 1080}});
    trail.appendPoint({1600, 400});
    // Wandering onto A: still placed against B, off the panel's left.
    trail.appendPoint({1000, 400});
    const std::vector<Point> drawn = trail.drawnPoints();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], (Point{60, 100}));
    EXPECT_EQ(drawn[1], (Point{160, 400}));
    EXPECT_EQ(drawn[2], (Point{-440, 400}));

    // A new stroke on A moves the panel there; without screens the 1440 × 900 stand-in.
    trail.beginStroke({100, 100});
    expectRect(trail.panel().frame(), {{0, 0}, {1440, 900}});
    EXPECT_EQ(trail.points().size(), 1u) << "a begin while drawing starts over";
    test::FakeScreens none;
    Trail alone(time.executor, none);
    alone.beginStroke({5, 5});
    expectRect(alone.activeScreenFrame(), {{0, 0}, {1440, 900}});
}

TEST_F(DrawingTrail, EndStrokeHandsBackEveryPointAndHidesAtOnce) {
    trail.beginStroke({1500, 100});
    for (int i = 1; i < 10000; ++i) trail.appendPoint({1500 + 3.0 * (i % 500), 100 + 3.0 * (i / 500)});
    ASSERT_EQ(trail.points().size(), 10000u);
    const std::vector<Point> drawn = trail.drawnPoints();
    EXPECT_EQ(drawn.size(), Trail::kMaximumDrawnPoints);
    EXPECT_EQ(drawn.front(), (Point{60, 100})) << "the first point is drawn";
    EXPECT_EQ(drawn.back(), (Point{60 + 3.0 * 499, 100 + 3.0 * 19})) << "and so is the last";

    const std::vector<Point> points = trail.endStroke();
    EXPECT_EQ(points.size(), 10000u);
    EXPECT_EQ(points.front(), (Point{1500, 100}));
    EXPECT_EQ(points.back(), (Point{1500 + 3.0 * 499, 100 + 3.0 * 19}));
    EXPECT_FALSE(trail.panel().isVisible()) << "at once, no fade";
    EXPECT_TRUE(trail.points().empty());
}

TEST_F(DrawingTrail, AClickWithoutMovementShowsThePanelAndDrawsNothing) {
    trail.beginStroke({200, 200});
    EXPECT_TRUE(trail.panel().isVisible());
    EXPECT_EQ(trail.drawnPoints().size(), 1u);
    EXPECT_EQ(trail.endStroke().size(), 1u);
    EXPECT_FALSE(trail.panel().isVisible());
}

TEST_F(DrawingTrail, RedrawsOncePerFrame) {
    test::ChangeCounter changes(trail.panel());
    trail.beginStroke({1500, 100});
    EXPECT_EQ(changes.count(PanelChange::content), 1) << "the first point at once";
    for (int i = 1; i <= 100; ++i) trail.appendPoint({1500 + 3.0 * i, 100});
    EXPECT_EQ(changes.count(PanelChange::content), 1);
    time.executor.advance(FloatingPanelModel::kFrameInterval);
    EXPECT_EQ(changes.count(PanelChange::content), 2) << "a hundred points, one repaint";
    trail.appendPoint({2000, 100});
    time.executor.advance(FloatingPanelModel::kFrameInterval / 2);
    trail.appendPoint({2010, 100});
    time.executor.advance(FloatingPanelModel::kFrameInterval / 2);
    EXPECT_EQ(changes.count(PanelChange::content), 3);
    time.executor.advance(FloatingPanelModel::kFrameInterval * 10);
    EXPECT_EQ(changes.count(PanelChange::content), 3) << "nothing new, nothing drawn";
}

TEST_F(DrawingTrail, ThinningSpreadsIndicesEvenlyKeepingTheEnds) {
    struct Case {
        std::size_t count, limit;
        std::vector<std::size_t> indices;
    };
    const std::vector<Case> cases = {
        {0, 4096, {}}, {1, 4096, {0}}, {3, 4096, {0, 1, 2}}, {5, 3, {0, 2, 4}}, {10, 4, {0, 3, 6, 9}},
        {7, 1, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(thinnedIndices(c.count, c.limit), c.indices);
    const std::vector<std::size_t> many = thinnedIndices(10000, 4096);
    ASSERT_EQ(many.size(), 4096u);
    EXPECT_EQ(many.front(), 0u);
    EXPECT_EQ(many.back(), 9999u);
    for (std::size_t i = 1; i < many.size(); ++i) ASSERT_GT(many[i], many[i - 1]);
}

}  // namespace
}  // namespace cvn
