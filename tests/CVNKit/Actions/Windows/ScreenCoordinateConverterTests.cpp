#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "WindowsTestSupport.hpp"

namespace cvn {
namespace {

namespace SCC = ScreenCoordinateConverter;
using test::rect;

TEST(ScreenCoordinateConverter, FlipsBetweenTheSpacesWithThePrimaryHeight) {
    EXPECT_EQ(SCC::appKitToAX(rect(10, 20, 300, 200), 900), rect(10, 680, 300, 200));
    EXPECT_EQ(SCC::axToAppKit(rect(10, 680, 300, 200), 900), rect(10, 20, 300, 200));
    EXPECT_EQ(SCC::axToAppKit(SCC::appKitToAX(rect(-1920, 1080, 640, 480), 1080), 1080), rect(-1920, 1080, 640, 480));
    EXPECT_EQ(SCC::cgPointToAppKit({5, 0}, 900), (Point{5, 900}));
    EXPECT_EQ(SCC::appKitPointToCG({5, 900}, 900), (Point{5, 0}));
    EXPECT_EQ(SCC::appKitPointToCG({7, -100}, 1080), (Point{7, 1180}));
}

TEST(ScreenCoordinateConverter, PrimaryHeightComesFromTheFirstPrimaryScreenOr900) {
    EXPECT_EQ(SCC::primaryScreenHeight(std::vector<ScreenDescriptor>{}), 900);
    std::vector<ScreenDescriptor> screens{{"a", rect(1440, 0, 1920, 1080), rect(1440, 0, 1920, 1050), false},
                                          {"b", rect(0, 0, 1440, 900), rect(0, 0, 1440, 875), true},
                                          {"c", rect(0, 900, 1280, 1024), rect(0, 900, 1280, 1000), true}};
    EXPECT_EQ(SCC::primaryScreenHeight(screens), 900);
    EXPECT_EQ(SCC::primaryScreen(screens), &screens[1]);
    screens[1].isPrimary = screens[2].isPrimary = false;  // none marked: the first screen's height
    EXPECT_EQ(SCC::primaryScreenHeight(screens), 1080);
    EXPECT_EQ(SCC::primaryScreen(screens), &screens[0]);
    EXPECT_EQ(SCC::primaryScreen({}), nullptr);
}

TEST(ScreenCoordinateConverter, NamesEachScreenByStableIdNumberOrPosition) {
    struct Case {
        std::optional<std::uint32_t> number;
        std::optional<std::string> stableIdentifier;
        std::string expected;
    } cases[] = {
        {7, "DEL-4096-A1B2", "DEL-4096-A1B2"},
        {5, std::nullopt, "5"},
        {5, "", "5"},  // an empty identifier identifies nothing
        {std::nullopt, "GSM-23E5", "GSM-23E5"},
        {std::nullopt, std::nullopt, "display-2"},
    };
    for (const auto& c : cases) {
        std::vector<DisplayScreen> screens{
            {1, "FIRST", rect(0, 0, 1440, 900), rect(0, 0, 1440, 875)},
            {2, "SECOND", rect(1440, 0, 1440, 900), rect(1440, 0, 1440, 900)},
            {c.number, c.stableIdentifier, rect(2880, 0, 800, 600), rect(2880, 0, 800, 600)}};
        auto described = SCC::describeScreens(screens);
        ASSERT_EQ(described.size(), 3u);
        EXPECT_EQ(described[2].displayUUID, c.expected) << c.expected;
        EXPECT_EQ(described[2].id(), c.expected);
    }
    EXPECT_EQ(SCC::displayUUID({std::nullopt, std::nullopt, {}, {}}), std::nullopt);
}

TEST(ScreenCoordinateConverter, ThePrimaryScreensStartWhereTheFirstOneAtTheOriginDoes) {
    // One screen at the origin, listed second: it alone is primary.
    auto atOrigin = SCC::describeScreens({{1, "L", rect(-1280, 0, 1280, 1024), rect(-1280, 0, 1280, 1000)},
                                          {2, "M", rect(0, 0, 1440, 900), rect(0, 0, 1440, 875)}});
    ASSERT_EQ(atOrigin.size(), 2u);
    EXPECT_FALSE(atOrigin[0].isPrimary);
    EXPECT_TRUE(atOrigin[1].isPrimary);
    EXPECT_EQ(atOrigin[1], (ScreenDescriptor{"M", rect(0, 0, 1440, 900), rect(0, 0, 1440, 875), true}));

    // None at the origin: the first screen is primary, with every screen starting where it does (mirrors).
    auto none = SCC::describeScreens({{1, "A", rect(100, 50, 800, 600), rect(100, 50, 800, 580)},
                                      {2, "B", rect(900, 50, 800, 600), rect(900, 50, 800, 600)},
                                      {3, "C", rect(100, 50, 1024, 768), rect(100, 50, 1024, 768)}});
    ASSERT_EQ(none.size(), 3u);
    EXPECT_TRUE(none[0].isPrimary);
    EXPECT_FALSE(none[1].isPrimary);
    EXPECT_TRUE(none[2].isPrimary);
    EXPECT_EQ(SCC::primaryScreenHeight(none), 600);
}

TEST(ScreenCoordinateConverter, ReadsTheScreensOfTheDesktop) {
    ManualExecutor executor;
    sim::SimulatedDesktop desktop(executor);
    auto screens = SCC::currentScreens(desktop.displays());
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0], (ScreenDescriptor{"SIM-SCREEN-1", rect(0, 0, 1440, 900), rect(0, 0, 1440, 875), true}));

    desktop.addScreen({std::nullopt, std::nullopt, rect(0, 900, 1920, 1080), rect(0, 900, 1920, 1080)});
    screens = SCC::currentScreens(desktop.displays());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[1].displayUUID, "2");  // the desktop numbered it
    EXPECT_FALSE(screens[1].isPrimary);
    EXPECT_EQ(SCC::primaryScreenHeight(desktop.displays()), 900);

    desktop.removeAllScreens();  // in the middle of a reconfiguration
    EXPECT_TRUE(SCC::currentScreens(desktop.displays()).empty());
    EXPECT_EQ(SCC::primaryScreenHeight(desktop.displays()), 900);
}

TEST(ScreenCoordinateConverter, AFrameHoldsItsLeftAndBottomBordersButNotItsRightAndTop) {
    const Rect frame = rect(0, 0, 1440, 900);
    struct Case {
        Point point;
        bool inside;
    } cases[] = {{{0, 0}, true},      {{1439.5, 899.5}, true}, {{1440, 400}, false},
                 {{700, 900}, false}, {{-0.1, 400}, false},    {{700, -0.1}, false}};
    for (const auto& c : cases) EXPECT_EQ(SCC::contains(frame, c.point), c.inside) << c.point.x << ", " << c.point.y;
}

}  // namespace
}  // namespace cvn
