#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "WindowsTestSupport.hpp"

namespace cvn {
namespace {

using sim::SimulatedDesktop;
using test::rect;
using V = AccessibilityValue;

// An editor in front with its main window at (100, 100, 800, 600) in event space, on the one 1440×900 screen.
struct Desk {
    ManualExecutor executor;
    SimulatedDesktop desktop{executor};
    Accessibility& ax = desktop.accessibility();
    AXWindowManager manager{desktop.accessibility(), desktop.workspace(), desktop.displays()};
    ProcessId editor = desktop.launch({.identity = {"org.example.editor", "Editor"}});
    AccessibilityElement main = desktop.openWindow(editor, {.title = "main.cpp", .frame = rect(100, 100, 800, 600)});

    Desk() {
        desktop.bringToFront(editor);
        settle();
    }

    void settle() {
        executor.runUntilIdle();
        desktop.takeLog();
    }

    // The names of the attributes written to an element, in order, with the values written.
    std::vector<std::string> writes(const AccessibilityElement& element) const {
        std::vector<std::string> list;
        for (const auto& call : desktop.callsOn(element, "setAttribute"))
            list.push_back(call.name + "=" + call.argument);
        return list;
    }
};

TEST(AXWindowManager, FindsTheFocusedWindowAndTheWindowUnderThePointer) {
    Desk d;
    ProcessId mail = d.desktop.launch({.identity = {"org.example.mail", "Mail"}});
    auto inbox = d.desktop.openWindow(mail, {.title = "Inbox", .frame = rect(1000, 100, 400, 400)});

    EXPECT_EQ(d.manager.focusedWindow(), d.main);
    EXPECT_EQ(d.manager.windowUnderCursor({150, 150}), d.main);
    EXPECT_EQ(d.manager.windowUnderCursor({1100, 200}), inbox);
    // Nothing under the pointer: the focused window.
    EXPECT_EQ(d.manager.windowUnderCursor({20, 880}), d.main);

    // Something inside a window: the window that holds it; when it names none, the focused window.
    d.desktop.overrideAttribute(inbox, std::string(AXNames::role), V::ofString("AXGroup"));
    d.desktop.overrideAttribute(inbox, std::string(AXNames::window), V::ofElement(d.main));
    EXPECT_EQ(d.manager.windowUnderCursor({1100, 200}), d.main);
    d.desktop.bringToFront(mail);
    d.desktop.overrideAttribute(inbox, std::string(AXNames::window), V());
    EXPECT_EQ(d.manager.windowUnderCursor({1100, 200}), inbox);  // focused
    d.desktop.overrideAttribute(inbox, std::string(AXNames::role), V::ofOther("7"));
    EXPECT_EQ(d.manager.windowUnderCursor({1100, 200}), inbox);

    // An application in front without windows has no focused window.
    ProcessId empty = d.desktop.launch({.identity = {"org.example.empty", "Empty"}});
    d.desktop.bringToFront(empty);
    EXPECT_EQ(d.manager.focusedWindow(), std::nullopt);
    EXPECT_EQ(d.manager.windowUnderCursor({20, 880}), std::nullopt);
}

TEST(AXWindowManager, NothingIsFoundWithoutAnApplicationInFrontOrWithoutPermission) {
    ManualExecutor executor;
    SimulatedDesktop desktop(executor);
    AXWindowManager manager(desktop.accessibility(), desktop.workspace(), desktop.displays());
    EXPECT_EQ(manager.focusedWindow(), std::nullopt);
    EXPECT_EQ(manager.windowUnderCursor({100, 100}), std::nullopt);

    Desk d;
    auto permissions = d.desktop.permissions().state();
    permissions.accessibilityTrusted = false;
    d.desktop.permissions().set(permissions);
    EXPECT_EQ(d.manager.focusedWindow(), std::nullopt);
    EXPECT_EQ(d.manager.windowUnderCursor({150, 150}), std::nullopt);
    EXPECT_EQ(d.manager.axFrame(d.main), std::nullopt);
    EXPECT_FALSE(d.manager.setAXFrame(rect(0, 0, 500, 500), d.main));
    EXPECT_FALSE(d.manager.isWindowDraggableOrMovable(d.main));
    EXPECT_TRUE(d.manager.visibleStandardWindows().empty());
}

TEST(AXWindowManager, ReadsFramesInBothSpaces) {
    Desk d;
    EXPECT_EQ(d.manager.axFrame(d.main), rect(100, 100, 800, 600));
    EXPECT_EQ(d.manager.appKitFrame(d.main), rect(100, 200, 800, 600));
    // The flip follows the primary screen as it is now.
    d.desktop.setScreenFrames(1, rect(0, 0, 1920, 1080), rect(0, 0, 1920, 1050));
    EXPECT_EQ(d.manager.appKitFrame(d.main), rect(100, 380, 800, 600));
    // Without screens the flip takes 900.
    d.desktop.removeAllScreens();
    EXPECT_EQ(d.manager.appKitFrame(d.main), rect(100, 200, 800, 600));

    // A position or size of the wrong kind is no frame.
    d.desktop.overrideAttribute(d.main, std::string(AXNames::size), V::ofPoint({800, 600}));
    EXPECT_EQ(d.manager.axFrame(d.main), std::nullopt);
    EXPECT_EQ(d.manager.appKitFrame(d.main), std::nullopt);
    d.desktop.closeWindow(d.main);
    EXPECT_EQ(d.manager.axFrame(d.main), std::nullopt);
}

TEST(AXWindowManager, WritesSizeThenPositionThenSizeAgain) {
    Desk d;
    EXPECT_TRUE(d.manager.setAXFrame(rect(8, 33, 708, 859), d.main));
    EXPECT_EQ(d.writes(d.main),
              (std::vector<std::string>{"AXSize={708, 859}", "AXPosition={8, 33}", "AXSize={708, 859}"}));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(8, 33, 708, 859));

    // Window-system frames are flipped first.
    d.settle();
    EXPECT_TRUE(d.manager.setAppKitFrame(rect(8, 8, 708, 859), d.main, false));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(8, 33, 708, 859));
    EXPECT_TRUE(d.manager.undoFramesByWindowHash().empty());
}

TEST(AXWindowManager, ADesktopThatWritesWholeFramesGetsOneWriteWithTheEnhancedInterfaceOffMeanwhile) {
    for (bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced);
        ManualExecutor executor;
        SimulatedDesktop desktop(executor);
        desktop.setWritesWholeFrames(true);
        AXWindowManager manager(desktop.accessibility(), desktop.workspace(), desktop.displays());
        ProcessId pid = desktop.launch({.identity = {"org.example.reader", "Reader"}, .enhancedUserInterface = enhanced});
        auto window = desktop.openWindow(pid, {.frame = rect(200, 200, 300, 300)});
        desktop.takeLog();

        EXPECT_TRUE(manager.setAXFrame(rect(10, 40, 500, 400), window));
        EXPECT_EQ(desktop.windowFrame(window), rect(10, 40, 500, 400));
        std::vector<std::string> writes;
        for (const auto& call : desktop.log())
            if (call.operation == "setAttribute" || call.operation == "setFrame")
                writes.push_back(call.operation + " " + call.name + " " + call.argument);
        std::vector<std::string> expected{"setFrame  {10, 40} {500, 400}"};
        if (enhanced) {
            expected.insert(expected.begin(), "setAttribute AXEnhancedUserInterface false");
            expected.push_back("setAttribute AXEnhancedUserInterface true");
        }
        EXPECT_EQ(writes, expected);
    }
}

TEST(AXWindowManager, AFrameWriteSucceedsWhenAnyOfItsWritesDoes) {
    struct Case {
        const char* name;
        bool movable;
        bool resizable;
        bool expected;
        Rect after;
    } cases[] = {
        {"movable and resizable", true, true, true, rect(10, 40, 500, 400)},
        {"fixed size", true, false, true, rect(10, 40, 300, 300)},
        {"fixed place", false, true, true, rect(200, 200, 500, 400)},
        {"neither", false, false, false, rect(200, 200, 300, 300)},
    };
    // Written apart or, on a desktop that writes whole frames, at once: the window takes what it can.
    for (bool wholeFrames : {false, true}) {
        SCOPED_TRACE(wholeFrames ? "whole frames" : "size and position apart");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Desk d;
            d.desktop.setWritesWholeFrames(wholeFrames);
            auto window = d.desktop.openWindow(
                d.editor, {.frame = rect(200, 200, 300, 300), .movable = c.movable, .resizable = c.resizable});
            EXPECT_EQ(d.manager.setAXFrame(rect(10, 40, 500, 400), window), c.expected);
            EXPECT_EQ(d.desktop.windowFrame(window), c.after);
        }

        // A window keeps the least size its application allows; the write still succeeds.
        Desk d;
        d.desktop.setWritesWholeFrames(wholeFrames);
        auto window = d.desktop.openWindow(d.editor, {.frame = rect(200, 200, 900, 700), .minimumSize = {900, 700}});
        EXPECT_TRUE(d.manager.setAXFrame(rect(10, 40, 500, 400), window));
        EXPECT_EQ(d.desktop.windowFrame(window), rect(10, 40, 900, 700));
        // A closed window takes nothing.
        d.desktop.closeWindow(window);
        EXPECT_FALSE(d.manager.setAXFrame(rect(10, 40, 500, 400), window));
    }
    // A desktop that writes apart refuses a whole frame.
    Desk d;
    EXPECT_FALSE(d.desktop.accessibility().capabilities().frameWrites);
    EXPECT_EQ(d.desktop.accessibility().setFrame(d.main, rect(0, 0, 400, 300)).error().code,
              static_cast<std::int64_t>(AccessibilityErrorCode::actionUnsupported));
}

TEST(AXWindowManager, TheEnhancedInterfaceIsOffOnlyWhileTheFrameIsWritten) {
    struct Case {
        const char* name;
        std::optional<bool> enhanced;
        std::vector<std::string> writes;
    } cases[] = {
        {"on",
         true,
         {"app AXEnhancedUserInterface=false", "main AXSize={500, 400}", "main AXPosition={10, 40}",
          "main AXSize={500, 400}", "app AXEnhancedUserInterface=true"}},
        {"off", false, {"main AXSize={500, 400}", "main AXPosition={10, 40}", "main AXSize={500, 400}"}},
        {"absent", std::nullopt, {"main AXSize={500, 400}", "main AXPosition={10, 40}", "main AXSize={500, 400}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualExecutor executor;
        SimulatedDesktop desktop(executor);
        AXWindowManager manager(desktop.accessibility(), desktop.workspace(), desktop.displays());
        ProcessId pid =
            desktop.launch({.identity = {"org.example.reader", "Reader"}, .enhancedUserInterface = c.enhanced});
        auto window = desktop.openWindow(pid, {.frame = rect(200, 200, 300, 300)});
        desktop.takeLog();

        EXPECT_TRUE(manager.setAXFrame(rect(10, 40, 500, 400), window));
        std::vector<std::string> writes;
        for (const auto& call : desktop.log())
            if (call.operation == "setAttribute")
                writes.push_back((call.element == window ? "main " : "app ") + call.name + "=" + call.argument);
        EXPECT_EQ(writes, c.writes);
        auto after = desktop.accessibility().attribute(desktop.accessibility().applicationElement(pid),
                                                       AXNames::enhancedUserInterface);
        if (c.enhanced)
            EXPECT_EQ(after->boolean(), c.enhanced);
        else
            EXPECT_FALSE(after.ok());
    }
}

TEST(AXWindowManager, TheFirstRecordedFrameWinsUntilARestoreTakesIt) {
    Desk d;
    const WindowHash hash = d.main.hash();
    EXPECT_TRUE(d.manager.setAppKitFrame(rect(8, 8, 708, 859), d.main, true));
    EXPECT_EQ(d.manager.undoFrame(hash), rect(100, 200, 800, 600));  // window-system space
    EXPECT_TRUE(d.manager.setAppKitFrame(rect(724, 8, 708, 859), d.main, true));
    EXPECT_EQ(d.manager.undoFrame(hash), rect(100, 200, 800, 600));

    EXPECT_TRUE(d.manager.restorePreviousFrame(d.main));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(100, 100, 800, 600));
    EXPECT_EQ(d.manager.undoFrame(hash), std::nullopt);
    d.settle();
    EXPECT_FALSE(d.manager.restorePreviousFrame(d.main));
    EXPECT_TRUE(d.writes(d.main).empty());

    // The map can also be kept by the callers that read frames themselves.
    EXPECT_TRUE(d.manager.recordUndoFrameIfAbsent(hash, rect(1, 2, 300, 400)));
    EXPECT_FALSE(d.manager.recordUndoFrameIfAbsent(hash, rect(5, 6, 300, 400)));
    EXPECT_EQ(d.manager.takeUndoFrame(hash), rect(1, 2, 300, 400));
    EXPECT_EQ(d.manager.takeUndoFrame(hash), std::nullopt);
}

TEST(AXWindowManager, NothingIsRestoredThatWasNeverRecorded) {
    Desk d;
    // Never moved.
    EXPECT_FALSE(d.manager.restorePreviousFrame(d.main));
    EXPECT_TRUE(d.writes(d.main).empty());

    // An unreadable frame is not recorded.
    d.desktop.overrideAttribute(d.main, std::string(AXNames::position), V::ofOther("nonsense"), true);
    d.manager.saveUndoFrameIfNeeded(d.main);
    EXPECT_TRUE(d.manager.undoFramesByWindowHash().empty());
    EXPECT_FALSE(d.manager.restorePreviousFrame(d.main));

    // A restore whose write fails still uses up its entry.
    Desk e;
    e.manager.saveUndoFrameIfNeeded(e.main);
    auto permissions = e.desktop.permissions().state();
    permissions.accessibilityTrusted = false;
    e.desktop.permissions().set(permissions);
    EXPECT_FALSE(e.manager.restorePreviousFrame(e.main));
    EXPECT_TRUE(e.manager.undoFramesByWindowHash().empty());
}

TEST(AXWindowManager, AClosedWindowLeavesNoUndoEntry) {
    Desk d;
    auto other = d.desktop.openWindow(d.editor, {.title = "other.cpp", .frame = rect(300, 300, 600, 400)});
    d.manager.saveUndoFrameIfNeeded(d.main);
    d.manager.saveUndoFrameIfNeeded(other);
    ASSERT_EQ(d.manager.undoFramesByWindowHash().size(), 2u);

    d.desktop.closeWindow(d.main);
    d.executor.runUntilIdle();
    EXPECT_EQ(d.manager.undoFrame(d.main.hash()), std::nullopt);
    EXPECT_EQ(d.manager.undoFrame(other.hash()), rect(300, 200, 600, 400));
    EXPECT_FALSE(d.manager.restorePreviousFrame(d.main));

    // The application ending closes the rest.
    d.desktop.quit(d.editor);
    d.executor.runUntilIdle();
    EXPECT_TRUE(d.manager.undoFramesByWindowHash().empty());
}

TEST(AXWindowManager, AManagerThatWentHearsNoMoreClosedWindows) {
    ManualExecutor executor;
    SimulatedDesktop desktop(executor);
    ProcessId pid = desktop.launch({.identity = {"org.example.editor", "Editor"}});
    auto window = desktop.openWindow(pid, {.frame = rect(100, 100, 800, 600)});
    {
        AXWindowManager manager(desktop.accessibility(), desktop.workspace(), desktop.displays());
        manager.saveUndoFrameIfNeeded(window);
        desktop.closeWindow(window);  // its notice is posted while the manager still exists
    }
    executor.runUntilIdle();
    AXWindowManager later(desktop.accessibility(), desktop.workspace(), desktop.displays());
    desktop.quit(pid);
    executor.runUntilIdle();
    EXPECT_TRUE(later.undoFramesByWindowHash().empty());
}

TEST(AXWindowManager, ListsTheMovableStandardWindowsOfVisibleApplications) {
    Desk d;
    auto& desk = d.desktop;
    // Opened back to front: each window goes in front of the application's others.
    auto noSubrole =
        desk.openWindow(d.editor, {.title = "no subrole", .frame = rect(0, 0, 400, 300), .subrole = std::nullopt});
    auto oddSubrole = desk.openWindow(d.editor, {.title = "odd subrole", .frame = rect(0, 0, 400, 300)});
    desk.overrideAttribute(oddSubrole, std::string(AXNames::subrole), V::ofOther("42"));
    auto smallest = desk.openWindow(d.editor, {.title = "200 by 140", .frame = rect(0, 0, 200, 140)});
    desk.openWindow(d.editor, {.title = "narrow", .frame = rect(0, 0, 199, 600)});
    desk.openWindow(d.editor, {.title = "low", .frame = rect(0, 0, 600, 139)});
    desk.openWindow(d.editor, {.title = "minimized", .frame = rect(0, 0, 600, 400), .minimized = true});
    desk.openWindow(d.editor, {.title = "dialog", .frame = rect(0, 0, 600, 400), .subrole = "AXDialog"});
    desk.openWindow(d.editor, {.title = "pinned", .frame = rect(0, 0, 600, 400), .movable = false});
    desk.bringToFront(d.editor);

    ProcessId hidden = desk.launch({.identity = {"org.example.hidden", "Hidden"}});
    desk.openWindow(hidden, {.title = "hidden", .frame = rect(0, 0, 600, 400)});
    ASSERT_TRUE(desk.workspace().hide(hidden));
    ProcessId accessory =
        desk.launch({.identity = {"org.example.panel", "Panel"}, .activationPolicy = ActivationPolicy::accessory});
    desk.openWindow(accessory, {.title = "panel", .frame = rect(0, 0, 600, 400)});
    ProcessId mail = desk.launch({.identity = {"org.example.mail", "Mail"}});
    auto inbox = desk.openWindow(mail, {.title = "Inbox", .frame = rect(900, 100, 500, 500)});

    auto hashes = [](const std::vector<VisibleWindow>& list) {
        std::vector<WindowHash> out;
        for (const auto& w : list) out.push_back(w.hash);
        return out;
    };
    auto listed = d.manager.visibleStandardWindows();
    EXPECT_EQ(hashes(listed), (std::vector<WindowHash>{smallest.hash(), oddSubrole.hash(), noSubrole.hash(),
                                                       d.main.hash(), inbox.hash()}));
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0].element, smallest);
    EXPECT_EQ(listed[3].axFrame, rect(100, 100, 800, 600));

    EXPECT_EQ(hashes(d.manager.visibleStandardWindows(d.main.hash())),
              (std::vector<WindowHash>{smallest.hash(), oddSubrole.hash(), noSubrole.hash(), inbox.hash()}));
}

TEST(AXWindowManager, AWindowListedTwiceIsReturnedOnce) {
    Desk d;
    auto second = d.desktop.openWindow(d.editor, {.frame = rect(0, 0, 400, 300)});
    d.desktop.overrideAttribute(d.ax.applicationElement(d.editor), std::string(AXNames::windows),
                                V::ofElements({d.main, second, d.main}));
    auto listed = d.manager.visibleStandardWindows();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].element, d.main);
    EXPECT_EQ(listed[1].element, second);

    // A window list of the wrong kind leaves the application out.
    d.desktop.overrideAttribute(d.ax.applicationElement(d.editor), std::string(AXNames::windows), V::ofString("none"));
    EXPECT_TRUE(d.manager.visibleStandardWindows().empty());
}

}  // namespace
}  // namespace cvn
