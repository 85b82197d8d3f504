// Windows over EWMH and displays over XRandR, inside tests/desktop/x-session (the session X11WindowsTest.hpp
// describes), and a chord on the real tap that snaps a window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"
#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/InputTestSupport.hpp"
#include "Platform/Linux/Common/LinuxAccessibility.hpp"
#include "Platform/Linux/Common/UnavailablePorts.hpp"
#include "Platform/Linux/X11/X11Accessibility.hpp"
#include "Platform/Linux/X11/X11Displays.hpp"
#include "Platform/Linux/X11/X11InputTap.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "X11WindowFixtures.hpp"
#include "X11WindowsTest.hpp"
#include "XSessionSupport.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;
using test::eventually;

// ---- Displays -----------------------------------------------------------------------------------------------

TEST_F(X11WindowsTest, TwoMonitorsWithTheDocksStrutSubtractedAndTheirNamesAsIds) {
    auto screens = displays->screens();
    ASSERT_EQ(screens.size(), 2u);
    // LEFT is at the root's origin, so it is primary and first; window-system space has y up from its bottom.
    EXPECT_EQ(screens[0].frame, (Rect{{0, 0}, {1920, 1080}}));
    EXPECT_EQ(screens[0].visibleFrame, (Rect{{0, kDock}, {1920, 1080 - kDock}})) << "the dock at the bottom";
    EXPECT_EQ(screens[1].frame, (Rect{{1920, 0}, {1920, 1080}}));
    EXPECT_EQ(screens[1].visibleFrame, screens[1].frame) << "the strut spans LEFT only";
    // Monitors made with --setmonitor have no EDID: their names identify them; their numbers are the name atoms.
    EXPECT_EQ(screens[0].stableIdentifier, "LEFT");
    EXPECT_EQ(screens[1].stableIdentifier, "RIGHT");
    EXPECT_EQ(screens[0].number, x->atom("LEFT"));
    EXPECT_EQ(displays->primaryScreenHeight(), 1080);

    auto described = ScreenCoordinateConverter::currentScreens(*displays);
    ASSERT_EQ(described.size(), 2u);
    EXPECT_EQ(described[0].id(), "LEFT");
    EXPECT_TRUE(described[0].isPrimary);
    EXPECT_FALSE(described[1].isPrimary);
}

TEST_F(X11WindowsTest, AMonitorAddedAndRemovedWithXrandrReachesTheReconfigurationCallback) {
    std::vector<DisplayReconfiguration> heard;
    ObserverToken token =
        displays->addReconfigurationObserver([&](const DisplayReconfiguration& r) { heard.push_back(r); });
    ScopedObserver observer([&] { displays->removeReconfigurationObserver(token); });
    const std::uint32_t extra = x->atom("EXTRA");

    run("xrandr --setmonitor EXTRA 800/200x600/150+3040+480 none");
    ASSERT_TRUE(main.runUntil([&] { return heard.size() >= 2; }, 5s));
    EXPECT_EQ(heard[0], (DisplayReconfiguration{.number = extra, .beginning = true}));
    EXPECT_EQ(heard[1], (DisplayReconfiguration{.number = extra, .added = true}));
    auto screens = displays->screens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[2].stableIdentifier, "EXTRA");
    EXPECT_EQ(screens[2].frame, (Rect{{3040, 1080 - 480 - 600}, {800, 600}}));

    heard.clear();
    run("xrandr --delmonitor EXTRA");
    ASSERT_TRUE(main.runUntil([&] { return heard.size() >= 2; }, 5s));
    EXPECT_EQ(heard[1], (DisplayReconfiguration{.number = extra, .removed = true}));
    EXPECT_EQ(displays->screens().size(), 2u);
}

// ---- Reading windows ----------------------------------------------------------------------------------------

TEST_F(X11WindowsTest, AWindowReadsAsItsOuterFrameWithTitleRoleSubroleAndProcess) {
    XWindow w = window(at({{300, 200}, {400, 300}}, "Ünïcode title"));
    auto e = element(w);
    EXPECT_EQ(e.hash(), static_cast<WindowHash>(w)) << "the hash is the XID";
    EXPECT_EQ(ax->attribute(e, AXNames::role)->string(), "AXWindow");
    EXPECT_EQ(ax->attribute(e, AXNames::subrole)->string(), "AXStandardWindow");
    EXPECT_EQ(ax->attribute(e, AXNames::title)->string(), "Ünïcode title");
    EXPECT_EQ(ax->attribute(e, AXNames::minimized)->boolean(), false);
    EXPECT_EQ(*ax->processIdentifier(e), ::getpid());

    // The outer frame: the client area and the window manager's decoration around it.
    FrameExtents decoration = extents(w);
    EXPECT_GT(decoration.top, 0) << "openbox decorates the window";
    EXPECT_EQ(frame(w), X11Geometry::outerFrame(clientArea(w), decoration));
    EXPECT_TRUE(*ax->isAttributeSettable(e, AXNames::position));
    EXPECT_TRUE(*ax->isAttributeSettable(e, AXNames::size));
    EXPECT_FALSE(*ax->isAttributeSettable(e, AXNames::title));

    // Minimising goes through the window manager and reads back.
    ASSERT_TRUE(ax->setAttribute(e, AXNames::minimized, AccessibilityValue::ofBool(true)).ok());
    EXPECT_EQ(ax->attribute(e, AXNames::minimized)->boolean(), true);
    ASSERT_TRUE(ax->setAttribute(e, AXNames::minimized, AccessibilityValue::ofBool(false)).ok());
    EXPECT_EQ(ax->attribute(e, AXNames::minimized)->boolean(), false);

    // The menu side is not this backend's: it answers unavailable, saying why.
    auto menuBar = ax->attribute(ax->applicationElement(::getpid()), AXNames::menuBar);
    ASSERT_FALSE(menuBar);
    EXPECT_EQ(menuBar.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::unavailable));
    EXPECT_EQ(menuBar.error().description, "menus come later");
    EXPECT_FALSE(ax->capabilities().menus);
    EXPECT_TRUE(ax->capabilities().windows);

    // A window that has gone is an invalid element, and said to be gone once.
    std::vector<WindowHash> closed;
    ObserverToken token = ax->addWindowDestroyedObserver([&](WindowHash h) { closed.push_back(h); });
    ScopedObserver observer([&] { ax->removeWindowDestroyedObserver(token); });
    close(w);
    ASSERT_TRUE(main.runUntil([&] { return !closed.empty(); }, 5s));
    main.runUntil([] { return false; }, 50ms);
    EXPECT_EQ(closed, std::vector<WindowHash>{static_cast<WindowHash>(w)});
    EXPECT_EQ(ax->attribute(e, AXNames::title).error().code,
              static_cast<std::int64_t>(AccessibilityErrorCode::invalidElement));
}

TEST_F(X11WindowsTest, WindowTypesGiveSubrolesAndTheDockCannotBeMoved) {
    XWindow dialog = window(ofType("_NET_WM_WINDOW_TYPE_DIALOG"));
    XWindow utility = window(ofType("_NET_WM_WINDOW_TYPE_UTILITY"));
    EXPECT_EQ(ax->attribute(element(dialog), AXNames::subrole)->string(), "AXDialog");
    EXPECT_EQ(ax->attribute(element(utility), AXNames::subrole)->string(), "AXFloatingWindow");

    // trayer is the dock.
    std::optional<XWindow> dock;
    for (XWindow w : x->clientList())
        if (x->property32(w, "_NET_WM_STRUT_PARTIAL", "CARDINAL")) dock = w;
    ASSERT_TRUE(dock);
    EXPECT_FALSE(*ax->isAttributeSettable(element(*dock), AXNames::position));
    auto refused = ax->setAttribute(element(*dock), AXNames::position, AccessibilityValue::ofPoint({10, 10}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::notSettable));
}

TEST_F(X11WindowsTest, ThePointerFindsTheTopmostWindowAndTheApplicationItsWindows) {
    XWindow below = window(at({{2100, 200}, {500, 400}}, "below"));
    XWindow above = window(at({{2300, 300}, {500, 400}}, "above"));
    activate(above);
    ASSERT_TRUE(manager->setAXFrame({{2100, 200}, {500, 400}}, element(below)));
    ASSERT_TRUE(manager->setAXFrame({{2300, 300}, {500, 400}}, element(above)));

    EXPECT_EQ(*ax->elementAtPosition({2350, 350}), element(above)) << "where both are, the one on top";
    EXPECT_EQ(*ax->elementAtPosition({2150, 250}), element(below));
    EXPECT_TRUE(ax->elementAtPosition({3800, 20})->isNull()) << "nothing there";
    EXPECT_EQ(manager->windowUnderCursor({2150, 250}), element(below));
    EXPECT_EQ(manager->windowUnderCursor({3800, 20}), element(above)) << "else the focused window";

    auto app = ax->applicationElement(::getpid());
    auto windows = ax->attribute(app, AXNames::windows)->elements();
    ASSERT_TRUE(windows);
    ASSERT_GE(windows->size(), 2u);
    EXPECT_EQ(windows->front(), element(above)) << "topmost first";
    EXPECT_EQ(ax->attribute(app, AXNames::focusedWindow)->element(), element(above));
    EXPECT_EQ(ax->attribute(app, AXNames::frontmost)->boolean(), true);
    EXPECT_EQ(manager->focusedWindow(), element(above));
    auto listed = manager->visibleStandardWindows();
    EXPECT_TRUE(
        std::any_of(listed.begin(), listed.end(), [&](const VisibleWindow& v) { return v.element == element(below); }));

    EXPECT_EQ(ax->attribute(ax->applicationElement(999999), AXNames::windows).error().code,
              static_cast<std::int64_t>(AccessibilityErrorCode::invalidElement))
        << "no such process";
}

// ---- Writing frames -----------------------------------------------------------------------------------------

TEST_F(X11WindowsTest, AFrameWriteLandsExactlyAndIsReadBack) {
    XWindow w = window();
    const Rect target{{2000, 100}, {640, 480}};  // on RIGHT
    ASSERT_TRUE(manager->setAXFrame(target, element(w)));
    EXPECT_EQ(frame(w), target);
    EXPECT_EQ(clientArea(w), X11Geometry::clientFrame(target, extents(w))) << "the decoration is inside the frame";

    // Window-system space is flipped at LEFT's height.
    ASSERT_TRUE(manager->setAppKitFrame({{100, 80}, {500, 400}}, element(w), false));
    EXPECT_EQ(frame(w), (Rect{{100, 1080 - 80 - 400}, {500, 400}}));
}

TEST_F(X11WindowsTest, AMaximisedWindowIsUnmaximisedAndSnaps) {
    XWindow w = window();
    activate(w);
    maximise(w);

    const Rect leftHalf{{0, 0}, {960, 1080 - kDock}};
    ASSERT_TRUE(manager->setAXFrame(leftHalf, element(w)));
    EXPECT_EQ(frame(w), leftHalf);
    EXPECT_FALSE(hasState(w, "_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_FALSE(hasState(w, "_NET_WM_STATE_MAXIMIZED_HORZ"));
}

TEST_F(X11WindowsTest, AFrameWriteTheWindowManagerRefusesReportsFailure) {
    // A full-screen window stays on its monitor whatever it is asked.
    XWindow w = window(inState("_NET_WM_STATE_FULLSCREEN"));
    ASSERT_TRUE(eventually([&] { return frame(w) == Rect{{0, 0}, {1920, 1080}}; }));
    EXPECT_FALSE(manager->setAXFrame({{300, 300}, {400, 300}}, element(w)));
    EXPECT_EQ(frame(w), (Rect{{0, 0}, {1920, 1080}}));
    auto status = ax->setAttribute(element(w), AXNames::position, AccessibilityValue::ofPoint({300, 300}));
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::cannotComplete));
}

TEST_F(X11WindowsTest, AWindowClosedAfterASnapLeavesNoUndoEntry) {
    XWindow w = window();
    ASSERT_TRUE(manager->setAppKitFrame({{0, kDock}, {960, 1080 - kDock}}, element(w), true));
    ASSERT_TRUE(manager->undoFrame(static_cast<WindowHash>(w)));
    close(w);
    EXPECT_TRUE(main.runUntil([&] { return !manager->undoFrame(static_cast<WindowHash>(w)); }, 5s));
    EXPECT_TRUE(manager->undoFramesByWindowHash().empty());
}

// The AT-SPI side of the Linux port, counting every call that would reach the accessibility bus.
class CountingMenuSide final : public Accessibility {
public:
    AccessibilityCapabilities capabilities() const override { return inner_->capabilities(); }
    AccessibilityElement applicationElement(ProcessId pid) override { return inner_->applicationElement(pid); }
    AccessibilityElement systemWideElement() override { return inner_->systemWideElement(); }
    Result<AccessibilityElement> elementAtPosition(Point point) override {
        ++calls;
        return inner_->elementAtPosition(point);
    }
    Result<ProcessId> processIdentifier(const AccessibilityElement& e) override {
        ++calls;
        return inner_->processIdentifier(e);
    }
    Result<AccessibilityValue> attribute(const AccessibilityElement& e, std::string_view name) override {
        ++calls;
        return inner_->attribute(e, name);
    }
    Status setAttribute(const AccessibilityElement& e, std::string_view name, const AccessibilityValue& v) override {
        ++calls;
        return inner_->setAttribute(e, name, v);
    }
    Result<bool> isAttributeSettable(const AccessibilityElement& e, std::string_view name) override {
        ++calls;
        return inner_->isAttributeSettable(e, name);
    }
    Status performAction(const AccessibilityElement& e, std::string_view action) override {
        ++calls;
        return inner_->performAction(e, action);
    }
    Status setFrame(const AccessibilityElement& e, const Rect& frame) override {
        ++calls;
        return inner_->setFrame(e, frame);
    }
    ObserverToken addFocusedElementObserver(FocusHandler h) override {
        return inner_->addFocusedElementObserver(std::move(h));
    }
    bool removeFocusedElementObserver(ObserverToken t) override { return inner_->removeFocusedElementObserver(t); }
    ObserverToken addWindowDestroyedObserver(WindowDestroyedHandler h) override {
        return inner_->addWindowDestroyedObserver(std::move(h));
    }
    bool removeWindowDestroyedObserver(ObserverToken t) override { return inner_->removeWindowDestroyedObserver(t); }

    int calls = 0;

private:
    std::unique_ptr<Accessibility> inner_ = makeUnavailableAccessibility("no accessibility bus here");
};

TEST_F(X11WindowsTest, FrameWritesThroughTheLinuxPortAreTheWindowSidesAloneAndNeverAskAtspi) {
    auto windowSide = X11Accessibility::open(main, env, makeUnavailableAccessibility("answered by the other side"));
    ASSERT_TRUE(windowSide.ok());
    auto counting = std::make_unique<CountingMenuSide>();
    CountingMenuSide& menus = *counting;
    LinuxAccessibility port(std::move(windowSide).value(), std::move(counting));
    AXWindowManager linuxManager(port, *workspace, *displays);
    EXPECT_TRUE(port.capabilities().frameWrites);

    XWindow w = window();
    AccessibilityElement e = *port.elementAtPosition({300, 250});
    menus.calls = 0;
    for (const Rect& target : {Rect{{0, 0}, {960, 1080 - kDock}}, Rect{{960, 0}, {960, 1080 - kDock}}}) {
        ASSERT_TRUE(linuxManager.setAXFrame(target, e));
        EXPECT_EQ(frame(w), target);
    }
    EXPECT_EQ(menus.calls, 0) << "a frame write reads and writes windows only";
}

// ---- The focused window's frame, read aside -------------------------------------------------------------------

// The X server's process: the peer of a local connection to it.
pid_t xServer(XcbConnection& x) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(xcb_get_file_descriptor(x.raw()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return 0;
    return peer.pid;
}

TEST_F(X11WindowsTest, TheFocusedWindowsFrameIsReadAsideAndAStalledServerCostsTheBoundAndNoMore) {
    XWindow w = window(at({{300, 200}, {400, 300}}, "Focused"));
    activate(w);
    std::optional<Result<FocusedWindowFrame>> answer;
    auto read = [&](Accessibility& port) {
        answer.reset();
        const auto started = std::chrono::steady_clock::now();
        port.readFocusedWindowFrame(main, [&](Result<FocusedWindowFrame> reading) { answer = std::move(reading); });
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5ms) << "the call returns at once";
        EXPECT_FALSE(answer) << "never inside the call";
        return started;
    };
    read(*ax);
    ASSERT_TRUE(main.runUntil([&] { return answer.has_value(); }, 5s));
    ASSERT_TRUE(*answer) << answer->error().description;
    EXPECT_EQ((*answer)->window, element(w));
    EXPECT_EQ((*answer)->frame, frame(w)) << "the outer frame, as the attributes read it";

    // Through the Linux port: the window side's.
    auto windowSide = X11Accessibility::open(main, env, makeUnavailableAccessibility("answered by the other side"));
    ASSERT_TRUE(windowSide.ok());
    LinuxAccessibility port(std::move(windowSide).value(), std::make_unique<CountingMenuSide>());
    read(port);
    ASSERT_TRUE(main.runUntil([&] { return answer.has_value(); }, 5s));
    ASSERT_TRUE(*answer);
    EXPECT_EQ((*answer)->frame, frame(w));

    // The server stops answering: the reading gives up after its 50 ms.
    const pid_t server = xServer(*x);
    ASSERT_GT(server, 0);
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    const auto started = read(*ax);
    const bool came = main.runUntil([&] { return answer.has_value(); }, 3s);
    const auto took = std::chrono::steady_clock::now() - started;
    ::kill(server, SIGCONT);
    ASSERT_TRUE(came);
    std::printf("a stalled server's reading answered after %.1f ms\n",
                std::chrono::duration<double, std::milli>(took).count());
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error().code, static_cast<std::int64_t>(AccessibilityErrorCode::cannotComplete));
    EXPECT_GE(took, 45ms);
    EXPECT_LT(took, 1s);

    // What a reading through the attributes does meanwhile: it holds its caller as long as the server stalls.
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    std::atomic<bool> returned{false};
    std::thread held([&] {
        static_cast<void>(manager->axFrame(element(w)));
        returned = true;
    });
    std::this_thread::sleep_for(300ms);
    const bool heldAll = !returned;
    ::kill(server, SIGCONT);
    held.join();
    EXPECT_TRUE(heldAll) << "the attribute read waited for the stalled server";

    // Once it answers again, so does the next reading; the late replies were left behind.
    read(*ax);
    ASSERT_TRUE(main.runUntil([&] { return answer.has_value(); }, 5s));
    ASSERT_TRUE(*answer);
    EXPECT_EQ((*answer)->window, element(w));
    EXPECT_EQ((*answer)->frame, frame(w));
}

// ---- End to end: the chord on the real tap moves the window -------------------------------------------------

constexpr std::uint16_t kLeftArrow = 123, kDelete = 51;

struct ChordSnapTest : X11SnapEngineTest {
    VirtualClock clock;
    ManualExecutor tapExecutor{clock};
    ManualExecutor ticks{clock};
    VirtualClock retryClock;
    ManualExecutor retries{retryClock};
    std::unique_ptr<X11InputTap> tap;
    std::shared_ptr<CGEventTapManager> tapManager;
    Guarded<int> snaps;  // finished on the main executor

    void SetUp() override {
        X11SnapEngineTest::SetUp();
        if (HasFatalFailure()) return;
        auto opened = X11InputTap::open(env, &retries);
        ASSERT_TRUE(opened.ok()) << opened.error().description;
        tap = std::move(opened).value();
        // The rule callback comes on the tap's thread: it only hands the layout to the main executor.
        CGEventTapManager::Callbacks callbacks([this](const TriggerRule& rule) {
            SnapLayout layout = rule.name == "restore" ? SnapLayout::restorePrevious : SnapLayout::leftHalf;
            main.post([this, layout] {
                snap(layout);
                snaps.withLock([](int& n) { ++n; });
            });
        });
        tapManager = CGEventTapManager::create({*tap, tapExecutor, clock, &ticks}, callbacks);
        ASSERT_TRUE(tapManager->start());
        const auto chord = CVNModifierFlags::control | CVNModifierFlags::option;
        tapManager->updateRules({test::keyRule("left half", KeyPressMode::singlePress, kLeftArrow, chord),
                                 test::keyRule("restore", KeyPressMode::singlePress, kDelete, chord)});
        ASSERT_TRUE(tapManager->status().refused.empty());
    }
    void TearDown() override {
        tapManager.reset();
        tap.reset();
        X11SnapEngineTest::TearDown();
    }

    void snap(SnapLayout layout) { engine->snapFocusedWindow(layout); }
    void press(const std::string& key) {
        int before = snaps.copy();
        run("xdotool key super+alt+" + key);
        ASSERT_TRUE(main.runUntil([&] { return snaps.copy() > before; }, 5s)) << "the chord reached the rule";
    }
};

TEST_F(ChordSnapTest, ControlOptionLeftSnapsToTheLeftHalfOfTheUsableFrameAndRestoreGoesBack) {
    struct Case {
        const char* monitor;
        Rect start;     // event space
        Rect leftHalf;  // event space: the usable frame's left half
    };
    const Case cases[] = {
        {"LEFT", {{500, 300}, {600, 400}}, {{0, 0}, {960, 1080 - kDock}}},
        {"RIGHT", {{2500, 250}, {700, 500}}, {{1920, 0}, {960, 1080}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monitor);
        XWindow w = window();
        activate(w);
        ASSERT_TRUE(manager->setAXFrame(c.start, element(w)));
        ASSERT_EQ(frame(w), c.start);

        press("Left");
        EXPECT_EQ(frame(w), c.leftHalf);
        press("BackSpace");
        EXPECT_EQ(frame(w), c.start) << "restorePrevious puts it back";
        EXPECT_FALSE(engine->windowManager().undoFrame(static_cast<WindowHash>(w))) << "the restore took the entry";
        close(w);
    }
}

TEST_F(ChordSnapTest, AWindowTheWindowManagerMaximisedSnapsAndRestoresToWhereItWas) {
    XWindow w = window();
    activate(w);
    maximise(w);
    const auto maximised = frame(w);
    ASSERT_TRUE(maximised);

    press("Left");
    EXPECT_EQ(frame(w), (Rect{{0, 0}, {960, 1080 - kDock}}));
    EXPECT_FALSE(hasState(w, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    press("BackSpace");
    EXPECT_EQ(frame(w), maximised) << "the frame it had, though no longer maximised";
}

}  // namespace
}  // namespace cvn::linux_backend
