// The screen capture port's region selector against a real X server (tests/desktop/x-session): xdotool drags over
// a window painted in known colours, and Escape. Pictures of the selector on the screen go to artefacts/.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/Qt/QtPasteboard.hpp"
#include "Corvane/Qt/QtScreenCapture.hpp"
#include "Corvane/Qt/RegionSelector.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "Platform/Linux/X11/X11ScreenImage.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "XSessionSupport.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using linux_backend::XcbConnection;
using test::processEventsUntil;

// Where the test window stands on the screen, and its four quadrants' colours.
const QRect kWindow(200, 150, 400, 300);
const QColor kTopLeft(Qt::red), kTopRight(Qt::green), kBottomLeft(Qt::blue), kBottomRight(Qt::yellow);

class QuadrantWindow final : public QWidget {
public:
    QuadrantWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {
        setGeometry(kWindow);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int w = width(), h = height();
        painter.fillRect(0, 0, w / 2, h / 2, kTopLeft);
        painter.fillRect(w / 2, 0, w - w / 2, h / 2, kTopRight);
        painter.fillRect(0, h / 2, w / 2, h - h / 2, kBottomLeft);
        painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kBottomRight);
    }
};

QColor pixelAt(const linux_backend::ScreenImage& image, int x, int y) {
    return QColor::fromRgb(image.pixels[static_cast<std::size_t>(y) * image.width + x]);
}

// Runs xdotool to its end while the event loop keeps turning.
int xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::atomic<int> status{-2};
    std::thread runner([&] { status = test::runProgram(command); });
    bool ended = processEventsUntil([&] { return status != -2; });
    runner.join();
    return ended ? status.load() : -1;
}

class QtScreenCaptureDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = XcbConnection::open(env);
        ASSERT_TRUE(opened) << opened.error().description;
        x = std::move(*opened);
        window.show();
        // Painted on the screen itself, as the still picture will see it.
        ASSERT_TRUE(processEventsUntil([&] {
            auto screen = linux_backend::captureRootImage(*x);
            return screen && pixelAt(*screen, kWindow.left() + 10, kWindow.top() + 10) == kTopLeft &&
                   pixelAt(*screen, kWindow.right() - 10, kWindow.bottom() - 10) == kBottomRight;
        }));
    }

    // Starts a capture and waits until its selector holds the keyboard (another client's grab is refused).
    void start(ScreenCaptureRequest request) {
        session = capture.captureRegion(std::move(request), [this](ScreenCaptureResult r) { result = std::move(r); });
        ASSERT_TRUE(processEventsUntil([&] {
            if (!capture.selector() || !capture.selector()->windowHandle() ||
                !capture.selector()->windowHandle()->isExposed())
                return false;
            return test::keyboardHeldByAnother(*x);
        }));
    }

    QColor screenAt(int px, int py) {
        auto screen = linux_backend::captureRootImage(*x);
        return screen ? pixelAt(*screen, px, py) : QColor();
    }

    void saveScreen(const std::string& name) {
        auto screen = linux_backend::captureRootImage(*x);
        ASSERT_TRUE(screen);
        QImage image(reinterpret_cast<const uchar*>(screen->pixels.data()), screen->width, screen->height,
                     QImage::Format_RGB32);
        const QString dir = QString::fromUtf8(CVN_ARTEFACT_DIR) + "/QtScreenCapture";
        QDir().mkpath(dir);
        image.save(dir + "/" + QString::fromStdString(name) + ".png");
    }

    QApplication& app = test::qtApp();
    test::TemporaryFolder folder;
    MapEnvironment env{{"DISPLAY", Environment::process().get("DISPLAY").value_or("")},
                       {"HOME", folder.path().string()}};
    QtMainExecutor executor;
    QtPasteboard pasteboard{executor, {"com.corvane.app", "Corvane"}};
    QtScreenCapture capture{executor, env, pasteboard};
    std::unique_ptr<XcbConnection> x;
    QuadrantWindow window;
    std::shared_ptr<ScreenCaptureSession> session;
    std::optional<ScreenCaptureResult> result;
};

TEST_F(QtScreenCaptureDesktopTest, ADragOverTheScreenWritesThatRegionAsAPrivatePng) {
    ASSERT_TRUE(capture.capabilities().interactive);
    const auto path = folder / "region.png";
    ASSERT_NO_FATAL_FAILURE(start({ScreenCaptureDestination::file, path.string()}));
    ASSERT_TRUE(processEventsUntil([&] { return screenAt(300, 250) != kTopLeft; })) << "the still picture is shaded";
    saveScreen("selector-shown");

    // From inside the red quadrant to inside the yellow one: 200 × 150 pixels across the window's middle.
    ASSERT_EQ(
        xdotool({"mousemove", "250", "200", "mousedown", "1", "mousemove", "350", "280", "mousemove", "450", "350"}),
        0);
    // The selection shows in full colour, the rest of the still picture shaded.
    ASSERT_TRUE(processEventsUntil([&] { return screenAt(300, 250) == kTopLeft && screenAt(210, 160) != kTopLeft; }));
    saveScreen("selector-dragging");
    ASSERT_EQ(xdotool({"mouseup", "1"}), 0);

    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result) << result->error().description;
    EXPECT_EQ(**result, (ScreenCaptureOutcome{.cancelled = false, .exitStatus = 0}));
    EXPECT_FALSE(capture.selector());

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QImage png(QString::fromStdString(path.string()), "PNG");
    ASSERT_EQ(png.size(), QSize(200, 150));
    EXPECT_EQ(png.pixelColor(0, 0), kTopLeft);
    EXPECT_EQ(png.pixelColor(149, 99), kTopLeft);
    EXPECT_EQ(png.pixelColor(150, 0), kTopRight);
    EXPECT_EQ(png.pixelColor(0, 100), kBottomLeft);
    EXPECT_EQ(png.pixelColor(199, 149), kBottomRight);
    // The selector's own shading and edges are not in the picture.
    EXPECT_EQ(png.pixelColor(199, 0), kTopRight);
}

TEST_F(QtScreenCaptureDesktopTest, EscapeLeavesNoFile) {
    const auto path = folder / "cancelled.png";
    ASSERT_NO_FATAL_FAILURE(start({ScreenCaptureDestination::file, path.string()}));
    ASSERT_EQ(xdotool({"mousemove", "250", "200", "mousedown", "1", "mousemove", "400", "300"}), 0);
    ASSERT_EQ(xdotool({"key", "Escape"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    EXPECT_EQ(**result, (ScreenCaptureOutcome{.cancelled = true, .exitStatus = 0}));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(capture.selector());
    xdotool({"mouseup", "1"});
}

TEST_F(QtScreenCaptureDesktopTest, ARegionForThePasteboardIsItsOnlyItem) {
    ASSERT_NO_FATAL_FAILURE(start({ScreenCaptureDestination::pasteboard, ""}));
    ASSERT_EQ(xdotool({"mousemove", "210", "160", "mousedown", "1", "mousemove", "250", "190", "mouseup", "1"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->exitStatus, 0);
    auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].representations.size(), 1u);
    auto png = items[0].data(PasteboardTypes::png);
    ASSERT_TRUE(png);
    QImage image = QImage::fromData(QByteArray::fromStdString(*png), "PNG");
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixelColor(20, 15), kTopLeft);
}

TEST_F(QtScreenCaptureDesktopTest, OneCaptureAtATimeAndTheProgramMayTakeItDown) {
    ASSERT_NO_FATAL_FAILURE(start({ScreenCaptureDestination::file, (folder / "a.png").string()}));
    std::optional<ScreenCaptureResult> second;
    capture.captureRegion({ScreenCaptureDestination::file, (folder / "b.png").string()},
                          [&](ScreenCaptureResult r) { second = std::move(r); });
    ASSERT_TRUE(processEventsUntil([&] { return second.has_value(); }));
    ASSERT_FALSE(*second);
    EXPECT_EQ(second->error().kind, ScreenCaptureErrorKind::busy);

    std::thread([s = session] { s->cancel(); }).join();
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind, ScreenCaptureErrorKind::cancelled);
    EXPECT_FALSE(capture.selector());
    EXPECT_FALSE(std::filesystem::exists(folder / "a.png"));

    std::optional<ScreenCaptureResult> relative;
    capture.captureRegion({ScreenCaptureDestination::file, "relative.png"},
                          [&](ScreenCaptureResult r) { relative = std::move(r); });
    ASSERT_TRUE(processEventsUntil([&] { return relative.has_value(); }));
    ASSERT_FALSE(*relative);
    EXPECT_EQ(relative->error().kind, ScreenCaptureErrorKind::invalidRequest);
}

}  // namespace
}  // namespace cvn
