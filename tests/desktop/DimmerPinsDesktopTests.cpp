// The focus dimmer and a pinned reference of the program itself, in a private X session with openbox (with
// xcompmgr under Panels.DimmerPins, without it under Panels.DimmerPinsWithoutCompositor), over two Qt windows of the
// test's own, one on each monitor. With a compositor the dimmer darkens everything but the active window and lets
// clicks through; without one it leaves the screen as it was and says why once. A pin made from the tray's "Pin
// Screen Reference" and a drag on the region selector holds that region, sits above other windows on every desktop,
// and in ghost mode lets a click through to the window below. Root grabs go to artefacts/panels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "CorvaneProgramFixture.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "RootImage.hpp"
#include "XSessionSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using linux_backend::XcbConnection;
using linux_backend::XWindow;
using test::processEventsUntil;

bool composited() {
    auto pid = Environment::process().get("CVN_COMPOSITOR_PID");
    return pid && !pid->empty();
}
const char* mode() {
    return composited() ? "composited" : "plain";
}

// A frameless window (its frame is exactly where it is put) painted in squares of four colours, that notes where it
// is pressed.
class TestWindow final : public QWidget {
public:
    TestWindow(QRect frame, std::vector<QColor> colours)
        : QWidget(nullptr, Qt::FramelessWindowHint), colours_(colours) {
        setGeometry(frame);
    }
    std::vector<QPoint> presses;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 50)
            for (int x = 0; x < width(); x += 50)
                painter.fillRect(QRect(x, y, 50, 50), colours_[((x / 50) + 2 * (y / 50)) % colours_.size()]);
    }
    void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->globalPosition().toPoint()); }

private:
    std::vector<QColor> colours_;
};

// Runs a program to its end while the event loop keeps turning (the test's windows answer meanwhile).
int runTurning(const std::vector<std::string>& command) {
    std::atomic<int> status{-2};
    std::thread runner([&] { status = test::runProgram(command); });
    const bool ended = processEventsUntil([&] { return status != -2; }, 30s);
    runner.join();
    return ended ? status.load() : -1;
}

int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class DimmerPins : public test::CorvaneProgram {
protected:
    static constexpr QRect kFirst{200, 150, 700, 500};    // on LEFT
    static constexpr QRect kSecond{2400, 20, 1400, 900};  // on RIGHT, under where a pin goes

    void SetUp() override {
        CorvaneProgram::SetUp();
        test::qtApp();
        auto opened = XcbConnection::open(Environment::process());
        ASSERT_TRUE(opened) << "run inside tests/desktop/x-session";
        x = std::move(*opened);
        first = std::make_unique<TestWindow>(
            kFirst, std::vector<QColor>{QColor(0xC8, 0x50, 0x50), QColor(0x50, 0xC8, 0x50), QColor(0x50, 0x50, 0xC8),
                                        QColor(0xC8, 0xC8, 0x50)});
        second = std::make_unique<TestWindow>(
            kSecond, std::vector<QColor>{QColor(0xE0, 0x90, 0x30), QColor(0x30, 0x90, 0xE0), QColor(0x90, 0x30, 0xE0),
                                         QColor(0x30, 0xE0, 0x90)});
        first->show();
        second->show();
        ASSERT_TRUE(processEventsUntil([&] {
            QImage screen = root();
            return !screen.isNull() &&
                   screen.pixelColor(kFirst.topLeft() + QPoint(10, 10)) == QColor(0xC8, 0x50, 0x50) &&
                   screen.pixelColor(kSecond.topLeft() + QPoint(10, 10)) == QColor(0xE0, 0x90, 0x30);
        })) << "both windows painted";
        activate(second->winId());
        processEventsUntil([] { return false; }, 300ms);
        baseline = root();
    }
    void TearDown() override {
        first.reset();
        second.reset();
        CorvaneProgram::TearDown();
    }

    QImage root() { return test::rootImage(*x); }
    void save(const QImage& image, const std::string& name) {
        const QString folder = QString::fromUtf8(CVN_ARTEFACT_DIR) + "/panels";
        QDir().mkpath(folder);
        image.save(folder + "/" + QString::fromStdString(name) + ".png");
    }
    void activate(WId window) {
        test::requestActivation(*x, static_cast<XWindow>(window));
        ASSERT_TRUE(processEventsUntil([&] { return x->activeWindow() == static_cast<XWindow>(window); }));
    }
    // The program started with the dimmer as given, running, its main window out of the way.
    void startProgram(bool dimmer) {
        writeConfiguration([&](CVNConfiguration& c) { c.focusDimmerConfig.isEnabled = dimmer; });
        start({});
        ASSERT_TRUE(processEventsUntil([&] { return logSays("start: running") && !mainWindow().empty(); }, 60s))
            << logText();
        const std::string window = mainWindow();
        ASSERT_EQ(runTurning({"xdotool", "windowminimize", "--sync", window}), 0);
        activate(second->winId());
    }
    std::vector<std::string> windowsNamed(const std::string& name) {
        return test::lines(test::capture("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null"));
    }
    // Waits until the region selector holds the keyboard (another client's grab is then refused).
    bool selectorIsUp() {
        return processEventsUntil([&] { return test::keyboardHeldByAnother(*x); }, 20s);
    }
    // The tray's "Pin Screen Reference", `up` rows from its end.
    void choosePinFromTheTray(int up) {
        std::string icon;
        ASSERT_TRUE(processEventsUntil([&] { return !(icon = trayIcon()).empty(); }, 30s)) << "the tray icon";
        // A window that was not there before: a count could miss it while another window (a notice) goes.
        const std::vector<std::string> before = visibleWindows();
        ASSERT_EQ(runTurning({"xdotool", "mousemove", "--window", icon, "10", "10", "click", "1"}), 0);
        ASSERT_TRUE(processEventsUntil(
            [&] {
                for (const std::string& window : visibleWindows())
                    if (std::find(before.begin(), before.end(), window) == before.end()) return true;
                return false;
            },
            10s))
            << "the menu opened";
        processEventsUntil([] { return false; }, 300ms);
        std::vector<std::string> keys{"xdotool", "key"};
        for (int i = 0; i < up; ++i) keys.push_back("Up");
        keys.push_back("Return");
        ASSERT_EQ(runTurning(keys), 0);
        ASSERT_TRUE(selectorIsUp()) << "the region selector";
    }
    bool runtimeHoldsPinFiles() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder / "runtime"))
            if (entry.path().filename().string().rfind("cvn_pin_", 0) == 0) return true;
        return false;
    }

    std::unique_ptr<XcbConnection> x;
    std::unique_ptr<TestWindow> first, second;
    QImage baseline;
};

TEST_F(DimmerPins, TheDimmerDarkensAllButTheActiveWindowAndLetsClicksThroughOrWithoutACompositorChangesNothing) {
    const QPoint inFirst = kFirst.center(), inSecond = kSecond.center(), between(1400, 800);
    ASSERT_NO_FATAL_FAILURE(startProgram(true));
    QImage grab;
    if (composited()) {
        // After the next refresh (a bounded wait): the active window at full brightness, the rest darker.
        const bool dimmed = processEventsUntil(
            [&] {
                grab = root();
                auto dark = [&](QPoint at) {
                    return std::abs(grab.pixelColor(at).value() - baseline.pixelColor(at).value() * 0.62) <= 10;
                };
                return distance(grab.pixelColor(inSecond), baseline.pixelColor(inSecond)) <= 6 && dark(inFirst) &&
                       dark(between);
            },
            20s);
        save(grab, std::string("dimmer-desktop-") + mode());
        ASSERT_TRUE(dimmed) << "W1 " << grab.pixelColor(inFirst).name().toStdString() << " over "
                            << baseline.pixelColor(inFirst).name().toStdString() << "; W2 "
                            << grab.pixelColor(inSecond).name().toStdString() << " over "
                            << baseline.pixelColor(inSecond).name().toStdString() << "\n"
                            << logText();
        // The hole's edge: just inside W2 bright, just outside dark.
        EXPECT_LE(distance(grab.pixelColor(kSecond.left() + 20, 400), baseline.pixelColor(kSecond.left() + 20, 400)),
                  6);
        EXPECT_GT(distance(grab.pixelColor(kSecond.left() - 20, 400), baseline.pixelColor(kSecond.left() - 20, 400)),
                  6);

        // A click through the dimmer reaches the window below.
        first->presses.clear();
        ASSERT_EQ(runTurning(
                      {"xdotool", "mousemove", std::to_string(inFirst.x()), std::to_string(inFirst.y()), "click", "1"}),
                  0);
        ASSERT_TRUE(processEventsUntil([&] { return !first->presses.empty(); }, 10s)) << "the click passed through";
        EXPECT_EQ(first->presses.front(), inFirst);
        // The click made W1 active: the hole follows it.
        EXPECT_TRUE(processEventsUntil(
            [&] {
                grab = root();
                return distance(grab.pixelColor(inFirst), baseline.pixelColor(inFirst)) <= 6 &&
                       distance(grab.pixelColor(inSecond), baseline.pixelColor(inSecond)) > 20;
            },
            20s));
        save(grab, std::string("dimmer-desktop-") + mode() + "-followed");
    } else {
        // It says why, once, and leaves the screen as it was.
        ASSERT_TRUE(processEventsUntil([&] { return logSays("dimmer: not started"); }, 20s)) << logText();
        processEventsUntil([] { return false; }, 1500ms);
        grab = root();
        save(grab, std::string("dimmer-desktop-") + mode());
        for (QPoint at : {inFirst, inSecond, between, QPoint(3000, 1000), QPoint(100, 1000)})
            EXPECT_LE(distance(grab.pixelColor(at), baseline.pixelColor(at)), 2) << at.x() << ", " << at.y();
        EXPECT_EQ(logCount("dimmer: not started"), 1u);
        EXPECT_TRUE(windowsNamed("corvane-dimmer").empty()) << "no panel";
    }
}

TEST_F(DimmerPins, APinFromTheTrayHoldsItsRegionStaysAboveOnEveryDesktopAndInGhostModeLetsClicksThrough) {
    ASSERT_NO_FATAL_FAILURE(startProgram(false));

    // Escape on the selector: no pin, no file.
    ASSERT_NO_FATAL_FAILURE(choosePinFromTheTray(3));
    ASSERT_EQ(runTurning({"xdotool", "key", "Escape"}), 0);
    processEventsUntil([] { return false; }, 800ms);
    EXPECT_TRUE(windowsNamed("corvane-pin").empty());
    EXPECT_FALSE(runtimeHoldsPinFiles());

    // A drag over W2: 300 × 200 from (2500, 400).
    ASSERT_NO_FATAL_FAILURE(choosePinFromTheTray(3));
    ASSERT_EQ(runTurning({"xdotool", "mousemove", "2500", "400", "mousedown", "1", "mousemove", "2650", "500",
                          "mousemove", "2800", "600", "mouseup", "1"}),
              0);
    std::vector<std::string> pins;
    ASSERT_TRUE(processEventsUntil([&] { return (pins = windowsNamed("corvane-pin")).size() == 1; }, 20s)) << logText();
    const std::string pin = pins.front();
    // At the top right of RIGHT, where the active window is: 36 in; the picture below the 34-point row.
    const QRect frame(3840 - 36 - 300, 36, 300, 234);
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const test::Geometry g = test::geometry(pin);
            return QRect(g.x, g.y, g.width, g.height) == frame;
        },
        10s))
        << test::capture("xdotool getwindowgeometry " + pin);
    EXPECT_FALSE(runtimeHoldsPinFiles()) << "the capture's file is gone";

    // It holds that region.
    auto holds = [&](const QImage& screen) {
        for (QPoint at : {QPoint(20, 20), QPoint(75, 125), QPoint(160, 60), QPoint(280, 180)})
            if (distance(screen.pixelColor(frame.topLeft() + QPoint(0, 34) + at),
                         baseline.pixelColor(QPoint(2500, 400) + at)) > 8)
                return false;
        return true;
    };
    QImage grab;
    const bool held = processEventsUntil([&] { return holds(grab = root()); }, 10s);
    save(grab, std::string("pin-desktop-") + mode());
    EXPECT_TRUE(held);

    const std::string hints = test::capture("xprop -id " + pin + " _NET_WM_STATE _NET_WM_DESKTOP");
    std::printf("%s", hints.c_str());
    EXPECT_NE(hints.find("_NET_WM_STATE_ABOVE"), std::string::npos);
    EXPECT_NE(hints.find("_NET_WM_DESKTOP(CARDINAL) = 4294967295"), std::string::npos) << "on every desktop";

    // The lock, right of the row's free space and left of the close button (each 10 in and 8 apart).
    const QPoint lock = frame.topLeft() + QPoint(frame.width() - 10 - 21 - 8 - 9, 17);
    ASSERT_EQ(runTurning({"xdotool", "mousemove", std::to_string(lock.x()), std::to_string(lock.y()), "click", "1"}),
              0);
    processEventsUntil([] { return false; }, 500ms);
    save(root(), std::string("pin-desktop-") + mode() + "-ghost");
    second->presses.clear();
    const QPoint onPicture = frame.topLeft() + QPoint(150, 34 + 100);
    ASSERT_EQ(runTurning(
                  {"xdotool", "mousemove", std::to_string(onPicture.x()), std::to_string(onPicture.y()), "click", "1"}),
              0);
    ASSERT_TRUE(processEventsUntil([&] { return !second->presses.empty(); }, 10s))
        << "the click went through the ghost pin";
    EXPECT_EQ(second->presses.front(), onPicture);
    EXPECT_EQ(windowsNamed("corvane-pin").size(), 1u) << "still there";
    const std::string after = test::capture("xprop -id " + pin + " _NET_WM_STATE _NET_WM_DESKTOP");
    EXPECT_NE(after.find("_NET_WM_STATE_ABOVE"), std::string::npos) << after;
    EXPECT_NE(after.find("4294967295"), std::string::npos) << after;
}

}  // namespace
}  // namespace cvn
