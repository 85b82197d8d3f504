#include "Corvane/App/Panels/RadialGeometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace cvn {
namespace {

using RadialGeometry::Hit;
using RadialGeometry::HitKind;
using RadialGeometry::kPi;

// A point of the square at a distance from the middle, at an angle (clockwise from the right, y down).
Point at(double radius, double angle) {
    const Point c = RadialGeometry::centre();
    return {c.x + std::cos(angle) * radius, c.y + std::sin(angle) * radius};
}

constexpr Hit kNothing{HitKind::none, 0};
constexpr Hit kCentre{HitKind::centreButton, 0};
Hit sector(std::size_t i) { return {HitKind::sector, i}; }

TEST(RadialGeometry, FourSectorsRunClockwiseFromStraightUpWithTheButtonAndTheRingBetween) {
    struct Case {
        const char* name;
        Point point;
        std::optional<std::size_t> hovered;
        Hit expected;
    };
    const Case cases[] = {
        {"100 up", {170, 70}, std::nullopt, sector(0)},
        {"100 right", {270, 170}, std::nullopt, sector(1)},
        {"100 down", {170, 270}, std::nullopt, sector(2)},
        {"100 left", {70, 170}, std::nullopt, sector(3)},
        {"30 down: the centre button", {170, 200}, std::nullopt, kCentre},
        {"44: the button's edge", {170, 214}, std::nullopt, kCentre},
        {"45 down: the ring between button and wedges", {170, 215}, std::nullopt, kNothing},
        {"50: the wedges' inner edge", {170, 220}, std::nullopt, sector(2)},
        {"148 up", {170, 22}, std::nullopt, sector(0)},
        {"150 up, nothing hovered", {170, 20}, std::nullopt, kNothing},
        {"150 up, sector 0 hovered reaches 154", {170, 20}, 0, sector(0)},
        {"150 up, another sector hovered", {170, 20}, 1, kNothing},
        {"155 up, sector 0 hovered", {170, 15}, 0, kNothing},
        {"the square's corner", {2, 2}, std::nullopt, kNothing},
        // The gap of 0.05 between sector 0 and 1 is centred on −π/4.
        {"in the gap", at(100, -kPi / 4), std::nullopt, kNothing},
        {"just past the gap", at(100, -kPi / 4 + 0.03), std::nullopt, sector(1)},
        {"just before the gap", at(100, -kPi / 4 - 0.03), std::nullopt, sector(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RadialGeometry::hitTest(c.point, 4, c.hovered), c.expected);
    }
}

TEST(RadialGeometry, OneSectorLeavesItsGapStraightDownAndItsLabelStraightUp) {
    const RadialGeometry::Wedge only = RadialGeometry::wedge(0, 1, false);
    EXPECT_TRUE(only.drawn);
    // From just past straight down, all the way round, to just before it.
    EXPECT_NEAR(only.startAngle, -3 * kPi / 2 + 0.025, 1e-12);
    EXPECT_NEAR(only.endAngle, kPi / 2 - 0.025, 1e-12);
    EXPECT_EQ(RadialGeometry::hitTest(at(100, kPi / 2), 1, std::nullopt), kNothing) << "straight down: the gap";
    EXPECT_EQ(RadialGeometry::hitTest(at(100, kPi / 2 + 0.03), 1, std::nullopt), sector(0)) << "past the start";
    EXPECT_EQ(RadialGeometry::hitTest(at(100, kPi / 2 - 0.03), 1, std::nullopt), sector(0)) << "before the end";
    EXPECT_EQ(RadialGeometry::hitTest(at(100, -kPi / 2), 1, std::nullopt), sector(0));
    const Point label = RadialGeometry::labelCentre(0, 1);
    EXPECT_NEAR(label.x, 170, 1e-9);
    EXPECT_NEAR(label.y, 170 - 100.88, 1e-9);
}

TEST(RadialGeometry, TheWedgeNumbersAreTheOnesTheMenuDraws) {
    EXPECT_EQ(RadialGeometry::frameAt({700, 400}), (Rect{{530, 230}, {340, 340}}));
    const RadialGeometry::Wedge plain = RadialGeometry::wedge(2, 4, false);
    EXPECT_DOUBLE_EQ(plain.innerRadius, 50);
    EXPECT_DOUBLE_EQ(plain.outerRadius, 148);
    EXPECT_DOUBLE_EQ(RadialGeometry::wedge(2, 4, true).outerRadius, 154);
    EXPECT_DOUBLE_EQ(RadialGeometry::kCentreButtonRadius, 44);
    EXPECT_DOUBLE_EQ(RadialGeometry::kLabelRadius, 100.88);
    // Sector 2 of 4 centred straight down: from π/4 to 3π/4 less the half gaps.
    EXPECT_NEAR(plain.startAngle, kPi / 4 + 0.025, 1e-12);
    EXPECT_NEAR(plain.endAngle, 3 * kPi / 4 - 0.025, 1e-12);
    // Clockwise on screen is counter-clockwise negative for the toolkit.
    EXPECT_DOUBLE_EQ(RadialGeometry::toolkitDegrees(kPi / 2), -90);
    EXPECT_DOUBLE_EQ(RadialGeometry::toolkitDegrees(-kPi), 180);
}

TEST(RadialGeometry, SoManySectorsThatTheGapSwallowsThemLeavesThemUndrawnAndUnhittable) {
    // 2π / 125 ≈ 0.0503 still leaves a sliver; 2π / 126 ≈ 0.0499 does not.
    EXPECT_TRUE(RadialGeometry::wedge(0, 125, false).drawn);
    for (std::size_t count : {126u, 200u}) {
        SCOPED_TRACE(count);
        for (std::size_t i = 0; i < count; ++i) {
            const RadialGeometry::Wedge w = RadialGeometry::wedge(i, count, false);
            EXPECT_FALSE(w.drawn);
            EXPECT_EQ(RadialGeometry::hitTest(at(100, RadialGeometry::labelAngle(i, count)), count, i), kNothing);
        }
    }
    EXPECT_EQ(RadialGeometry::hitTest(RadialGeometry::centre(), 126, std::nullopt), kCentre);
    EXPECT_EQ(RadialGeometry::hitTest(at(100, 0), 0, std::nullopt), kNothing) << "no sectors";
}

TEST(RadialGeometry, ALeaveClearsTheHoverOnlyWhileItStillNamesThatSector) {
    HoverState hover;
    EXPECT_TRUE(hover.enter(2));
    EXPECT_FALSE(hover.enter(2));
    // Onto wedge 3, with the leave of 2 reported late.
    EXPECT_TRUE(hover.enter(3));
    EXPECT_FALSE(hover.leave(2));
    EXPECT_EQ(hover.hovered(), 3u);
    EXPECT_TRUE(hover.leave(3));
    EXPECT_EQ(hover.hovered(), std::nullopt);
    EXPECT_FALSE(hover.clear());
}

}  // namespace
}  // namespace cvn
