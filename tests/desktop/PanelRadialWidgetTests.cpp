// The radial menu and the statistics widget for real, in a private X session with openbox: the state with every
// Linux backend (the X11 input tap among them) and the program's panels, over a Qt test window of another process.
// The menu's chord opens it without taking the test window's place as the active window; a click in the square's
// transparent corner reaches the window below and leaves the menu open; a click on "Left Half" snaps the test
// window. The widget dragged as a person drags it stays where it was put through a sync. Both are ABOVE and on
// every desktop. Root grabs go to artefacts/panels, with xcompmgr and without.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Corvane/Panels/FloatingWidgetView.hpp"
#include "Corvane/Panels/RadialMenuView.hpp"
#include "PanelDesktopSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using linux_backend::XWindow;
using test::composited;
using test::processEventsUntil;
using test::run;

test::PanelDesktopSession* session = nullptr;

template <class View>
View& find() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* view = dynamic_cast<View*>(widget)) return *view;
    ADD_FAILURE() << "no such panel";
    std::abort();
}

RadialMenuView& radial() { return find<RadialMenuView>(); }
FloatingWidgetView& widget() { return find<FloatingWidgetView>(); }

// A plain window of its own connection that counts the presses it receives. The window manager leaves it alone
// (override-redirect), so no click-to-focus grab of its stands between the press and the window.
class PressCounter {
public:
    explicit PressCounter(QRect area) {
        connection_ = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t values[] = {screen->white_pixel, 1, XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root,
                          static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                          static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(area.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
        const char title[] = "press counter";
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof title - 1, title);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
        reader_ = std::thread([this] {
            while (!stop_) {
                while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                    if ((event->response_type & 0x7F) == XCB_BUTTON_PRESS) ++presses_;
                    std::free(event);
                }
                std::this_thread::sleep_for(5ms);
            }
        });
    }
    ~PressCounter() {
        stop_ = true;
        reader_.join();
        xcb_disconnect(connection_);
    }
    XWindow id() const { return window_; }
    int presses() const { return presses_; }

private:
    xcb_connection_t* connection_ = nullptr;
    XWindow window_ = 0;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<int> presses_{0};
};

std::string hintsOf(QWidget& panel) {
    return run("xprop -id " + std::to_string(panel.winId()) + " _NET_WM_STATE _NET_WM_DESKTOP");
}

void expectAboveOnEveryDesktop(QWidget& panel) {
    const std::string hints = hintsOf(panel);
    std::printf("%s", hints.c_str());
    EXPECT_NE(hints.find("_NET_WM_STATE_ABOVE"), std::string::npos);
    EXPECT_NE(hints.find("_NET_WM_DESKTOP(CARDINAL) = 4294967295"), std::string::npos);
}

class PanelRadialWidget : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        test::qtApp();
        session = new test::PanelDesktopSession;
        // No rules of the starter content: Alt+Shift+R is the menu's alone. The widget is on from the start.
        session->open([](CVNConfiguration& c) {
            c.rules.clear();
            c.snippets.clear();
            c.floatingMenuConfig.radialMenuEnabled = true;
            c.floatingMenuConfig.radialSectors = FloatingMenuConfig::defaultRadialSectors();
            c.floatingMenuConfig.floatingWidgetEnabled = true;
        });
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }

protected:
    void SetUp() override {
        test::requestActivation(*session->x, session->window);
        ASSERT_TRUE(processEventsUntil([&] { return session->activeWindow() == session->window; }));
        run("xdotool mousemove 500 300");
    }
    void TearDown() override {
        if (radial().isVisible()) run("xdotool mousemove 2900 400 click 1");
        processEventsUntil([] { return !radial().isVisible(); }, 5s);
    }
    // The menu's chord through the X server, as a person presses it, with the pointer at the point.
    static void openRadialAt(QPoint pointer) {
        run("xdotool mousemove " + std::to_string(pointer.x()) + " " + std::to_string(pointer.y()));
        ASSERT_EQ(test::runProgram({"xdotool", "key", "alt+shift+r"}), 0);
        ASSERT_TRUE(processEventsUntil([] { return radial().isVisible(); }, 10s)) << "the chord opens it";
        const QRect expected(pointer.x() - 170, pointer.y() - 170, 340, 340);
        ASSERT_TRUE(processEventsUntil([&] { return radial().geometry() == expected; }, 5s));
        // The fade and the window manager's mapping.
        processEventsUntil([] { return false; }, 300ms);
    }
    static const char* mode() { return composited() ? "composited" : "plain"; }
};

TEST_F(PanelRadialWidget, TheChordOpensItAboveOnEveryDesktopAndTheTestWindowStaysActive) {
    openRadialAt({700, 400});
    expectAboveOnEveryDesktop(radial());
    EXPECT_EQ(session->activeWindow(), session->window);
    processEventsUntil([] { return false; }, 500ms);
    EXPECT_EQ(session->activeWindow(), session->window) << "the menu never takes the focus";
    // Hovering "Right Half" for the picture.
    run("xdotool mousemove_relative -- 90 -80");
    processEventsUntil([] { return false; }, 300ms);
    std::printf("picture: %s\n",
                test::saveRootCrop(*session->x, radial().geometry(), std::string("radial-desktop-") + mode()).c_str());
    // Escape goes to the active test window, not to the menu.
    ASSERT_EQ(test::runProgram({"xdotool", "key", "Escape"}), 0);
    processEventsUntil([] { return false; }, 300ms);
    EXPECT_TRUE(radial().isVisible());
    // The chord again: the toggle closes it.
    ASSERT_EQ(test::runProgram({"xdotool", "key", "alt+shift+r"}), 0);
    EXPECT_TRUE(processEventsUntil([] { return !radial().isVisible(); }, 5s));
    EXPECT_EQ(session->state->pressWatchers().count(), 0u);
}

TEST_F(PanelRadialWidget, AClickInTheSquaresCornerReachesTheWindowBelowAndTheMenuStays) {
    PressCounter below(QRect(1200, 500, 300, 300));
    processEventsUntil([] { return false; }, 200ms);
    // The square's top left corner 20 inside the counter.
    const QPoint centre = QPoint(1200, 500) + QPoint(20 + 170, 20 + 170);
    test::requestActivation(*session->x, session->window);
    ASSERT_TRUE(processEventsUntil([&] { return session->activeWindow() == session->window; }));
    openRadialAt(centre);
    const QPoint corner = radial().geometry().topLeft() + QPoint(6, 6);
    run("xdotool mousemove " + std::to_string(corner.x()) + " " + std::to_string(corner.y()));
    processEventsUntil([] { return false; }, 300ms);
    run("xdotool click 1");
    EXPECT_TRUE(processEventsUntil([&] { return below.presses() == 1; }, 5s)) << "the press went to the window below";
    processEventsUntil([] { return false; }, 300ms);
    EXPECT_TRUE(radial().isVisible()) << "a press inside the square keeps it open";
    // A press on the other monitor closes it.
    run("xdotool mousemove 2900 400 click 1");
    EXPECT_TRUE(processEventsUntil([] { return !radial().isVisible(); }, 5s));
}

TEST_F(PanelRadialWidget, AClickOnLeftHalfSnapsTheTestWindowWhichStaysActive) {
    openRadialAt({700, 450});
    // "Left Half" is the first sector, straight up.
    run("xdotool mousemove 700 350");
    processEventsUntil([] { return false; }, 200ms);
    run("xdotool click 1");
    ASSERT_TRUE(processEventsUntil([] { return !radial().isVisible(); }, 5s));
    const std::optional<QRect> expected =
        test::leftHalfOfLeftMonitor(session->ports->ports().displays, session->store->configuration().windowSnapConfig);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(processEventsUntil([&] { return test::frameOf(*session->x, session->window) == *expected; }, 5s));
    EXPECT_EQ(session->activeWindow(), session->window);
}

TEST_F(PanelRadialWidget, TheWidgetDraggedStaysWhereItWasPutThroughASync) {
    ASSERT_TRUE(processEventsUntil([] { return widget().isVisible(); }, 5s));
    processEventsUntil([] { return false; }, 300ms);
    expectAboveOnEveryDesktop(widget());
    const QRect start = widget().geometry();
    std::printf("picture: %s\n",
                test::saveRootCrop(*session->x, start, std::string("widget-desktop-") + mode()).c_str());
    // Press on the card's top padding, move as a hand does, release.
    const QPoint grip = start.topLeft() + QPoint(start.width() / 2, 5);
    run("xdotool mousemove " + std::to_string(grip.x()) + " " + std::to_string(grip.y()));
    run("xdotool mousedown 1");
    for (int step = 0; step < 10; ++step) {
        run("xdotool mousemove_relative -- -40 30");
        processEventsUntil([] { return false; }, 30ms);
    }
    run("xdotool mouseup 1");
    // The window manager takes over at the first move: where it lands is up to it, near 400 left and 300 down.
    EXPECT_TRUE(processEventsUntil([&] { return widget().geometry().x() < start.x() - 300; }, 5s))
        << widget().geometry().x() << "," << widget().geometry().y();
    processEventsUntil([] { return false; }, 500ms);
    const QRect dropped = widget().geometry();
    EXPECT_GT(dropped.y(), start.y() + 200);
    EXPECT_EQ(dropped.size(), start.size());
    EXPECT_TRUE(processEventsUntil(
        [] { return session->store->configuration().floatingMenuConfig.floatingWidgetPosition.has_value(); }, 5s));
    // Any setting: the sync shows it again, where it was put.
    session->store->modify([](CVNConfiguration& c) { c.floatingMenuConfig.notchHoverDelayMs += 10; });
    processEventsUntil([] { return false; }, 500ms);
    EXPECT_EQ(widget().geometry(), dropped);
}

}  // namespace
}  // namespace cvn
