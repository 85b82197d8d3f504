// What the visualiser's canvas draws of a finger: where, how large, the motion line and its label; and the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Corvane/App/Authoring/ContactGlyph.hpp"

namespace cvn {
namespace {

constexpr Size kCanvas{600, 155};

TEST(ContactGlyph, CentreAndRadiusOfAContactOnTheCanvas) {
    const auto glyph = ContactGlyph::of({7, 0.5, 0.25, 0, 0, 1}, kCanvas);
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->centre, (Point{300, 116.25}));
    EXPECT_DOUBLE_EQ(glyph->radius, 18);
    EXPECT_DOUBLE_EQ(glyph->haloRadius, 18 * 1.4);
    EXPECT_EQ(glyph->label, "#7");
    EXPECT_FALSE(glyph->motionEnd);

    // The surface's corners land on the canvas's opposite corners of the vertical axis.
    EXPECT_EQ(ContactGlyph::of({1, 0, 0, 0, 0, 0}, kCanvas)->centre, (Point{0, 155}));
    EXPECT_EQ(ContactGlyph::of({1, 1, 1, 0, 0, 0}, kCanvas)->centre, (Point{600, 0}));
    EXPECT_FALSE(ContactGlyph::of({1, std::nan(""), 0.5, 0, 0, 1}, kCanvas));
    EXPECT_FALSE(ContactGlyph::of({1, 0.5, std::numeric_limits<double>::infinity(), 0, 0, 1}, kCanvas));
}

TEST(ContactGlyph, RadiusGrowsWithSizeWithin14And28) {
    const std::pair<double, double> cases[] = {{0, 14}, {1, 18}, {3.5, 28}, {10, 28}, {-2, 14}, {std::nan(""), 14},
                                               {std::numeric_limits<double>::infinity(), 28}};
    for (auto [size, radius] : cases) {
        SCOPED_TRACE(size);
        EXPECT_DOUBLE_EQ(ContactGlyph::radiusFor(size), radius);
    }
}

TEST(ContactGlyph, MotionLineOnlyBeyondTheThresholdEitherWay) {
    struct Case {
        double vx, vy;
        std::optional<Point> end;  // from the centre (300, 77.5)
    };
    const Case cases[] = {
        {0.05, 0.05, std::nullopt},
        {-0.05, 0.0, std::nullopt},
        {0.06, 0, Point{300 + 0.06 * 18, 77.5}},
        {0, -0.06, Point{300, 77.5 + 0.06 * 18}},
        {std::nan(""), 0.01, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vx);
        const auto glyph = ContactGlyph::of({1, 0.5, 0.5, c.vx, c.vy, 0}, kCanvas);
        ASSERT_TRUE(glyph);
        ASSERT_EQ(glyph->motionEnd.has_value(), c.end.has_value());
        if (c.end) {
            EXPECT_DOUBLE_EQ(glyph->motionEnd->x, c.end->x);
            EXPECT_DOUBLE_EQ(glyph->motionEnd->y, c.end->y);
        }
    }
}

TEST(ContactGlyph, SixGridLinesAtTheQuarters) {
    const auto lines = ContactGlyph::gridLines({400, 100});
    const std::vector<std::pair<Point, Point>> expected = {
        {{0, 25}, {400, 25}}, {{100, 0}, {100, 100}}, {{0, 50}, {400, 50}},
        {{200, 0}, {200, 100}}, {{0, 75}, {400, 75}}, {{300, 0}, {300, 100}},
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace cvn
