#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/WorkspaceSnapshotManager.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "WindowsTestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using sim::SimulatedDesktop;
using test::rect;
using test::rectNear;

// The one 1440×900 screen "SIM-SCREEN-1" with the usable frame (0, 0, 1440, 875); frames of windows in event space.
struct Desk {
    ManualExecutor executor;
    SimulatedDesktop desktop{executor};
    AXWindowManager manager{desktop.accessibility(), desktop.workspace(), desktop.displays()};
    WorkspaceSnapshotManager workspaces{manager, executor};

    ProcessId launch(std::string bundleID, std::optional<std::string> name = std::nullopt) {
        return desktop.launch({.identity = {std::move(bundleID), std::move(name)}});
    }
    AccessibilityElement open(ProcessId pid, std::string title, Rect frame) {
        return desktop.openWindow(pid, {.title = std::move(title), .frame = frame});
    }
};

SavedWindowLayout saved(std::string bundleID, std::string title, double x, double y, double w, double h,
                        std::string display = "SIM-SCREEN-1") {
    return {Uuid::random(), bundleID, bundleID, std::move(title), std::move(display), x, y, w, h};
}

WorkspaceSnapshot snapshotOf(std::vector<SavedWindowLayout> windows) {
    return {Uuid::random(), "Saved", Date{}, std::nullopt, std::move(windows)};
}

TEST(WorkspaceSnapshotManager, SavesEachWindowAsFractionsOfItsDisplaysUsableFrame) {
    struct Case {
        const char* name;
        Rect axFrame;
        double x, y, width, height;
    } cases[] = {
        // (0, 0, 720, 437.5) in window-system space.
        {"the lower-left quarter", rect(0, 462.5, 720, 437.5), 0, 0.5, 0.5, 0.5},
        // The usable frame starts 25 below the top of the screen.
        {"wider than the display", rect(0, 100, 1600, 500), 0, 75.0 / 875, 1, 500.0 / 875},
        {"120 wide takes the least share", rect(300, 100, 120, 300), 300.0 / 1440, 75.0 / 875, 0.1, 300.0 / 875},
        {"partly off the left edge", rect(-100, 100, 400, 300), 0, 75.0 / 875, 400.0 / 1440, 300.0 / 875},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        auto pid = d.launch("org.example.editor", "Editor");
        d.open(pid, "main.cpp", c.axFrame);
        auto snapshot = d.workspaces.captureCurrentWorkspace("Desk", std::nullopt);
        ASSERT_EQ(snapshot.windows.size(), 1u);
        const auto& w = snapshot.windows[0];
        EXPECT_EQ(w.bundleID, "org.example.editor");
        EXPECT_EQ(w.appName, "Editor");
        EXPECT_EQ(w.windowTitle, "main.cpp");
        EXPECT_EQ(w.displayUUID, "SIM-SCREEN-1");
        EXPECT_DOUBLE_EQ(w.normalizedX, c.x);
        EXPECT_DOUBLE_EQ(w.normalizedY, c.y);
        EXPECT_DOUBLE_EQ(w.normalizedWidth, c.width);
        EXPECT_DOUBLE_EQ(w.normalizedHeight, c.height);
    }

    // Restored where it was; a 120-wide window comes back 144 wide.
    Desk d;
    auto pid = d.launch("org.example.editor");
    auto quarter = d.open(pid, "quarter", rect(0, 462.5, 720, 437.5));
    auto narrow = d.open(pid, "narrow", rect(300, 100, 120, 300));
    auto snapshot = d.workspaces.captureCurrentWorkspace("Desk", 2);
    d.desktop.moveWindow(quarter, rect(500, 500, 300, 300));
    EXPECT_EQ(d.workspaces.restoreWorkspace(snapshot), 2);
    EXPECT_TRUE(rectNear(d.desktop.windowFrame(quarter), rect(0, 462.5, 720, 437.5)));
    EXPECT_TRUE(rectNear(d.desktop.windowFrame(narrow), rect(300, 100, 144, 300), 1e-9));
    EXPECT_TRUE(
        rectNear(WorkspaceSnapshotManager::denormalize(snapshot.windows[1], {"x", {}, rect(0, 0, 1440, 875), true}),
                 rect(0, 0, 720, 437.5)));
}

TEST(WorkspaceSnapshotManager, CapturesTheVisibleWindowsOfRegularApplicationsInOrder) {
    Desk d;
    d.executor.virtualClock().setWall(Date{std::chrono::seconds(1'800'000'000) + 250ms});
    auto mail = d.launch("org.example.mail");  // no name: the identifier stands in
    auto editor = d.launch("org.example.editor", "Editor");
    auto hidden = d.launch("org.example.hidden", "Hidden");
    auto helper = d.desktop.launch(
        {.identity = {"org.example.helper", "Helper"}, .activationPolicy = ActivationPolicy::accessory});
    auto nameless = d.desktop.launch({.identity = {std::nullopt, std::string("Nameless")}});
    d.open(mail, "Inbox", rect(100, 100, 600, 400));
    d.open(editor, "second", rect(200, 200, 600, 400));
    d.open(editor, "first", rect(300, 300, 600, 400));  // in front: listed first
    d.desktop.openWindow(editor,
                         {.title = "Ask", .frame = rect(400, 300, 300, 200), .subrole = std::string("AXDialog")});
    d.desktop.openWindow(editor, {.title = "Min", .frame = rect(100, 100, 600, 400), .minimized = true});
    d.open(editor, "slim", rect(100, 100, 99, 400));
    d.open(editor, "flat", rect(100, 100, 400, 79));
    d.open(hidden, "Secret", rect(100, 100, 600, 400));
    d.open(helper, "Panel", rect(100, 100, 600, 400));
    d.open(nameless, "Untitled", rect(100, 100, 600, 400));
    ASSERT_TRUE(d.desktop.workspace().hide(hidden).ok());
    d.executor.runUntilIdle();

    auto snapshot = d.workspaces.captureCurrentWorkspace("Morning", 2);
    EXPECT_EQ(snapshot.name, "Morning");
    EXPECT_EQ(snapshot.autoRestoreOnDisplayCount, 2);
    EXPECT_EQ(snapshot.createdAt, Date{std::chrono::seconds(1'800'000'000)});
    std::vector<std::string> captured;
    std::set<Uuid> ids{snapshot.id};
    for (const auto& w : snapshot.windows) {
        captured.push_back(w.appName + "/" + w.windowTitle);
        ids.insert(w.id);
    }
    // The dialog is captured too; the applications come in the desktop's order.
    auto running = d.desktop.workspace().runningApplications();
    std::vector<std::string> expected;
    for (const auto& app : running) {
        if (app.processIdentifier == mail) expected.push_back("org.example.mail/Inbox");
        if (app.processIdentifier == editor)
            for (const char* t : {"Editor/Ask", "Editor/first", "Editor/second"}) expected.push_back(t);
    }
    EXPECT_EQ(captured, expected);
    EXPECT_EQ(ids.size(), snapshot.windows.size() + 1);
}

TEST(WorkspaceSnapshotManager, ExactTitlesAreMatchedBeforeWindowsAreTakenByOrder) {
    Desk d;
    auto pid = d.launch("org.example.editor");
    auto c = d.open(pid, "C", rect(100, 100, 400, 300));
    auto b = d.open(pid, "B", rect(200, 200, 400, 300));  // listed first
    auto snapshot = snapshotOf(
        {saved("org.example.editor", "A", 0, 0, 0.5, 0.5), saved("org.example.editor", "B", 0.5, 0, 0.5, 0.5)});

    EXPECT_EQ(d.workspaces.restoreWorkspace(snapshot), 2);
    // "B" gets the frame saved for "B"; "A" has no window of its own and takes the one left over.
    EXPECT_TRUE(rectNear(d.desktop.windowFrame(b), rect(720, 25, 720, 437.5)));
    EXPECT_TRUE(rectNear(d.desktop.windowFrame(c), rect(0, 25, 720, 437.5)));
    // Each window's frame before the restore is recorded for restorePrevious.
    EXPECT_TRUE(rectNear(d.manager.undoFrame(b.hash()), rect(200, 400, 400, 300)));
    EXPECT_TRUE(d.manager.restorePreviousFrame(c));
    EXPECT_EQ(d.desktop.windowFrame(c), rect(100, 100, 400, 300));
}

TEST(WorkspaceSnapshotManager, SavedWindowsBeyondTheLiveOnesAndApplicationsNotRunningAreSkipped) {
    Desk d;
    auto pid = d.launch("org.example.editor");
    auto second = d.open(pid, "two", rect(100, 100, 400, 300));
    auto first = d.open(pid, "one", rect(200, 200, 400, 300));
    auto ended = d.launch("org.example.ended");
    d.open(ended, "gone", rect(100, 100, 400, 300));
    d.desktop.quit(ended);
    d.executor.runUntilIdle();
    auto snapshot = snapshotOf(
        {saved("org.example.editor", "", 0, 0, 0.25, 0.25), saved("org.example.editor", "", 0.25, 0, 0.25, 0.25),
         saved("org.example.editor", "", 0.5, 0, 0.25, 0.25), saved("org.example.notRunning", "x", 0, 0, 1, 1),
         saved("org.example.ended", "gone", 0, 0, 1, 1)});

    EXPECT_EQ(d.workspaces.restoreWorkspace(snapshot), 2);
    EXPECT_TRUE(rectNear(d.desktop.windowFrame(first), rect(0, 25, 360, 218.75)));
    EXPECT_TRUE(rectNear(d.desktop.windowFrame(second), rect(360, 25, 360, 218.75)));
}

TEST(WorkspaceSnapshotManager, AWindowWhoseDisplayIsGoneComesBackOnThePrimaryDisplay) {
    Desk d;
    d.desktop.addScreen(test::screen("SIDE", rect(1440, 0, 1920, 1080), rect(1440, 0, 1920, 1080)));
    auto pid = d.launch("org.example.editor");
    auto window = d.open(pid, "main", rect(100, 100, 400, 300));
    auto snapshot = snapshotOf({saved("org.example.editor", "main", 0.5, 0.5, 0.25, 0.25, "SIDE")});
    EXPECT_EQ(d.workspaces.restoreWorkspace(snapshot), 1);
    // On the side screen: window-system (2400, 270, 480, 270), event space y = 900 − 270 − 270.
    EXPECT_TRUE(rectNear(d.desktop.windowFrame(window), rect(2400, 360, 480, 270)));

    snapshot.windows[0].displayUUID = "UNPLUGGED";
    EXPECT_EQ(d.workspaces.restoreWorkspace(snapshot), 1);
    EXPECT_TRUE(rectNear(d.desktop.windowFrame(window), rect(720, 462.5, 360, 218.75)));
}

TEST(WorkspaceSnapshotManager, WithoutAnyDisplayNothingIsCapturedOrRestored) {
    Desk d;
    auto pid = d.launch("org.example.editor");
    auto window = d.open(pid, "main", rect(100, 100, 400, 300));
    auto snapshot = d.workspaces.captureCurrentWorkspace("Desk", std::nullopt);
    ASSERT_EQ(snapshot.windows.size(), 1u);
    d.desktop.removeAllScreens();
    EXPECT_TRUE(d.workspaces.captureCurrentWorkspace("Empty", std::nullopt).windows.empty());
    EXPECT_EQ(d.workspaces.restoreWorkspace(snapshot), 0);
    EXPECT_FALSE(d.manager.undoFrame(window.hash()).has_value());
}

TEST(WorkspaceSnapshotManager, OneBurstOfDisplayChangesReportsTheCountOnce) {
    Desk d;
    std::vector<std::int64_t> counts;
    EXPECT_FALSE(d.workspaces.isMonitoringDisplays());
    d.workspaces.startMonitoringDisplayChanges([&](std::int64_t count) { counts.push_back(count); });
    EXPECT_TRUE(d.workspaces.isMonitoringDisplays());

    // Three changes, each reported screen by screen with a beginning first, spread over a short while.
    auto side = d.desktop.addScreen(test::screen("SIDE", rect(1440, 0, 1920, 1080), rect(1440, 0, 1920, 1080)));
    d.executor.advance(100ms);
    d.desktop.addScreen(test::screen("TOP", rect(0, 900, 1440, 900), rect(0, 900, 1440, 900)));
    d.executor.advance(100ms);
    d.desktop.setScreenFrames(side, rect(1440, 0, 2560, 1440), rect(1440, 0, 2560, 1440));
    d.executor.runUntilIdle();
    d.executor.advance(WorkspaceSnapshotManager::kDisplayChangeSettleDelay - 1ns);
    EXPECT_TRUE(counts.empty());
    d.executor.advance(1ns);
    EXPECT_EQ(counts, (std::vector<std::int64_t>{3}));

    // A later change is a burst of its own, counted when it has settled.
    d.desktop.removeScreen(side);
    d.executor.advance(WorkspaceSnapshotManager::kDisplayChangeSettleDelay);
    EXPECT_EQ(counts, (std::vector<std::int64_t>{3, 2}));
    d.executor.advance(10s);
    EXPECT_EQ(counts.size(), 2u);
}

TEST(WorkspaceSnapshotManager, StartingTheMonitoringAgainReplacesTheHandler) {
    Desk d;
    int first = 0;
    std::vector<std::int64_t> second;
    d.workspaces.startMonitoringDisplayChanges([&](std::int64_t) { ++first; });
    d.workspaces.startMonitoringDisplayChanges([&](std::int64_t count) { second.push_back(count); });
    d.desktop.addScreen(test::screen("SIDE", rect(1440, 0, 1920, 1080), rect(1440, 0, 1920, 1080)));
    d.executor.advance(WorkspaceSnapshotManager::kDisplayChangeSettleDelay);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, (std::vector<std::int64_t>{2}));
}

TEST(WorkspaceSnapshotManager, AManagerThatWentReportsNothing) {
    ManualExecutor executor;
    SimulatedDesktop desktop(executor);
    AXWindowManager manager(desktop.accessibility(), desktop.workspace(), desktop.displays());
    int calls = 0;
    {
        auto workspaces = std::make_unique<WorkspaceSnapshotManager>(manager, executor);
        workspaces->startMonitoringDisplayChanges([&](std::int64_t) { ++calls; });
        desktop.addScreen(test::screen("SIDE", rect(1440, 0, 1920, 1080), rect(1440, 0, 1920, 1080)));
        executor.runUntilIdle();  // the report is waiting for the arrangement to settle
    }
    desktop.removeAllScreens();
    executor.advance(10s);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace cvn
