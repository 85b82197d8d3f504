// The notice, the snap preview and the drawing trail as real windows in a private X session with openbox: on two
// monitors whose primary is not at the root's origin, over a Qt test window. The notice leaves the active window
// as it was and lets a click through to the window below; its hints are there before mapping; panels stack by
// level; root grabs show the window below a panel's transparent corner, never black, with xcompmgr and without;
// stopping the compositor mid-run shapes the next notice. Root grabs go to artefacts/panels.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "Corvane/App/Panels/PanelWindowSystem.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/Qt/QtPanelFactory.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "Platform/Linux/X11/X11Displays.hpp"
#include "Platform/Linux/X11/X11ScreenImage.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "RootImage.hpp"
#include "XSessionSupport.hpp"

namespace cvn {
namespace {

using linux_backend::XcbConnection;
using linux_backend::XWindow;
using test::run;

std::optional<pid_t> compositorPid() {
    if (auto pid = Environment::process().get("CVN_COMPOSITOR_PID"); pid && !pid->empty())
        return static_cast<pid_t>(std::stol(*pid));
    return std::nullopt;
}

// A frameless window over most of the left monitor (all of it would make openbox treat it as full-screen and stack
// it above every panel), striped so a translucent panel over it shows, that notes where it is clicked.
class TestWindow final : public QWidget {
public:
    TestWindow() : QWidget(nullptr, Qt::FramelessWindowHint) {
        setObjectName("test-window");
        setGeometry(0, 0, 1400, 880);
    }
    std::vector<QPoint> presses;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x5A, 0x6B, 0x7C));
        for (int x = -height(); x < width(); x += 24)
            painter.drawPolygon(QPolygon({QPoint(x, height()), QPoint(x + 10, height()),
                                          QPoint(x + 10 + height(), 0), QPoint(x + height(), 0)}));
    }
    void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->globalPosition().toPoint()); }
};

struct Session {
    QtMainExecutor executor;
    std::unique_ptr<linux_backend::X11Displays> displays;
    std::unique_ptr<QtPanelFactory> factory;
    std::unique_ptr<HUDController> hud;
    std::unique_ptr<SnapOverlayPresenting> preview;
    std::unique_ptr<DrawingOverlayController> trail;
    std::unique_ptr<XcbConnection> x;
    TestWindow window;
};

Session* session = nullptr;

FloatingPanel& panel(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            if (auto* floating = dynamic_cast<FloatingPanel*>(widget)) return *floating;
    ADD_FAILURE() << "no panel " << name;
    std::abort();
}

bool viewable(XWindow window) {
    xcb_connection_t* c = session->x->raw();
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return mapped;
}

std::optional<XWindow> activeWindow() {
    return session->x->activeWindow();
}

std::vector<XWindow> stacking() {
    auto list = session->x->property32(session->x->root(), "_NET_CLIENT_LIST_STACKING", "WINDOW");
    return list ? *list : std::vector<XWindow>{};
}

QImage rootImage() {
    return test::rootImage(*session->x);
}

std::string saveRoot(const QImage& image, const std::string& name) {
    const QString folder = QString::fromUtf8(CVN_ARTEFACT_DIR) + "/panels";
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    image.save(path);
    return path.toStdString();
}

int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

void pointerTo(int x, int y) {
    run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

// Event space starts at the primary's top left, (1440, 0) on the root.
Point eventPoint(int rootX, int rootY) {
    return {rootX - 1440.0, static_cast<double>(rootY)};
}

class PanelOverlays : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // A (1440 × 900) at the root's origin and the primary B (1920 × 1080) to its right, before Qt starts.
        run("xrandr --delmonitor LEFT; xrandr --delmonitor RIGHT; "
            "xrandr --setmonitor LEFT 1440/381x900/238+0+0 screen && "
            "xrandr --setmonitor '*RIGHT' 1920/508x1080/286+1440+0 none");
        test::qtApp();
        session = new Session;
        auto displays = linux_backend::X11Displays::open(session->executor, Environment::process());
        ASSERT_TRUE(displays.ok()) << displays.error().description;
        session->displays = std::move(*displays);
        ASSERT_EQ(session->displays->primaryScreenDesktopOrigin(), (Point{1440, 0}));
        session->factory = std::make_unique<QtPanelFactory>(session->executor, *session->displays,
                                                            Environment::process());
        session->hud = session->factory->makeHUD();
        session->preview = session->factory->makeSnapOverlay();
        session->trail = session->factory->makeDrawingOverlay();
        auto x = XcbConnection::open(Environment::process());
        ASSERT_TRUE(x.ok());
        session->x = std::move(*x);

        session->window.show();
        const XWindow window = static_cast<XWindow>(session->window.winId());
        ASSERT_TRUE(test::processEventsUntil([&] { return viewable(window); }));
        test::requestActivation(*session->x, window);
        ASSERT_TRUE(test::processEventsUntil([&] { return activeWindow() == window; }));
        ASSERT_TRUE(test::processEventsUntil([&] { return session->window.geometry() == QRect(0, 0, 1400, 880); }));
        if (compositorPid())
            ASSERT_TRUE(test::processEventsUntil([] { return session->factory->windowSystem().isCompositing(); }));
        else
            EXPECT_FALSE(session->factory->windowSystem().isCompositing());
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }

protected:
    void TearDown() override {
        session->hud->dismissNow();
        session->preview->hidePreview();
        session->trail->endStroke();
        test::processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    static XWindow windowOf(const char* name) { return static_cast<XWindow>(panel(name).winId()); }
    static void settle(std::chrono::milliseconds time = std::chrono::milliseconds(300)) {
        test::processEventsUntil([] { return false; }, time);
    }
    static const char* mode() { return compositorPid() ? "composited" : "plain"; }
};

TEST_F(PanelOverlays, TheNoticeNeitherActivatesNorTakesClicksAndCarriesItsHints) {
    const XWindow window = static_cast<XWindow>(session->window.winId());
    pointerTo(300, 300);
    const auto started = std::chrono::steady_clock::now();
    session->hud->show("Left Half", std::string("Ctrl+Alt+K"), std::nullopt, false);
    std::printf("notice shown in %.2f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    const XWindow notice = windowOf("corvane-notice");
    ASSERT_TRUE(test::processEventsUntil([&] { return viewable(notice); }));
    settle();
    EXPECT_EQ(activeWindow(), window) << "the notice took no focus";

    // On A, at the root's origin but not the primary: top centre of A.
    const QRect pill = panel("corvane-notice").geometry();
    EXPECT_EQ(pill.top(), 4);
    EXPECT_NEAR(pill.center().x(), 720, 1);

    const std::string hints = run("xprop -id " + std::to_string(notice) +
                                  " _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_DESKTOP");
    std::printf("%s", hints.c_str());
    EXPECT_NE(hints.find("_NET_WM_WINDOW_TYPE_NOTIFICATION"), std::string::npos);
    EXPECT_NE(hints.find("_NET_WM_STATE_ABOVE"), std::string::npos);
    EXPECT_NE(hints.find("_NET_WM_DESKTOP(CARDINAL) = 4294967295"), std::string::npos);

    // A click on the pill reaches the window below.
    session->hud->show("Left Half", std::string("Ctrl+Alt+K"), std::nullopt, false);
    settle(std::chrono::milliseconds(150));
    session->window.presses.clear();
    const QPoint target = pill.center();
    run("xdotool mousemove " + std::to_string(target.x()) + " " + std::to_string(target.y()) + " click 1");
    ASSERT_TRUE(test::processEventsUntil([] { return !session->window.presses.empty(); },
                                         std::chrono::seconds(5)));
    EXPECT_EQ(session->window.presses.front(), target);
    EXPECT_EQ(activeWindow(), window);

    // With the pointer on B, the primary away from the root's origin, on B.
    pointerTo(2000, 500);
    const auto again = std::chrono::steady_clock::now();
    session->hud->show("Right Half", std::string("Ctrl+Alt+L"), std::nullopt, false);
    std::printf("notice shown again in %.2f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - again).count());
    settle(std::chrono::milliseconds(100));
    const QRect onB = panel("corvane-notice").geometry();
    EXPECT_EQ(onB.top(), 4);
    EXPECT_NEAR(onB.center().x(), 1440 + 960, 1);
}

TEST_F(PanelOverlays, PanelsStackByLevelOverOtherWindows) {
    pointerTo(300, 300);
    session->hud->show("Left Half", std::string("Ctrl+Alt+K"), std::nullopt, false);
    // A's top-left quarter in window-system space, where B is the primary: on the root at A's corner.
    session->preview->showPreview({{-1440, 630}, {720, 450}}, "Top Left");
    const XWindow notice = windowOf("corvane-notice"), preview = windowOf("corvane-snap-preview");
    const XWindow window = static_cast<XWindow>(session->window.winId());
    ASSERT_TRUE(test::processEventsUntil([&] { return viewable(notice) && viewable(preview); }));
    EXPECT_EQ(panel("corvane-snap-preview").geometry(), QRect(0, 0, 720, 450));
    auto position = [](const std::vector<XWindow>& list, XWindow w) {
        return std::find(list.begin(), list.end(), w) - list.begin();
    };
    bool ordered = test::processEventsUntil([&] {
        const std::vector<XWindow> list = stacking();
        const auto n = position(list, notice), p = position(list, preview), t = position(list, window);
        return n < static_cast<long>(list.size()) && p < n && t < p;
    }, std::chrono::seconds(3));
    std::string listed;
    for (XWindow w : stacking()) listed += " " + std::to_string(w);
    EXPECT_TRUE(ordered) << "notice over preview over the test window, though the preview came out last; notice "
                         << notice << ", preview " << preview << ", window " << window << ", stacking" << listed
                         << run("xwininfo -root -tree | head -30");
    EXPECT_EQ(activeWindow(), window);
}

TEST_F(PanelOverlays, RootGrabsShowTheWindowBelowThePanelsCorners) {
    struct Variant {
        std::string language, title;
        ColorScheme scheme;
    };
    const std::vector<Variant> variants = {{"en", "Left Half", ColorScheme::light},
                                           {"en", "Left Half", ColorScheme::dark},
                                           {"tr", "Sol Yarı", ColorScheme::light},
                                           {"tr", "Sol Yarı", ColorScheme::dark}};
    pointerTo(300, 300);
    settle();
    const QImage baseline = rootImage();
    ASSERT_FALSE(baseline.isNull());
    for (const Variant& v : variants) {
        const std::string name = std::string("root-") + mode() + "-" + v.language + "-" +
                                 (v.scheme == ColorScheme::dark ? "dark" : "light");
        SCOPED_TRACE(name);
        for (const char* object : {"corvane-notice", "corvane-snap-preview", "corvane-drawing-trail"}) {
            QPalette palette = panel(object).palette();
            palette.setColor(QPalette::Window, CVNTheme::canvasBackground(v.scheme));
            panel(object).setPalette(palette);
        }
        session->hud->show(v.title, std::string("Ctrl+Alt+K"), std::nullopt, false);
        // A's bottom-left quarter: (0, 450) on the root.
        session->preview->showPreview({{-1440, 180}, {720, 450}}, v.title);
        session->trail->beginStroke(eventPoint(820, 120));
        for (int i = 1; i <= 160; ++i)
            session->trail->appendPoint(eventPoint(820 + 3 * i, static_cast<int>(220 + 90 * std::sin(i / 14.0))));
        EXPECT_EQ(panel("corvane-drawing-trail").geometry(), QRect(0, 0, 1440, 900)) << "the trail covers A";
        const QRect pill = panel("corvane-notice").geometry();
        // Inside the capsule, in its right padding: the pill's own fill.
        const QPoint fill(pill.right() - 6, pill.center().y());
        QImage grab;
        test::processEventsUntil([&] {
            grab = rootImage();
            return distance(grab.pixelColor(fill), baseline.pixelColor(fill)) > 20;
        }, std::chrono::seconds(3));
        settle(std::chrono::milliseconds(150));
        grab = rootImage();
        saveRoot(grab.copy(0, 0, 1440, 900), name);

        if (!compositorPid())
            EXPECT_LE(distance(grab.pixelColor(fill), CVNTheme::surfaceBackground(v.scheme)), 8)
                << "opaque without a compositor: " << grab.pixelColor(fill).name().toStdString();
        else
            EXPECT_GT(distance(grab.pixelColor(fill), baseline.pixelColor(fill)), 20) << "drawn";
        // The pill's corner, outside its capsule: the window below, not black.
        const QPoint corner = pill.topLeft() + QPoint(1, 1);
        EXPECT_LE(distance(grab.pixelColor(corner), baseline.pixelColor(corner)), 6)
            << "corner " << grab.pixelColor(corner).name().toStdString() << " over "
            << baseline.pixelColor(corner).name().toStdString();
        // Inside the preview, away from its outline and badge.
        const QPoint inside(200, 550);
        if (compositorPid()) {
            EXPECT_GT(distance(grab.pixelColor(inside), baseline.pixelColor(inside)), 4) << "tinted";
            EXPECT_LE(distance(grab.pixelColor(inside), baseline.pixelColor(inside)), 80);
        } else {
            EXPECT_LE(distance(grab.pixelColor(inside), baseline.pixelColor(inside)), 6)
                << "not drawn without a compositor";
        }
        EXPECT_GT(distance(grab.pixelColor(QPoint(3 + 1, 700)), baseline.pixelColor(QPoint(3 + 1, 700))), 20)
            << "the preview's outline";
        // The trail's screen does not turn black away from the stroke.
        for (QPoint away : {QPoint(1300, 420), QPoint(900, 700), QPoint(20, 200)})
            EXPECT_LE(distance(grab.pixelColor(away), baseline.pixelColor(away)), 6) << away.x() << ", " << away.y();
        session->trail->endStroke();
        session->hud->dismissNow();
        session->preview->hidePreview();
        settle();
    }
}

TEST_F(PanelOverlays, StoppingTheCompositorShapesTheNextNotice) {
    const std::optional<pid_t> pid = compositorPid();
    if (!pid) GTEST_SKIP() << "needs xcompmgr (x-session --compositor)";
    pointerTo(300, 300);
    session->hud->show("Left Half", std::string("Ctrl+Alt+K"), std::nullopt, false);
    settle();
    EXPECT_FALSE(panel("corvane-notice").isShaped());
    session->hud->dismissNow();

    ASSERT_EQ(kill(*pid, SIGTERM), 0);
    ASSERT_TRUE(test::processEventsUntil([] { return !session->factory->windowSystem().isCompositing(); }));
    settle(std::chrono::milliseconds(500));
    const QImage baseline = rootImage();

    session->hud->show("Left Half", std::string("Ctrl+Alt+K"), std::nullopt, false);
    const QRect pill = panel("corvane-notice").geometry();
    EXPECT_TRUE(panel("corvane-notice").isShaped());
    EXPECT_FALSE(panel("corvane-notice").mask().isEmpty());
    QImage grab;
    test::processEventsUntil([&] {
        grab = rootImage();
        return distance(grab.pixelColor(pill.center() + QPoint(0, -6)),
                        baseline.pixelColor(pill.center() + QPoint(0, -6))) > 40;
    }, std::chrono::seconds(3));
    saveRoot(grab.copy(0, 0, 1440, 120), "root-compositor-stopped");
    const QPoint corner = pill.topLeft() + QPoint(1, 1);
    EXPECT_LE(distance(grab.pixelColor(corner), baseline.pixelColor(corner)), 6) << "the window below, not black";
}

}  // namespace
}  // namespace cvn
