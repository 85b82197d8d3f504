// Set-ups common on real desktops, inside tests/desktop/x-session (the session X11WindowsTest.hpp describes): an
// application with a process per window, terminals that size themselves in character cells, several desktops, a
// primary monitor away from the root window's origin, GNOME's work areas and client-side decorations, pasting into
// terminals. The tests
// named WithoutWindowManager run in a session without one (nothing rewrites the root's work areas there).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Actions/AppActions.hpp"
#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "CVNKit/Actions/Windows/AutoTilingEngine.hpp"
#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"
#include "CVNKit/Actions/Windows/SnapGeometry.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "Platform/Linux/Common/UnavailablePorts.hpp"
#include "Platform/Linux/X11/X11Geometry.hpp"
#include "Platform/Linux/X11/X11InputTap.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "X11WindowsTest.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;
using test::eventually;

struct X11DesktopSetupsTest : X11SnapEngineTest {
    AXWindowManager& windows() { return engine->windowManager(); }
    void setCardinals(XWindow w, const std::string& name, const std::vector<std::uint32_t>& values) {
        xcb_change_property(x->raw(), XCB_PROP_MODE_REPLACE, w, x->atom(name), XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
        xcb_flush(x->raw());
    }
    void removeProperty(XWindow w, const std::string& name) {
        xcb_delete_property(x->raw(), w, x->atom(name));
        xcb_flush(x->raw());
    }
    std::vector<Rect> visibleFrames() {
        std::vector<Rect> frames;
        for (const auto& screen : displays->screens()) frames.push_back(screen.visibleFrame);
        return frames;
    }
    std::vector<AccessibilityElement> windowsOf(ProcessId pid) {
        auto listed = ax->attribute(ax->applicationElement(pid), AXNames::windows);
        if (!listed || !listed->elements()) return {};
        return *listed->elements();
    }
};

bool holds(const std::vector<AccessibilityElement>& list, const AccessibilityElement& element) {
    return std::find(list.begin(), list.end(), element) != list.end();
}

// ---- An application with a process per window --------------------------------------------------------------

TEST_F(X11DesktopSetupsTest, TwoXtermsAreOneApplicationAndTheActiveOneIsItsFocusedWindow) {
    XWindow first = xterm({"-geometry", "80x24+100+100"});
    XWindow second = xterm({"-geometry", "80x24+900+300"});
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(x->windowPid(first), x->windowPid(second)) << "a process each";
    activate(second);

    // The workspace names the application by one of its processes; either finds all of its windows.
    auto front = realWorkspace->frontmostApplication();
    ASSERT_TRUE(front);
    for (int pid : {*x->windowPid(first), *x->windowPid(second)}) {
        SCOPED_TRACE(pid);
        auto listed = windowsOf(pid);
        EXPECT_TRUE(holds(listed, element(first)));
        EXPECT_TRUE(holds(listed, element(second)));
        EXPECT_EQ(ax->attribute(ax->applicationElement(pid), AXNames::focusedWindow)->element(), element(second));
    }
    EXPECT_EQ(windows().focusedWindow(), element(second));

    // Snapping the focused window moves the active xterm and leaves the other where it was.
    const auto firstBefore = frame(first);
    const auto secondBefore = frame(second);
    ASSERT_TRUE(engine->snapFocusedWindow(SnapLayout::leftHalf));
    EXPECT_EQ(frame(first), firstBefore);
    EXPECT_NE(frame(second), secondBefore);
    EXPECT_LT(frame(second)->minX() + frame(second)->width() / 2, 960) << "on the left half of LEFT";

    // Both are listed, so both are tiled, saved and magnetic neighbours.
    auto listed = windows().visibleStandardWindows();
    auto has = [&](XWindow w) {
        return std::any_of(listed.begin(), listed.end(), [&](const VisibleWindow& v) { return v.element == element(w); });
    };
    EXPECT_TRUE(has(first));
    EXPECT_TRUE(has(second));
}

// ---- Terminals that size themselves in character cells ----------------------------------------------------

TEST_F(X11DesktopSetupsTest, AnXtermTakesTheHalfItsCellsAllowWhereItWasAskedAndTheWriteEndsThere) {
    // Writes that wait an hour for a frame the window never takes: each must be done as soon as the window has
    // the size its cells allow.
    X11Accessibility::Options patience;
    patience.writeTimeout = 2h;
    patience.settleTime = 1h;
    auto patient = X11Accessibility::open(main, env, makeUnavailableAccessibility("menus come later"), patience);
    ASSERT_TRUE(patient.ok());
    SnapEngine patientEngine(**patient, *realWorkspace, *displays);
    patientEngine.updateConfig(engine->config(), {});

    XWindow t = xterm();
    ASSERT_FALSE(HasFailure());
    const auto hints =
        X11Geometry::sizeHints(x->property32(t, "WM_NORMAL_HINTS", "WM_SIZE_HINTS").value_or(std::vector<std::uint32_t>{}));
    ASSERT_GT(hints.increment.width, 1) << "xterm sizes itself in cells";
    // The frame the cells allow for a target: its origin kept, its size rounded down to whole cells.
    auto allowed = [&](const Rect& target) {
        Rect client = X11Geometry::clientFrame(target, extents(t));
        client.size = X11Geometry::allowedClientSize(client.size, hints);
        return X11Geometry::outerFrame(client, extents(t));
    };

    ASSERT_TRUE(patientEngine.snapFocusedWindow(SnapLayout::leftHalf));
    EXPECT_EQ(frame(t), allowed({{0, 0}, {960, 1080 - kDock}}));
    EXPECT_EQ(frame(t)->origin, (Point{0, 0})) << "at the corner asked for, not centred in the half";
    ASSERT_TRUE(patientEngine.snapFocusedWindow(SnapLayout::rightHalf));
    EXPECT_EQ(frame(t), allowed({{960, 0}, {960, 1080 - kDock}}));

    // A modifier resize writes a size between cells on every pointer move.
    const Rect between{{300, 200}, {703, 411}};
    const AccessibilityElement terminal = (*patient)->windowElement(t);
    ASSERT_TRUE(patientEngine.windowManager().setAXFrame(between, terminal));
    EXPECT_EQ(frame(t), allowed(between));
    ASSERT_TRUE((*patient)->setAttribute(terminal, AXNames::size, AccessibilityValue::ofSize({500, 333})));
    EXPECT_EQ(frame(t), allowed({{300, 200}, {500, 333}}));
}

// ---- Several desktops ---------------------------------------------------------------------------------------

TEST_F(X11DesktopSetupsTest, WindowsOfAnotherDesktopAreNeitherListedNorTiledButStickyOnesAre) {
    run("xdotool set_num_desktops 2");
    ScopedObserver oneDesktopAgain([] { (void)std::system("xdotool set_num_desktops 1"); });
    ASSERT_TRUE(eventually([&] {
        auto count = x->property32(x->root(), "_NET_NUMBER_OF_DESKTOPS", "CARDINAL");
        return count && count->front() == 2;
    }));
    XWindow here = window(at({{100, 100}, {500, 400}}, "here"));
    XWindow elsewhere = window(at({{700, 100}, {500, 400}}, "elsewhere"));
    test::PlainWindowSpec sticky = at({{300, 500}, {500, 400}}, "everywhere");
    sticky.desktop = 0xFFFFFFFF;
    XWindow everywhere = window(sticky);
    run("xdotool set_desktop_for_window " + std::to_string(elsewhere) + " 1");
    ASSERT_TRUE(eventually([&] {
        auto desktop = x->property32(elsewhere, "_NET_WM_DESKTOP", "CARDINAL");
        return desktop && desktop->front() == 1;
    }));

    auto listed = windowsOf(::getpid());
    EXPECT_TRUE(holds(listed, element(here)));
    EXPECT_TRUE(holds(listed, element(everywhere))) << "a window on every desktop is on this one";
    EXPECT_FALSE(holds(listed, element(elsewhere)));
    auto visible = windows().visibleStandardWindows();
    EXPECT_FALSE(std::any_of(visible.begin(), visible.end(),
                             [&](const VisibleWindow& v) { return v.element == element(elsewhere); }));

    // Tiling LEFT arranges the two windows of this desktop, not the one of the other.
    const auto before = frame(elsewhere);
    AutoTilingConfig columns;
    columns.mode = TilingLayoutMode::equalColumns;
    WindowSnapConfig noPadding;
    noPadding.gapPadding = 0;
    noPadding.outerPadding = 0;
    auto screens = ScreenCoordinateConverter::currentScreens(*displays);
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(AutoTilingManager(windows()).tileWindows(screens.front(), columns, noPadding), 2);
    EXPECT_EQ(frame(here)->width(), 960);
    EXPECT_EQ(frame(everywhere)->width(), 960);
    EXPECT_EQ(frame(elsewhere), before);
}

// ---- GNOME's work areas and client-side decorations --------------------------------------------------------

TEST_F(X11DesktopSetupsTest, WithoutWindowManagerTheWorkAreasOneWouldPublishAreEachMonitorsUsableFrame) {
    const XWindow root = x->root();
    ScopedObserver clean([&] {
        for (const char* name : {"_GTK_WORKAREAS_D0", "_GTK_WORKAREAS_D1", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP"})
            removeProperty(root, name);
        (void)std::system("xrandr --setmonitor RIGHT 1920/508x1080/286+1920+0 none 2>/dev/null");
    });
    // GNOME's top bar takes 32 from LEFT on the first desktop; on the second a panel takes 64 from RIGHT's top.
    setCardinals(root, "_GTK_WORKAREAS_D0", {0, 32, 1920, 1048, 1920, 0, 1920, 1080});
    setCardinals(root, "_GTK_WORKAREAS_D1", {1920, 64, 1920, 1016, 0, 0, 1920, 1080});
    const std::vector<Rect> firstDesktop{{{0, 0}, {1920, 1048}}, {{1920, 0}, {1920, 1080}}};
    EXPECT_TRUE(eventually([&] { return visibleFrames() == firstDesktop; })) << "window-system space, y up";
    setCardinals(root, "_NET_CURRENT_DESKTOP", {1});
    const std::vector<Rect> secondDesktop{{{0, 0}, {1920, 1080}}, {{1920, 0}, {1920, 1016}}};
    EXPECT_TRUE(eventually([&] { return visibleFrames() == secondDesktop; })) << "the current desktop's";

    // Without GNOME's, _NET_WORKAREA is one rectangle for the whole root: it says something of one monitor only.
    removeProperty(root, "_GTK_WORKAREAS_D0");
    removeProperty(root, "_GTK_WORKAREAS_D1");
    setCardinals(root, "_NET_CURRENT_DESKTOP", {0});
    setCardinals(root, "_NET_WORKAREA", {0, 0, 3840, 1000});
    const std::vector<Rect> whole{{{0, 0}, {1920, 1080}}, {{1920, 0}, {1920, 1080}}};
    EXPECT_TRUE(eventually([&] { return visibleFrames() == whole; })) << "two monitors: no docks, no work areas";
    run("xrandr --delmonitor RIGHT");
    const std::vector<Rect> oneMonitor{{{0, 80}, {1920, 1000}}};
    EXPECT_TRUE(eventually([&] { return visibleFrames() == oneMonitor; }));
}

TEST_F(X11DesktopSetupsTest, AClientSideDecoratedWindowIsItsFrameWithoutItsShadow) {
    // As a GTK window draws its own title bar: no frame of the window manager's, a shadow inside its client area.
    test::PlainWindowSpec spec = at({{400, 300}, {540, 446}}, "decorates itself");
    spec.undecorated = true;
    XWindow w = window(spec);
    ASSERT_EQ(extents(w), FrameExtents{}) << "openbox draws no frame round it";
    setCardinals(w, "_GTK_FRAME_EXTENTS", {20, 20, 16, 30});
    const Rect client = clientArea(w);
    const Rect visible{{client.minX() + 20, client.minY() + 16}, {client.width() - 40, client.height() - 46}};
    EXPECT_TRUE(eventually([&] { return frame(w) == visible; }));

    // A snap puts what the user sees in the half; the shadow reaches past it.
    ASSERT_TRUE(windows().setAXFrame({{0, 0}, {960, 1080 - kDock}}, element(w)));
    EXPECT_EQ(frame(w), (Rect{{0, 0}, {960, 1080 - kDock}}));
    EXPECT_EQ(clientArea(w), (Rect{{-20, -16}, {1000, 1080 - kDock + 46}}));
}

// ---- A primary monitor away from the root window's origin ---------------------------------------------------

TEST_F(X11DesktopSetupsTest, WithTheRightMonitorPrimaryTheTapWindowsAndDisplaysShareItsCornerAsOrigin) {
    // The tap is running before the monitors change, as the program's is.
    auto opened = X11InputTap::open(env);
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    auto tap = std::move(opened).value();
    Guarded<std::vector<Point>> moves;
    auto created = tap->createTap(eventMask({InputEventType::mouseMoved}), [&](InputEvent& event) {
        moves.withLock([&](std::vector<Point>& all) { all.push_back(event.location); });
        return TapVerdict::pass;
    });
    ASSERT_TRUE(created.ok());

    // A laptop panel on the right made primary.
    run("xrandr --delmonitor RIGHT && xrandr --setmonitor '*RIGHT' 1920/508x1080/286+1920+0 none");
    ScopedObserver asBefore([] {
        (void)std::system("xrandr --delmonitor RIGHT && xrandr --setmonitor RIGHT 1920/508x1080/286+1920+0 none");
    });
    ASSERT_TRUE(eventually([&] {
        auto screens = displays->screens();
        return !screens.empty() && screens.front().stableIdentifier == "RIGHT";
    }));

    // Displays: RIGHT at the origin of window-system space, LEFT to its left with the dock; Qt's root coordinates
    // are the primary's corner away.
    auto screens = displays->screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, (Rect{{0, 0}, {1920, 1080}}));
    EXPECT_EQ(screens[1].frame, (Rect{{-1920, 0}, {1920, 1080}}));
    EXPECT_EQ(screens[1].visibleFrame, (Rect{{-1920, kDock}, {1920, 1080 - kDock}}));
    EXPECT_EQ(displays->primaryScreenDesktopOrigin(), (Point{1920, 0}));

    // A window on RIGHT reads from RIGHT's corner.
    XWindow w = window(at({{2100, 200}, {500, 400}}, "on the right"));
    const Rect root = X11Geometry::outerFrame(clientArea(w), extents(w));
    EXPECT_EQ(frame(w), (Rect{{root.minX() - 1920, root.minY()}, root.size}));

    // The pointer over it, as the tap reports it, finds it.
    moves.withLock([](std::vector<Point>& all) { all.clear(); });
    run("xdotool mousemove 2250 350 && xdotool mousemove_relative 1 1");
    ASSERT_TRUE(eventually([&] {
        auto all = moves.copy();
        return !all.empty() && all.back() == Point{331, 351};
    })) << "root (2251, 351) is (331, 351) from RIGHT's corner";
    EXPECT_EQ(*ax->elementAtPosition({331, 351}), element(w));
    EXPECT_EQ(windows().windowUnderCursor({331, 351}), element(w));

    // At the primary's left edge the pointer is in its left-half zone.
    moves.withLock([](std::vector<Point>& all) { all.clear(); });
    run("xdotool mousemove 1923 500 && xdotool mousemove_relative 1 0");
    ASSERT_TRUE(eventually([&] {
        auto all = moves.copy();
        return !all.empty() && all.back() == Point{4, 500};
    }));
    const auto described = ScreenCoordinateConverter::currentScreens(*displays);
    const double height = ScreenCoordinateConverter::primaryScreenHeight(described);
    auto zone = SnapGeometry::detectSnapTarget(ScreenCoordinateConverter::cgPointToAppKit({4, 500}, height), described,
                                               WindowSnapConfig{}, {}, false);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->title(), "Left Half");
    EXPECT_EQ(zone->display().id(), "RIGHT");

    // A click the program posts lands where it says.
    MousePost move;
    move.location = {500, 600};
    ASSERT_TRUE(tap->postMouse(move).ok());
    ASSERT_TRUE(eventually([&] {
        xcb_connection_t* c = x->raw();
        XcbReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, x->root()), nullptr));
        return pointer && pointer->root_x == 2420 && pointer->root_y == 600;
    }));
    created.value().reset();
}

// ---- Pasting into a terminal ---------------------------------------------------------------------------------

TEST_F(X11DesktopSetupsTest, ThePasteChordIsCtrlShiftVForATerminalsEntryAndCtrlVForAPlainOne) {
    // Two test clients whose desktop entries, in the test's data folder, name them by their window class.
    test::TemporaryFolder data;
    std::filesystem::create_directories(data / "applications");
    std::ofstream(data / "applications" / "org.example.Console.desktop")
        << "[Desktop Entry]\nType=Application\nName=Console\nExec=console\nStartupWMClass=ExampleConsole\n"
           "Categories=System;TerminalEmulator;\n";
    std::ofstream(data / "applications" / "org.example.Notes.desktop")
        << "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\nStartupWMClass=ExampleNotes\n"
           "Categories=Utility;TextEditor;\n";
    MapEnvironment sessionEnv{{"DISPLAY", env.get("DISPLAY").value_or("")},
                              {"XDG_DATA_HOME", data.path().string()},
                              {"XDG_DATA_DIRS", "/usr/share"}};
    auto workspace = X11Workspace::start(main, sessionEnv);
    auto opened = X11InputTap::open(sessionEnv);
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    auto tap = std::move(opened).value();

    // The modifiers held as the V key reached the client window that has the focus.
    constexpr int kV = 47 + 8;  // the V key (evdev 47), X keycode
    auto pasteReceivedBy = [&](const std::string& wmClass) -> std::optional<int> {
        test::PlainWindowSpec spec = at({{300, 200}, {400, 300}}, wmClass);
        spec.wmClass = wmClass + '\0' + wmClass + '\0';
        XWindow w = window(spec);
        const std::uint32_t keys = XCB_EVENT_MASK_KEY_PRESS;
        xcb_change_window_attributes(x->raw(), w, XCB_CW_EVENT_MASK, &keys);
        activate(w);
        EXPECT_TRUE(eventually([&] {
            auto front = workspace->frontmostApplication();
            return front && front->identity.localizedName == wmClass.substr(7);
        })) << "the workspace names the client by its entry";
        AppActions::postPaste(*tap, *workspace);
        std::optional<int> received;
        eventually([&] {
            while (auto* event = xcb_poll_for_event(x->raw())) {
                if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
                    if (press->event == w && press->detail == kV) received = press->state;
                }
                std::free(event);
            }
            return received.has_value();
        });
        close(w);
        return received;
    };
    const int control = XCB_MOD_MASK_CONTROL, shift = XCB_MOD_MASK_SHIFT;
    EXPECT_EQ(pasteReceivedBy("ExampleConsole"), control | shift);
    EXPECT_EQ(pasteReceivedBy("ExampleNotes"), control);

    // xterm's own entry says it is a terminal too.
    XWindow terminal = xterm();
    ASSERT_TRUE(eventually([&] {
        auto front = workspace->frontmostApplication();
        return front && front->processIdentifier == *x->windowPid(terminal);
    }));
    EXPECT_EQ(AppActions::pasteFlags(*workspace), EventFlags::command | EventFlags::shift);
}

}  // namespace
}  // namespace cvn::linux_backend
