// The quick palette for real, in a private X session with openbox: the state with every Linux backend (the X11
// input tap among them) and the program's panels, over a Qt test window of another process. Alt+Space, the
// palette's chord, makes the palette the active window; "left half" and Return give the focus back to the test
// window and snap it to the left half of its monitor; Escape gives the focus back; a click on the other monitor
// closes it; its hints are ABOVE and every desktop. Root grabs of it go to artefacts/panels, with xcompmgr and
// without.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"
#include "CVNKit/Actions/Windows/SnapGeometry.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Panels/QuickPaletteView.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/Qt/QtPanelFactory.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "Platform/Linux/Common/LinuxPorts.hpp"
#include "Platform/Linux/X11/X11Accessibility.hpp"
#include "Platform/Linux/X11/X11ScreenImage.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "PanelDesktopSupport.hpp"
#include "XSessionSupport.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using linux_backend::XcbConnection;
using linux_backend::XWindow;
using test::composited;
using test::processEventsUntil;
using test::run;

using Session = test::PanelDesktopSession;

Session* session = nullptr;

QuickPaletteView& paletteView() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* view = dynamic_cast<QuickPaletteView*>(widget)) return *view;
    ADD_FAILURE() << "no palette";
    std::abort();
}

std::optional<XWindow> activeWindow() {
    return session->activeWindow();
}

std::optional<QRect> frameOf(XWindow window) {
    return test::frameOf(*session->x, window);
}

std::string saveRootCrop(const QRect& area, const std::string& name) {
    return test::saveRootCrop(*session->x, area, name);
}

std::optional<QRect> leftHalfOfLeftMonitor() {
    return test::leftHalfOfLeftMonitor(session->ports->ports().displays,
                                       session->store->configuration().windowSnapConfig);
}

class PanelPalette : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        test::qtApp();
        session = new Session;
        // No rules or snippets of the starter content: Alt+Space is the palette's alone.
        session->open([](CVNConfiguration& c) {
            c.rules.clear();
            c.snippets.clear();
        });
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }

protected:
    void SetUp() override {
        test::requestActivation(*session->x, session->window);
        ASSERT_TRUE(processEventsUntil([&] { return activeWindow() == session->window; }));
        run("xdotool mousemove 500 500");
    }
    void TearDown() override {
        if (paletteView().isVisible()) run("xdotool key Escape");
        processEventsUntil([] { return !paletteView().isVisible(); }, 5s);
    }
    static XWindow paletteWindow() { return static_cast<XWindow>(paletteView().winId()); }
    // The palette's chord through the X server, as a person presses it.
    static void openPalette() {
        ASSERT_EQ(test::runProgram({"xdotool", "key", "alt+space"}), 0);
        ASSERT_TRUE(processEventsUntil([] { return paletteView().isVisible(); }, 10s)) << "the chord opens it";
        ASSERT_TRUE(processEventsUntil([] { return activeWindow() == paletteWindow(); }, 10s))
            << "the palette is the active window";
    }
    static const char* mode() { return composited() ? "composited" : "plain"; }
};

TEST_F(PanelPalette, AltSpaceMakesItTheActiveWindowAboveOnEveryDesktopAndEscapeGivesFocusBack) {
    openPalette();
    const std::string hints = run("xprop -id " + std::to_string(paletteWindow()) + " _NET_WM_STATE _NET_WM_DESKTOP");
    std::printf("%s", hints.c_str());
    EXPECT_NE(hints.find("_NET_WM_STATE_ABOVE"), std::string::npos);
    EXPECT_NE(hints.find("_NET_WM_DESKTOP(CARDINAL) = 4294967295"), std::string::npos);
    // On the left monitor, under the pointer: centred across it, its centre 80 above the usable frame's (the dock
    // takes 28 at the bottom). The window manager's frame may report the origin first.
    EXPECT_TRUE(processEventsUntil([] { return paletteView().geometry() == QRect(640, 236, 640, 420); }, 5s))
        << paletteView().geometry().x() << "," << paletteView().geometry().y();
    const QRect frame = paletteView().geometry();
    ASSERT_EQ(test::runProgram({"xdotool", "type", "--delay", "20", "max"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return paletteView().countLabel().text() == "2 results"; }, 5s));
    processEventsUntil([] { return false; }, 300ms);
    std::printf("picture: %s\n", saveRootCrop(frame, std::string("palette-desktop-") + mode()).c_str());

    ASSERT_EQ(test::runProgram({"xdotool", "key", "Escape"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return !paletteView().isVisible(); }, 5s));
    EXPECT_TRUE(processEventsUntil([] { return activeWindow() == session->window; }, 5s))
        << "Escape gives the focus back";
}

TEST_F(PanelPalette, LeftHalfAndReturnSnapTheWindowThatWasActive) {
    const std::optional<QRect> before = frameOf(session->window);
    ASSERT_TRUE(before);
    openPalette();
    ASSERT_EQ(test::runProgram({"xdotool", "type", "--delay", "20", "left half"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return paletteView().searchField().text() == "left half"; }, 5s));
    ASSERT_EQ(test::runProgram({"xdotool", "key", "Return"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return !paletteView().isVisible(); }, 5s));
    EXPECT_TRUE(processEventsUntil([] { return activeWindow() == session->window; }, 5s))
        << "the test window is active again";
    // The left half of the left monitor, frame and all, inside the configuration's paddings.
    const std::optional<QRect> expected = leftHalfOfLeftMonitor();
    ASSERT_TRUE(expected);
    EXPECT_LE(expected->left(), 8);
    EXPECT_GE(expected->right(), 940);
    EXPECT_TRUE(processEventsUntil([&] { return frameOf(session->window) == *expected; }, 5s))
        << "frame " << frameOf(session->window)->x() << "," << frameOf(session->window)->y() << " "
        << frameOf(session->window)->width() << "×" << frameOf(session->window)->height() << ", expected "
        << expected->x() << "," << expected->y() << " " << expected->width() << "×" << expected->height();
}

TEST_F(PanelPalette, AClickOnTheOtherMonitorClosesIt) {
    openPalette();
    ASSERT_EQ(test::runProgram({"xdotool", "mousemove", "2900", "400", "click", "1"}), 0);
    EXPECT_TRUE(processEventsUntil([] { return !paletteView().isVisible(); }, 5s));
    EXPECT_EQ(session->state->pressWatchers().count(), 0u);
}

// What the README says: openbox takes Alt+click for itself, so it never reaches the palette; a plain click on the
// row runs it.
TEST_F(PanelPalette, AnAltClickGoesToTheWindowManagerAPlainClickRunsTheRow) {
    openPalette();
    ASSERT_EQ(test::runProgram({"xdotool", "type", "--delay", "20", "restore window"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return paletteView().countLabel().text() == "1 results"; }, 5s));
    const QListView& list = paletteView().resultList();
    const QPoint row = list.viewport()->mapToGlobal(list.visualRect(list.model()->index(0, 0)).center());
    run("xdotool mousemove " + std::to_string(row.x()) + " " + std::to_string(row.y()));
    run("xdotool keydown alt click 1 keyup alt");
    processEventsUntil([] { return false; }, 500ms);
    EXPECT_TRUE(paletteView().isVisible()) << "the Alt+click reached the palette";
    run("xdotool click 1");
    EXPECT_TRUE(processEventsUntil([] { return !paletteView().isVisible(); }, 5s));
    EXPECT_TRUE(processEventsUntil([&] { return activeWindow() == session->window; }, 5s));
}

}  // namespace
}  // namespace cvn
