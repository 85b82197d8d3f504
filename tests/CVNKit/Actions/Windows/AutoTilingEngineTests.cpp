#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/AutoTilingEngine.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "WindowsTestSupport.hpp"

namespace cvn {
namespace {

using sim::SimulatedDesktop;
using test::rect;
using test::rectNear;

// The default simulated screen: 1440×900 with a usable frame of (0, 0, 1440, 875).
ScreenDescriptor mainDisplay() {
    return {"main", rect(0, 0, 1440, 900), rect(0, 0, 1440, 875), true};
}

// A second screen to the right of the first, usable in full.
DisplayScreen sideScreen() {
    return test::screen("SIDE", rect(1440, 0, 1200, 900), rect(1440, 0, 1200, 900));
}

struct GeometryCase {
    const char* name;
    TilingLayoutMode mode;
    int count;
    double ratio;
    double padding;
    std::vector<Rect> expected;
};

TEST(AutoTilingGeometry, LaysOutEachModeOverThePaddedUsableFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<GeometryCase> cases = {
        {"master and two stacked, the first at the top",
         TilingLayoutMode::masterStack,
         3,
         0.55,
         8,
         {rect(8, 8, 778.8, 859), rect(794.8, 441.5, 637.2, 425.5), rect(794.8, 8, 637.2, 425.5)}},
        {"ratio above the bound",
         TilingLayoutMode::masterStack,
         2,
         0.9,
         8,
         {rect(8, 8, 1132.8, 859), rect(1148.8, 8, 283.2, 859)}},
        {"ratio below the bound",
         TilingLayoutMode::masterStack,
         2,
         0.1,
         8,
         {rect(8, 8, 424.8, 859), rect(440.8, 8, 991.2, 859)}},
        {"ratio that is not a number",
         TilingLayoutMode::masterStack,
         2,
         nan,
         8,
         {rect(8, 8, 424.8, 859), rect(440.8, 8, 991.2, 859)}},
        {"four equal columns",
         TilingLayoutMode::equalColumns,
         4,
         0.55,
         8,
         {rect(8, 8, 350, 859), rect(366, 8, 350, 859), rect(724, 8, 350, 859), rect(1082, 8, 350, 859)}},
        {"grid of five: three on top, two wide cells below",
         TilingLayoutMode::grid,
         5,
         0.55,
         8,
         {rect(8, 441.5, 469.333333333, 425.5), rect(485.333333333, 441.5, 469.333333333, 425.5),
          rect(962.666666667, 441.5, 469.333333333, 425.5), rect(8, 8, 708, 425.5), rect(724, 8, 708, 425.5)}},
        {"grid of three: one full-width cell below",
         TilingLayoutMode::grid,
         3,
         0.55,
         8,
         {rect(8, 441.5, 708, 425.5), rect(724, 441.5, 708, 425.5), rect(8, 8, 1424, 425.5)}},
        {"grid of two: halves side by side",
         TilingLayoutMode::grid,
         2,
         0.55,
         8,
         {rect(8, 8, 708, 859), rect(724, 8, 708, 859)}},
        {"one window of masterStack", TilingLayoutMode::masterStack, 1, 0.55, 8, {rect(8, 8, 1424, 859)}},
        {"one window of columns", TilingLayoutMode::equalColumns, 1, 0.55, 8, {rect(8, 8, 1424, 859)}},
        {"one window of grid", TilingLayoutMode::grid, 1, 0.55, 8, {rect(8, 8, 1424, 859)}},
        {"padding larger than the screen keeps a 100-point area",
         TilingLayoutMode::grid,
         1,
         0.55,
         1000,
         {rect(1000, 1000, 100, 100)}},
        {"a negative padding counts as none", TilingLayoutMode::equalColumns, 1, 0.55, -5, {rect(0, 0, 1440, 875)}},
        {"no windows", TilingLayoutMode::grid, 0, 0.55, 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto frames = AutoTilingGeometry::computeFrames(c.count, c.mode, mainDisplay(), 8, c.padding, c.ratio);
        ASSERT_EQ(frames.size(), c.expected.size());
        for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(rectNear(frames[i], c.expected[i], 1e-6)) << i;
    }
}

TEST(AutoTilingGeometry, NegativeGapCountsAsNone) {
    auto frames = AutoTilingGeometry::computeFrames(2, TilingLayoutMode::equalColumns, mainDisplay(), -4, 0, 0.5);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(rectNear(frames[0], rect(0, 0, 720, 875)));
    EXPECT_TRUE(rectNear(frames[1], rect(720, 0, 720, 875)));
}

// Three applications with one window each on the one screen, the editor in front.
struct Desk {
    ManualExecutor executor;
    SimulatedDesktop desktop{executor};
    AXWindowManager manager{desktop.accessibility(), desktop.workspace(), desktop.displays()};
    AutoTilingManager tiler{manager};
    AutoTilingConfig config;
    WindowSnapConfig snap;

    ProcessId mail = desktop.launch({.identity = {"org.example.mail", "Mail"}});
    ProcessId notes = desktop.launch({.identity = {"org.example.notes", "Notes"}});
    ProcessId editor = desktop.launch({.identity = {"org.example.editor", "Editor"}});
    AccessibilityElement inbox = desktop.openWindow(mail, {.title = "Inbox", .frame = rect(50, 60, 500, 400)});
    AccessibilityElement list = desktop.openWindow(notes, {.title = "List", .frame = rect(300, 200, 600, 500)});
    AccessibilityElement source = desktop.openWindow(editor, {.title = "main.cpp", .frame = rect(100, 100, 800, 600)});

    Desk() {
        config.excludedBundleIDs = {};
        desktop.bringToFront(editor);
        executor.runUntilIdle();
    }

    // A window's frame in window-system space on the 900-high screen.
    std::optional<Rect> appKit(const AccessibilityElement& window) const {
        auto frame = desktop.windowFrame(window);
        if (!frame) return std::nullopt;
        return ScreenCoordinateConverter::axToAppKit(*frame, 900);
    }
};

TEST(AutoTilingManager, PutsTheFocusedWindowFirstAndRecordsEachFrameBeforeMoving) {
    Desk d;
    EXPECT_EQ(d.tiler.tileWindows(std::nullopt, d.config, d.snap), 3);

    // The focused editor is the master; the others stack in the desktop's order of applications.
    EXPECT_TRUE(rectNear(d.appKit(d.source), rect(8, 8, 778.8, 859), 1e-6));
    EXPECT_TRUE(rectNear(d.appKit(d.inbox), rect(794.8, 441.5, 637.2, 425.5), 1e-6));
    EXPECT_TRUE(rectNear(d.appKit(d.list), rect(794.8, 8, 637.2, 425.5), 1e-6));
    // Event space on the 900-high screen.
    EXPECT_TRUE(rectNear(d.desktop.windowFrame(d.source), rect(8, 33, 778.8, 859), 1e-6));

    // The undo map holds the frames from before the tiling, and a second tiling keeps them.
    d.config.mode = TilingLayoutMode::equalColumns;
    EXPECT_EQ(d.tiler.tileWindows(std::nullopt, d.config, d.snap), 3);
    EXPECT_TRUE(rectNear(d.appKit(d.source), rect(8, 8, 469.333333333, 859), 1e-6));
    EXPECT_TRUE(rectNear(d.manager.undoFrame(d.source.hash()), rect(100, 200, 800, 600)));
    EXPECT_TRUE(rectNear(d.manager.undoFrame(d.inbox.hash()), rect(50, 440, 500, 400)));

    EXPECT_TRUE(d.manager.restorePreviousFrame(d.list));
    EXPECT_EQ(d.desktop.windowFrame(d.list), rect(300, 200, 600, 500));
}

TEST(AutoTilingManager, LeavesOutExcludedSmallDialogMinimisedAndOtherDisplayWindows) {
    Desk d;
    d.desktop.addScreen(sideScreen());
    auto elsewhere = d.desktop.openWindow(d.mail, {.title = "Far", .frame = rect(1600, 100, 600, 500)});
    auto narrow = d.desktop.openWindow(d.mail, {.title = "Narrow", .frame = rect(100, 100, 180, 400)});
    auto dialog = d.desktop.openWindow(
        d.mail, {.title = "Ask", .frame = rect(100, 100, 400, 300), .subrole = std::string("AXDialog")});
    auto hidden = d.desktop.openWindow(d.mail, {.title = "Min", .frame = rect(100, 100, 400, 300), .minimized = true});
    auto fixed = d.desktop.openWindow(d.mail, {.title = "Fixed", .frame = rect(100, 100, 400, 300), .movable = false});
    // Excluded in another letter case: the focused editor and its other windows stay where they are.
    auto second = d.desktop.openWindow(d.editor, {.title = "other.cpp", .frame = rect(200, 150, 500, 400)});
    d.desktop.bringToFront(d.editor);
    d.executor.runUntilIdle();
    d.config.excludedBundleIDs = {"ORG.Example.Editor"};
    d.config.mode = TilingLayoutMode::equalColumns;

    EXPECT_EQ(d.tiler.tileWindows(std::nullopt, d.config, d.snap), 2);
    EXPECT_TRUE(rectNear(d.appKit(d.inbox), rect(8, 8, 708, 859)));
    EXPECT_TRUE(rectNear(d.appKit(d.list), rect(724, 8, 708, 859)));
    for (const auto& untouched : {d.source, second, elsewhere, narrow, dialog, hidden, fixed})
        EXPECT_FALSE(d.manager.undoFrame(untouched.hash()).has_value());
    EXPECT_EQ(d.desktop.windowFrame(d.source), rect(100, 100, 800, 600));
    EXPECT_EQ(d.desktop.windowFrame(elsewhere), rect(1600, 100, 600, 500));
}

TEST(AutoTilingManager, TilesTheGivenDisplay) {
    Desk d;
    d.desktop.addScreen(sideScreen());
    auto far = d.desktop.openWindow(d.mail, {.title = "Far", .frame = rect(1600, 100, 600, 500)});
    auto screens = ScreenCoordinateConverter::currentScreens(d.desktop.displays());
    ASSERT_EQ(screens.size(), 2u);

    EXPECT_EQ(d.tiler.tileWindows(screens[1], d.config, d.snap), 1);
    EXPECT_TRUE(rectNear(d.appKit(far), rect(1448, 8, 1184, 884)));
    EXPECT_EQ(d.desktop.windowFrame(d.source), rect(100, 100, 800, 600));
}

TEST(AutoTilingManager, NothingToTileGivesZero) {
    Desk d;
    d.desktop.closeWindow(d.inbox);
    d.desktop.closeWindow(d.list);
    d.desktop.closeWindow(d.source);
    d.executor.runUntilIdle();
    EXPECT_EQ(d.tiler.tileWindows(std::nullopt, d.config, d.snap), 0);

    Desk bare;
    bare.desktop.removeAllScreens();
    EXPECT_EQ(bare.tiler.tileWindows(std::nullopt, bare.config, bare.snap), 0);
    EXPECT_EQ(bare.desktop.windowFrame(bare.source), rect(100, 100, 800, 600));
}

}  // namespace
}  // namespace cvn
