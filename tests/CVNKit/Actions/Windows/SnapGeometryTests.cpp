#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/SnapGeometry.hpp"
#include "CVNKit/Models/CustomSnapZonePreset.hpp"
#include "WindowsTestSupport.hpp"

namespace cvn {
namespace {

using test::rect;
using test::rectNear;
namespace SCC = ScreenCoordinateConverter;

const ScreenDescriptor kLaptop{"laptop", rect(0, 0, 1440, 900), rect(0, 0, 1440, 875), true};

CustomSnapZone zone(std::string name, double x, double y, double w, double h,
                    std::optional<std::string> displayUUID = std::nullopt) {
    return {Uuid::random(), std::move(name), std::move(displayUUID), x, y, w, h};
}

std::optional<SnapLayout> layoutAt(Point appKitPoint, const std::vector<ScreenDescriptor>& screens,
                                   const WindowSnapConfig& config = {}) {
    auto target = SnapGeometry::detectSnapTarget(appKitPoint, screens, config, {}, false);
    if (!target) return std::nullopt;
    auto* layout = target->as<SnapPreviewTarget::Layout>();
    EXPECT_NE(layout, nullptr);
    return layout ? std::optional(layout->layout) : std::nullopt;
}

TEST(SnapGeometry, EveryLayoutHasItsRectangleOnThePaddedUsableFrame) {
    // Padding 8 and gap 8: the padded area is (8, 8, 1424, 859).
    const double third = 1408.0 / 3;
    struct Case {
        SnapLayout layout;
        std::optional<Rect> expected;
    } cases[] = {
        {SnapLayout::leftHalf, rect(8, 8, 708, 859)},
        {SnapLayout::rightHalf, rect(724, 8, 708, 859)},
        {SnapLayout::topHalf, rect(8, 441.5, 1424, 425.5)},
        {SnapLayout::bottomHalf, rect(8, 8, 1424, 425.5)},
        {SnapLayout::topLeftQuarter, rect(8, 441.5, 708, 425.5)},
        {SnapLayout::topRightQuarter, rect(724, 441.5, 708, 425.5)},
        {SnapLayout::bottomLeftQuarter, rect(8, 8, 708, 425.5)},
        {SnapLayout::bottomRightQuarter, rect(724, 8, 708, 425.5)},
        {SnapLayout::leftThird, rect(8, 8, third, 859)},
        {SnapLayout::centerThird, rect(16 + third, 8, third, 859)},
        {SnapLayout::rightThird, rect(24 + 2 * third, 8, third, 859)},
        {SnapLayout::leftTwoThirds, rect(8, 8, 2 * third + 8, 859)},
        {SnapLayout::rightTwoThirds, rect(16 + third, 8, 2 * third + 8, 859)},
        {SnapLayout::center70, rect(221.6, 93.9, 996.8, 687.2)},
        {SnapLayout::maximize, rect(0, 0, 1440, 875)},
        {SnapLayout::almostMaximize, rect(8, 8, 1424, 859)},
        // One display: nowhere to move to.
        {SnapLayout::nextDisplay, std::nullopt},
        {SnapLayout::previousDisplay, std::nullopt},
        // Restoring is not geometry.
        {SnapLayout::restorePrevious, std::nullopt},
    };
    ASSERT_EQ(std::size(cases), RawValues<SnapLayout>::table.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.layout)));
        auto actual = SnapGeometry::targetAppKitRect(c.layout, kLaptop, {}, rect(100, 100, 500, 400), {kLaptop});
        if (!c.expected) {
            EXPECT_EQ(actual, std::nullopt);
            continue;
        }
        EXPECT_TRUE(rectNear(actual, *c.expected, 1e-6));
    }
}

TEST(SnapGeometry, WithoutPaddingTheThirdsTileTheUsableFrame) {
    WindowSnapConfig bare;
    bare.outerPadding = 0;
    bare.gapPadding = 0;
    auto at = [&](SnapLayout layout) { return *SnapGeometry::targetAppKitRect(layout, kLaptop, bare, {}, {}); };
    EXPECT_EQ(at(SnapLayout::leftThird).minX(), 0);
    EXPECT_EQ(at(SnapLayout::leftThird).maxX(), at(SnapLayout::centerThird).minX());
    EXPECT_EQ(at(SnapLayout::centerThird).maxX(), at(SnapLayout::rightThird).minX());
    EXPECT_EQ(at(SnapLayout::rightThird).maxX(), 1440);
    EXPECT_EQ(at(SnapLayout::leftTwoThirds).maxX(), at(SnapLayout::rightThird).minX());
    EXPECT_EQ(at(SnapLayout::leftThird).maxX(), at(SnapLayout::rightTwoThirds).minX());
    EXPECT_EQ(at(SnapLayout::rightTwoThirds).maxX(), 1440);
    EXPECT_EQ(at(SnapLayout::almostMaximize), at(SnapLayout::maximize));
}

TEST(SnapGeometry, HotZonesAreCornersThenEdges) {
    // Edge 18 and corner 90 (the defaults) on a display with a 25-high menu bar.
    struct Case {
        Point point;
        std::optional<SnapLayout> expected;
    } cases[] = {
        {{5, 800}, SnapLayout::topLeftQuarter},  // at the left edge, within 90 of the usable top
        {{700, 885}, SnapLayout::almostMaximize},
        {{60, 885}, SnapLayout::topLeftQuarter},  // the top strip, within 90 of the left
        {{200, 885}, SnapLayout::almostMaximize},
        {{1380, 885}, SnapLayout::topRightQuarter},
        {{1435, 800}, SnapLayout::topRightQuarter},
        {{5, 80}, SnapLayout::bottomLeftQuarter},
        {{80, 5}, SnapLayout::bottomLeftQuarter},
        {{1435, 80}, SnapLayout::bottomRightQuarter},
        {{1360, 5}, SnapLayout::bottomRightQuarter},
        {{5, 400}, SnapLayout::leftHalf},
        {{1435, 400}, SnapLayout::rightHalf},
        {{700, 10}, SnapLayout::bottomHalf},
        {{700, 400}, std::nullopt},
        {{700, 860}, std::nullopt},  // under the menu bar but above the top strip
        {{700, 901}, std::nullopt},  // off the display
        {{-1, 400}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(layoutAt(c.point, {kLaptop}), c.expected) << c.point.x << ", " << c.point.y;
}

TEST(SnapGeometry, APointerPressedAgainstTheTopOfTheDesktopReachesTheTopZone) {
    // Event y = 0 is the top border of the primary frame, which no frame holds.
    struct Case {
        double x;
        std::optional<SnapLayout> expected;
    } cases[] = {{700, SnapLayout::almostMaximize},
                 {5, SnapLayout::topLeftQuarter},
                 {1439, SnapLayout::topRightQuarter},
                 {1440, std::nullopt}};  // past the right border
    for (const auto& c : cases) {
        Point p = SCC::cgPointToAppKit({c.x, 0}, SCC::primaryScreenHeight({kLaptop}));
        EXPECT_EQ(layoutAt(p, {kLaptop}), c.expected) << c.x;
    }
}

TEST(SnapGeometry, EachPointIsJudgedByItsOwnDisplay) {
    const ScreenDescriptor above{"above", rect(0, 900, 1920, 1080), rect(0, 900, 1920, 1080), false};
    const ScreenDescriptor right{"right", rect(1440, 0, 1280, 1024), rect(1440, 0, 1280, 1000), false};
    const std::vector<ScreenDescriptor> screens{kLaptop, above, right};

    struct Case {
        const char* why;
        Point point;
        std::string display;
        SnapLayout layout;
    } cases[] = {
        // The laptop's top border is the bottom border of the display above: that display keeps it.
        {"bottom of the display above", {700, 900}, "above", SnapLayout::bottomHalf},
        {"top of the display above", {900, 1980}, "above", SnapLayout::almostMaximize},
        // The right display's top is higher than the laptop's; only the right display judges it.
        {"top of the right display", {2000, 1010}, "right", SnapLayout::almostMaximize},
        // The laptop's right border is the right display's left edge.
        {"left edge of the right display", {1440, 400}, "right", SnapLayout::leftHalf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto target = SnapGeometry::detectSnapTarget(c.point, screens, {}, {}, false);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->display().displayUUID, c.display);
        EXPECT_EQ(*target, SnapPreviewTarget::layout(c.layout, *SnapGeometry::displayForPoint(c.point, screens)));
    }
    // Between the displays, off all of them.
    EXPECT_EQ(SnapGeometry::detectSnapTarget({2000, 1500}, screens, {}, {}, false), std::nullopt);
    EXPECT_EQ(SnapGeometry::displayForPoint({2000, 1500}, screens), nullptr);
}

TEST(SnapGeometry, NoHotZoneWithEdgeSnappingOff) {
    WindowSnapConfig off;
    off.edgeSnappingEnabled = false;
    EXPECT_EQ(SnapGeometry::detectSnapTarget({5, 400}, {kLaptop}, off, {zone("Z", 0, 0, 1, 1)}, true), std::nullopt);
}

TEST(SnapGeometry, CustomZoneRectanglesAreFractionsOfThePaddedAreaFromTheTop) {
    struct Case {
        CustomSnapZone zone;
        Rect expected;
    } cases[] = {
        // Tiny: grown to 80 by 80 from its bottom-left corner.
        {zone("Tiny", 0, 0, 0.01, 0.01), rect(8, 858.41, 80, 80)},
        {zone("Left", 0, 0, 0.5, 1), rect(8, 8, 712, 859)},
        {zone("Lower right", 0.5, 0.5, 0.5, 0.5), rect(720, 8, 712, 429.5)},
        // The coding template's terminal zone.
        {buildZones(CustomSnapZonePreset::codingStudio, std::nullopt)[2], rect(862.4, 8, 569.6, 429.5)},
        // Fractions beyond the area reach beyond it.
        {zone("Wide", -0.1, 0, 1.2, 0.5), rect(8 - 142.4, 437.5, 1708.8, 429.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone.name);
        EXPECT_TRUE(rectNear(SnapGeometry::targetAppKitRect(c.zone, kLaptop, {}), c.expected, 1e-6));
    }
}

TEST(SnapGeometry, CustomZonesComeFirstOnTheirOwnDisplay) {
    const ScreenDescriptor other{"other", rect(1440, 0, 1440, 900), rect(1440, 0, 1440, 900), false};
    const std::vector<ScreenDescriptor> screens{kLaptop, other};
    // Covers the laptop's top-left corner zone.
    const std::vector<CustomSnapZone> zones{zone("Elsewhere", 0, 0, 0.5, 0.5, "other"),
                                            zone("Corner", 0, 0, 0.25, 0.25, "laptop"),
                                            zone("Everywhere", 0, 0, 0.5, 0.5)};

    auto target = SnapGeometry::detectSnapTarget({10, 860}, screens, {}, zones, true);
    ASSERT_TRUE(target);
    ASSERT_NE(target->as<SnapPreviewTarget::CustomZone>(), nullptr);
    EXPECT_EQ(target->title(), "Corner");
    EXPECT_EQ(target->display(), kLaptop);
    EXPECT_EQ(*target, SnapPreviewTarget::customZone(zones[1], kLaptop));

    // Past the laptop's own zone the unbound one applies.
    target = SnapGeometry::detectSnapTarget({500, 700}, screens, {}, zones, true);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->title(), "Everywhere");

    // On the other display the zone bound to it comes first.
    target = SnapGeometry::detectSnapTarget({1500, 800}, screens, {}, zones, true);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->title(), "Elsewhere");
    EXPECT_EQ(target->display(), other);

    // Inactive zones leave the corner, or nothing.
    target = SnapGeometry::detectSnapTarget({10, 860}, screens, {}, zones, false);
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, SnapPreviewTarget::layout(SnapLayout::topLeftQuarter, kLaptop));
    EXPECT_EQ(target->title(), "Top-Left Quarter");
    EXPECT_EQ(SnapGeometry::detectSnapTarget({500, 700}, screens, {}, zones, false), std::nullopt);
}

TEST(SnapGeometry, DisplayMovesGoAroundTheListKeepingTheWindowsShare) {
    const ScreenDescriptor big{"big", rect(1440, 0, 1920, 1080), rect(1440, 0, 1920, 1080), false};
    const ScreenDescriptor small{"small", rect(-1024, 0, 1024, 768), rect(-1024, 0, 1024, 740), false};
    const std::vector<ScreenDescriptor> three{kLaptop, big, small};
    auto move = [&](SnapLayout layout, const ScreenDescriptor& from, std::optional<Rect> frame,
                    const std::vector<ScreenDescriptor>& all) {
        return SnapGeometry::targetAppKitRect(layout, from, {}, frame, all);
    };

    // Without a frame: the target's usable frame inside the padding.
    EXPECT_TRUE(rectNear(move(SnapLayout::nextDisplay, kLaptop, std::nullopt, three), rect(1448, 8, 1904, 1064)));
    EXPECT_TRUE(rectNear(move(SnapLayout::previousDisplay, kLaptop, std::nullopt, three), rect(-1016, 8, 1008, 724)));
    EXPECT_TRUE(rectNear(move(SnapLayout::nextDisplay, small, std::nullopt, three), rect(8, 8, 1424, 859)));

    // The left half of the laptop stays the left half, at the target's size.
    EXPECT_TRUE(
        rectNear(move(SnapLayout::nextDisplay, kLaptop, rect(0, 0, 720, 875), three), rect(1440, 0, 960, 1080)));
    // A small window keeps its place and grows to the least size.
    EXPECT_TRUE(
        rectNear(move(SnapLayout::nextDisplay, kLaptop, rect(720, 437.5, 100, 100), three), rect(2400, 540, 200, 150)));
    // A window larger than its display is no larger than the target.
    EXPECT_TRUE(rectNear(move(SnapLayout::previousDisplay, big, rect(1400, -20, 2500, 1200), three),
                         rect(-30, -20.0 / 1080 * 875, 1440, 875)));

    // Nowhere to go: a single display, or a display that is not in the list.
    EXPECT_EQ(move(SnapLayout::nextDisplay, kLaptop, std::nullopt, {kLaptop}), std::nullopt);
    EXPECT_EQ(move(SnapLayout::previousDisplay, kLaptop, std::nullopt, {}), std::nullopt);
    const ScreenDescriptor gone{"gone", rect(0, 0, 800, 600), rect(0, 0, 800, 600), false};
    EXPECT_EQ(move(SnapLayout::nextDisplay, gone, std::nullopt, three), std::nullopt);
}

TEST(SnapGeometry, TargetsTellTheirTitleAndDisplay) {
    auto layout = SnapPreviewTarget::layout(SnapLayout::center70, kLaptop);
    EXPECT_EQ(layout.title(), "Center Focus (70%)");
    EXPECT_EQ(layout.display(), kLaptop);
    EXPECT_NE(layout, SnapPreviewTarget::layout(SnapLayout::maximize, kLaptop));
    ScreenDescriptor moved = kLaptop;
    moved.visibleFrame = rect(0, 0, 1440, 900);
    EXPECT_NE(layout, SnapPreviewTarget::layout(SnapLayout::center70, moved));
    auto z = zone("Notes", 0, 0, 0.3, 1);
    EXPECT_EQ(SnapPreviewTarget::customZone(z, kLaptop), SnapPreviewTarget::customZone(z, kLaptop));
    auto renamed = z;
    renamed.name = "Other";
    EXPECT_NE(SnapPreviewTarget::customZone(z, kLaptop), SnapPreviewTarget::customZone(renamed, kLaptop));
}

}  // namespace
}  // namespace cvn
