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
using test::processEventsUntil;
using test::run;

struct Session {
    QtMainExecutor executor;
    test::TemporaryFolder folder;
    MapEnvironment env;
    LanguageManager language{AppLanguage::en};
    std::unique_ptr<linux_backend::LinuxPorts> ports;
    std::unique_ptr<QtPanelFactory> panels;
    std::unique_ptr<PresetStore> store;
    std::shared_ptr<AppState> state;
    std::unique_ptr<XcbConnection> x;
    std::unique_ptr<test::BackgroundProgram> testWindow;
    XWindow window = 0;

    ~Session() {
        state.reset();
        testWindow.reset();
    }
};

Session* session = nullptr;

QuickPaletteView& paletteView() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* view = dynamic_cast<QuickPaletteView*>(widget)) return *view;
    ADD_FAILURE() << "no palette";
    std::abort();
}

std::optional<XWindow> activeWindow() {
    return session->x->activeWindow();
}

// The window manager's frame around a client window, in root coordinates.
std::optional<QRect> frameOf(XWindow window) {
    auto client = linux_backend::readClientArea(*session->x, window);
    if (!client) return std::nullopt;
    auto extents = session->x->property32(window, "_NET_FRAME_EXTENTS", "CARDINAL");
    std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
    if (extents && extents->size() == 4) {
        left = (*extents)[0];
        right = (*extents)[1];
        top = (*extents)[2];
        bottom = (*extents)[3];
    }
    return QRect(static_cast<int>(client->minX()) - static_cast<int>(left),
                 static_cast<int>(client->minY()) - static_cast<int>(top),
                 static_cast<int>(client->width()) + static_cast<int>(left + right),
                 static_cast<int>(client->height()) + static_cast<int>(top + bottom));
}

// Where the program puts a window snapped to the left half of the monitor at the root's origin (the left one, with
// the dock), with the configuration's paddings: in root coordinates.
std::optional<QRect> leftHalfOfLeftMonitor() {
    Displays& displays = session->ports->ports().displays;
    const std::vector<ScreenDescriptor> screens = ScreenCoordinateConverter::currentScreens(displays);
    const double height = ScreenCoordinateConverter::primaryScreenHeight(screens);
    const Point origin = displays.primaryScreenDesktopOrigin().value_or(Point{0, 0});
    for (const ScreenDescriptor& screen : screens) {
        const Rect event = ScreenCoordinateConverter::appKitToAX(screen.frame, height);
        if (event.minX() + origin.x != 0) continue;
        auto target = SnapGeometry::targetAppKitRect(SnapLayout::leftHalf, screen,
                                                     session->store->configuration().windowSnapConfig, std::nullopt,
                                                     screens);
        if (!target) return std::nullopt;
        const Rect root = ScreenCoordinateConverter::appKitToAX(*target, height);
        return QRect(static_cast<int>(root.minX() + origin.x), static_cast<int>(root.minY() + origin.y),
                     static_cast<int>(root.width()), static_cast<int>(root.height()));
    }
    return std::nullopt;
}

class PanelPalette : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        test::qtApp();
        session = new Session;
        auto display = Environment::process().get("DISPLAY");
        ASSERT_TRUE(display) << "run inside tests/desktop/x-session";
        Session& s = *session;
        s.env.set("DISPLAY", *display);
        s.env.set("HOME", (s.folder / "home").string());
        s.env.set("XDG_DATA_HOME", (s.folder / "data").string());
        s.env.set("SHELL", "/bin/sh");
        s.env.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane/system_bus_socket");
        s.ports = std::make_unique<linux_backend::LinuxPorts>(s.executor, s.env);
        ASSERT_EQ(s.ports->inputBackend(), linux_backend::kX11BackendName) << s.ports->inputBackendReason();
        s.panels = std::make_unique<QtPanelFactory>(s.executor, s.ports->ports().displays, s.env);
        s.store = std::make_unique<PresetStore>(s.executor, s.ports->ports().credentialStore, s.env,
                                                PresetStoreOptions{s.folder / "config", true, &s.language});
        // No rules or snippets of the starter content: Alt+Space is the palette's alone.
        s.store->modify([](CVNConfiguration& c) {
            c.rules.clear();
            c.snippets.clear();
        });
        AppStateOptions options;
        options.dataFolder = s.folder / "data" / "Corvane";
        options.cloudFolder = s.folder / "cloud";
        s.state = AppState::create(*s.store, s.ports->ports(), s.executor, *s.panels, s.language, std::move(options),
                                   s.env);
        s.state->startServices();
        ASSERT_TRUE(processEventsUntil([&] { return s.state->isEventTapRunning(); })) << "the X11 tap starts";
        auto x = XcbConnection::open(Environment::process());
        ASSERT_TRUE(x.ok());
        s.x = std::move(*x);

        // The test window on the left monitor, in front.
        run("xdotool mousemove 500 500");
        const std::filesystem::path report = s.folder / "report";
        s.testWindow = std::make_unique<test::BackgroundProgram>(
            std::vector<std::string>{CVN_ACCESSIBLE_TEST_WINDOW, report.string()});
        ASSERT_TRUE(s.testWindow->started());
        ASSERT_TRUE(processEventsUntil([&] {
            const std::string found = run("xdotool search --name '^Accessible test window$' 2>/dev/null");
            if (found.empty()) return false;
            s.window = static_cast<XWindow>(std::stoul(found));
            return true;
        }));
        run("xdotool windowmove " + std::to_string(s.window) + " 200 150");
        test::requestActivation(*s.x, s.window);
        ASSERT_TRUE(processEventsUntil([&] { return activeWindow() == s.window; }));
        if (test::compositorRunning()) {
            ASSERT_TRUE(processEventsUntil([] { return session->panels->windowSystem().isCompositing(); }));
        }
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
    static const char* mode() { return test::compositorRunning() ? "composited" : "plain"; }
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
    const std::string picture = test::saveRootCrop(*session->x, frame, std::string("palette-desktop-") + mode());
    std::printf("picture: %s\n", picture.c_str());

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
