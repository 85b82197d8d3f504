#pragma once
// The fixture of the window and display tests that run inside tests/desktop/x-session: two monitors (LEFT and RIGHT,
// 1920×1080 side by side), openbox, and trayer as a 28-pixel dock at the bottom of LEFT. The windows are plain XCB
// windows of the test's own, so their frames are exact, or xterms; the user is played by xdotool and the test's own
// connection.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Common/UnavailablePorts.hpp"
#include "Platform/Linux/X11/X11Accessibility.hpp"
#include "Platform/Linux/X11/X11Displays.hpp"
#include "Platform/Linux/X11/X11Geometry.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "X11WindowFixtures.hpp"
#include "XSessionSupport.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {

inline constexpr double kDock = 28;  // trayer's height at the bottom of LEFT

inline test::PlainWindowSpec at(Rect client, std::string title) {
    test::PlainWindowSpec spec;
    spec.client = client;
    spec.title = std::move(title);
    return spec;
}
inline test::PlainWindowSpec ofType(std::string type) {
    test::PlainWindowSpec spec;
    spec.types = {std::move(type)};
    return spec;
}
inline test::PlainWindowSpec inState(std::string state) {
    test::PlainWindowSpec spec;
    spec.states = {std::move(state)};
    return spec;
}

inline void run(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

struct X11WindowsTest : ::testing::Test {
    ManualExecutor main;
    MapEnvironment env{{"DISPLAY", Environment::process().get("DISPLAY").value_or("")}};
    std::unique_ptr<XcbConnection> x;
    std::unique_ptr<X11Accessibility> ax;
    std::unique_ptr<X11Displays> displays;
    std::unique_ptr<test::FrontmostByActiveWindow> workspace;
    std::unique_ptr<AXWindowManager> manager;
    std::vector<XWindow> made;
    std::vector<std::unique_ptr<test::Xterm>> terminals;

    void SetUp() override {
        auto opened = XcbConnection::open(env);
        ASSERT_TRUE(opened.ok()) << "run inside tests/desktop/x-session";
        x = std::move(opened).value();
        auto windows = X11Accessibility::open(main, env, makeUnavailableAccessibility("menus come later"));
        ASSERT_TRUE(windows.ok()) << windows.error().description;
        ax = std::move(windows).value();
        auto monitors = X11Displays::open(main, env);
        ASSERT_TRUE(monitors.ok()) << monitors.error().description;
        displays = std::move(monitors).value();
        workspace = std::make_unique<test::FrontmostByActiveWindow>(*ax);
        manager = std::make_unique<AXWindowManager>(*ax, *workspace, *displays);
    }
    void TearDown() override {
        if (!x) return;
        for (XWindow w : made) xcb_destroy_window(x->raw(), w);
        xcb_flush(x->raw());
    }

    XWindow window(test::PlainWindowSpec spec = {}) {
        XWindow w = test::makePlainWindow(*x, spec);
        made.push_back(w);
        EXPECT_TRUE(test::waitManaged(*x, w)) << "the window manager took the window";
        return w;
    }
    // An xterm's window, framed by the window manager and given the focus (openbox focuses new windows).
    XWindow xterm(std::vector<std::string> arguments = {"-geometry", "80x24+300+200"}) {
        terminals.push_back(std::make_unique<test::Xterm>(std::move(arguments)));
        XWindow w = terminals.back()->window(*x);
        EXPECT_NE(w, 0u) << "the xterm appeared";
        EXPECT_TRUE(test::eventually([&] { return x->activeWindow() == w; })) << "openbox focused the new xterm";
        return w;
    }
    void close(XWindow w) {
        xcb_destroy_window(x->raw(), w);
        xcb_flush(x->raw());
        made.erase(std::remove(made.begin(), made.end(), w), made.end());
    }
    AccessibilityElement element(XWindow w) { return ax->windowElement(w); }
    std::optional<Rect> frame(XWindow w) { return manager->axFrame(element(w)); }
    void activate(XWindow w) {
        test::requestActivation(*x, w);
        ASSERT_TRUE(test::eventually([&] { return x->activeWindow() == w; }));
    }
    // The client area as the X server has it, in root coordinates.
    Rect clientArea(XWindow w) { return readClientArea(*x, w).value_or(Rect{}); }
    FrameExtents extents(XWindow w) {
        return X11Geometry::frameExtents(
            x->property32(w, "_NET_FRAME_EXTENTS", "CARDINAL").value_or(std::vector<std::uint32_t>{}));
    }
    std::vector<std::string> states(XWindow w) {
        std::vector<std::string> names;
        for (XAtom a : x->property32(w, "_NET_WM_STATE", "ATOM").value_or(std::vector<std::uint32_t>{}))
            names.push_back(x->atomName(a));
        return names;
    }
    // As the user would with the title bar's button: the window manager maximises it.
    void maximise(XWindow w) {
        const std::uint32_t add[] = {1, x->atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                     x->atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2, 0};
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = x->atom("_NET_WM_STATE");
        std::copy(std::begin(add), std::end(add), event.data.data32);
        xcb_send_event(x->raw(), 0, x->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(x->raw());
        ASSERT_TRUE(test::eventually([&] { return hasState(w, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
        // Windows start on LEFT, which it then fills above the dock.
        ASSERT_TRUE(test::eventually([&] { return frame(w) == Rect{{0, 0}, {1920, 1080 - kDock}}; }));
    }
    bool hasState(XWindow w, std::string_view state) {
        auto all = states(w);
        return std::find(all.begin(), all.end(), state) != all.end();
    }
};

// The program's own path to windows: the snap engine (without padding) over the real workspace, which names the
// application in front.
struct X11SnapEngineTest : X11WindowsTest {
    std::unique_ptr<X11Workspace> realWorkspace;
    std::unique_ptr<SnapEngine> engine;

    void SetUp() override {
        X11WindowsTest::SetUp();
        if (HasFatalFailure()) return;
        realWorkspace = X11Workspace::start(main, env);
        engine = std::make_unique<SnapEngine>(*ax, *realWorkspace, *displays);
        WindowSnapConfig config;
        config.gapPadding = 0;
        config.outerPadding = 0;
        engine->updateConfig(config, {});
    }
    void TearDown() override {
        engine.reset();
        realWorkspace.reset();
        X11WindowsTest::TearDown();
    }
};

}  // namespace cvn::linux_backend
