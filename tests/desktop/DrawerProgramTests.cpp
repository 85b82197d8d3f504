// The top-edge drawer of the real program in a private X session with openbox (x-session), with xcompmgr and
// without: XTest motion to the top centre of the right monitor opens it there without taking the focus; a file
// dragged over XDND from a small Qt window of another process, carried to the top edge and onto the shelf, shows
// its chip; the chip dragged onto another Qt window hands it the file:// URL; a plain move away then closes the
// drawer. In Turkish, three files dropped at once show three chips. Root grabs go to artefacts/panels.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "CorvaneProgramFixture.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "RootImage.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using linux_backend::XcbConnection;
using linux_backend::XWindow;

// The right monitor spans 1920 to 3840: its top centre is at x 2880, where the drawer drops 480 × 186, 6 below
// the top. The shelf is its bottom row, 58 high, 14 above the drawer's bottom edge plus the layout's slack.
constexpr int kTopCentreX = 2880;
const QRect kDrawer(2640, 6, 480, 186);
const QPoint kShelfCentre(2880, 6 + 137);
// The first chip's document symbol: the shelf's padding 14 + 10, then the chip's 8.
const QPoint kFirstChip(2640 + 14 + 10 + 8 + 6, 6 + 137);
// Inside the shelf, above the chips and the hint.
const QPoint kShelfBackground = kShelfCentre + QPoint(-120, -20);
const QRect kSource(2100, 500, 200, 120);
const QRect kTarget(3400, 650, 200, 120);

bool composited() {
    auto pid = Environment::process().get("CVN_COMPOSITOR_PID");
    return pid && !pid->empty();
}

std::string mode() {
    return composited() ? "composited" : "plain";
}

int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramDrawer : public test::CorvaneProgram {
protected:
    std::unique_ptr<XcbConnection> x;

    void SetUp() override {
        CorvaneProgram::SetUp();
        auto opened = XcbConnection::open(Environment::process());
        ASSERT_TRUE(opened.ok()) << opened.error().description;
        x = std::move(*opened);
    }

    // The program's visible window of the drawer's size, or none.
    std::string drawerWindow() const {
        for (const std::string& window : visibleWindows()) {
            const test::Geometry g = test::geometry(window);
            if (g.width == kDrawer.width() && g.height == kDrawer.height()) return window;
        }
        return {};
    }
    QRect drawerGeometry() const {
        const test::Geometry g = test::geometry(drawerWindow());
        return QRect(g.x, g.y, g.width, g.height);
    }
    std::optional<XWindow> active() const { return x->activeWindow(); }

    // XTest motion from where the pointer is, in paced steps of at most 24 (a warp makes no motion events, and a
    // burst of motions reaches the tap as one move).
    void glide(QPoint from, QPoint to) {
        std::vector<std::string> moves{"xdotool"};
        const int steps = std::max(1, std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) / 24);
        QPoint at = from;
        for (int i = 1; i <= steps; ++i) {
            const QPoint next = from + (to - from) * i / steps;
            moves.insert(moves.end(), {"mousemove_relative", "--", std::to_string(next.x() - at.x()),
                                       std::to_string(next.y() - at.y()), "sleep", "0.012"});
            at = next;
        }
        ASSERT_EQ(test::runProgram(moves), 0);
    }
    // Small moves on the spot, as a hand resting there makes.
    void rest(int times = 4) {
        for (int i = 0; i < times; ++i)
            test::runProgram({"xdotool", "mousemove_relative", "--", "1", "0", "sleep", "0.05", "mousemove_relative",
                              "--", "-1", "0", "sleep", "0.05"});
    }
    QPoint pointer() const {
        QPoint at(-1, -1);
        for (const std::string& line : test::lines(test::capture("xdotool getmouselocation --shell"))) {
            if (line.rfind("X=", 0) == 0) at.setX(std::stoi(line.substr(2)));
            if (line.rfind("Y=", 0) == 0) at.setY(std::stoi(line.substr(2)));
        }
        return at;
    }
    // A warp, for where a drag begins: it makes no motion the tap would see.
    void warp(QPoint to) {
        test::runProgram({"xdotool", "mousemove", std::to_string(to.x()), std::to_string(to.y())});
        ASSERT_TRUE(test::eventually([&] { return pointer() == to; }, 5s));
    }

    QImage rootImage() const { return test::rootImage(*x); }
    // The root once the drawer's fade has ended: two grabs in a row agree on the card.
    QImage steadyRoot() const {
        QImage last = rootImage(), now;
        test::eventually([&] {
            now = rootImage();
            const bool same = now.copy(kDrawer) == last.copy(kDrawer);
            last = now;
            return same;
        }, 3s);
        return last;
    }
    void saveDrawerGrab(const QImage& root, const std::string& state) const {
        const QString folder = QString::fromUtf8(CVN_ARTEFACT_DIR) + "/panels";
        QDir().mkpath(folder);
        root.copy(kDrawer.adjusted(-40, -6, 40, 40))
            .save(folder + "/drawer-desktop-" + QString::fromStdString(state + "-" + mode()) + ".png");
    }

    // The program with its services running, in the configuration's language.
    void startProgram(AppLanguage language) {
        writeConfiguration([&](CVNConfiguration& c) { c.preferences.language = language; });
        start({"--verbose"});
        ASSERT_TRUE(test::eventually([&] { return logSays("start: running") && !mainWindow().empty(); }, 30s))
            << logText();
    }
    // A parked file's URL, the file made in the test's folder.
    std::string fileUrl(const std::string& name) {
        const std::filesystem::path file = folder / name;
        std::ofstream(file) << name << "\n";
        return QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toStdString();
    }
    // A helper window of another process, once it is up; its frame on the root.
    QRect helperWindow(std::unique_ptr<test::BackgroundProgram>& program, const std::string& role, QRect at,
                       const std::filesystem::path& log, const std::vector<std::string>& urls = {}) {
        std::vector<std::string> arguments{CVN_DRAG_DROP_WINDOW, role, std::to_string(at.x()), std::to_string(at.y()),
                                           log.string()};
        arguments.insert(arguments.end(), urls.begin(), urls.end());
        program = std::make_unique<test::BackgroundProgram>(
            arguments, std::vector<std::pair<std::string, std::string>>{
                           {"QT_QPA_PLATFORM", "xcb"},
                           {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:strict_string_checks=0"}});
        const std::string search = "xdotool search --onlyvisible --name '^drawer-test-" + role + "$'";
        EXPECT_TRUE(test::eventually([&] { return !test::capture(search).empty(); }, 20s)) << role;
        const std::vector<std::string> found = test::lines(test::capture(search));
        if (found.empty()) return {};
        const test::Geometry g = test::geometry(found.front());
        return QRect(g.x, g.y, g.width, g.height);
    }
    // From the source window to the top edge with the left button held, until the drawer is out, then onto the
    // shelf, where the drop lands. Answers the root grab under the drag, before the release.
    QImage carryOntoShelf(QPoint grip, const std::filesystem::path& sourceLog) {
        warp(grip);
        EXPECT_EQ(test::runProgram({"xdotool", "mousedown", "1"}), 0);
        glide(grip, {kTopCentreX, 3});
        EXPECT_TRUE(
            test::eventually([&] { return readFile(sourceLog).find("drag started") != std::string::npos; }, 5s));
        EXPECT_TRUE(test::eventually(
            [&] {
                rest(1);
                return !drawerWindow().empty();
            },
            10s))
            << "the drawer did not open during the drag\n"
            << logText();
        glide({kTopCentreX, 3}, kShelfCentre);
        rest(3);
        const QImage lit = steadyRoot();
        EXPECT_EQ(test::runProgram({"xdotool", "mouseup", "1"}), 0);
        EXPECT_TRUE(test::eventually([&] { return readFile(sourceLog).find("drag ended") != std::string::npos; }, 5s));
        EXPECT_EQ(readFile(sourceLog).find("drag ended: 2"), std::string::npos) << "moved: " << readFile(sourceLog);
        return lit;
    }
    // From 400 below the top centre of the right monitor up to its top edge, resting there until the drawer comes
    // out; the tap starts once the services run, so until then down and up again.
    bool openByResting() {
        return test::eventually(
            [&] {
                glide({kTopCentreX, 400}, {kTopCentreX, 3});
                rest();
                if (test::eventually([&] { return !drawerWindow().empty(); }, 2s)) return true;
                glide({kTopCentreX, 3}, {kTopCentreX, 400});
                return false;
            },
            40s);
    }
    // Whether the first chip shows: its cyan symbol stands out from the shelf lit and unlit, and the shelf is unlit
    // again.
    static bool showsFirstChip(const QImage& now, const QImage& unlit, const QImage& lit) {
        int most = 0;
        for (int y = kFirstChip.y() - 8; y <= kFirstChip.y() + 8; ++y)
            for (int x = kFirstChip.x() - 8; x <= kFirstChip.x() + 8; ++x)
                most = std::max(most, std::min(distance(now.pixelColor(x, y), unlit.pixelColor(x, y)),
                                               distance(now.pixelColor(x, y), lit.pixelColor(x, y))));
        return most > 60 && distance(now.pixelColor(kShelfBackground), unlit.pixelColor(kShelfBackground)) <= 8;
    }
};

TEST_F(ProgramDrawer, OpensAtTheTopCentreOfTheRightMonitorAndPassesAFileThroughItsShelf) {
    const std::string url = fileUrl("Quarterly report.txt");
    const std::filesystem::path sourceLog = folder / "source.log", targetLog = folder / "target.log";
    startProgram(AppLanguage::en);
    std::unique_ptr<test::BackgroundProgram> source, target;
    const QRect sourceArea = helperWindow(source, "source", kSource, sourceLog, {url});
    const QRect targetArea = helperWindow(target, "target", kTarget, targetLog);
    ASSERT_FALSE(sourceArea.isEmpty());
    ASSERT_FALSE(targetArea.isEmpty());

    // 1. The pointer rests at the top centre of the right monitor.
    warp({kTopCentreX, 400});
    const std::optional<XWindow> activeBefore = active();
    const QImage empty = rootImage();
    ASSERT_TRUE(openByResting()) << logText();
    EXPECT_EQ(drawerGeometry(), kDrawer);
    EXPECT_EQ(active(), activeBefore) << "the drawer took the focus";
    const QImage opened = steadyRoot();
    saveDrawerGrab(opened, "open-en");
    EXPECT_GT(distance(opened.pixelColor(kDrawer.center()), empty.pixelColor(kDrawer.center())), 20) << "drawn";
    // Once the fade is over the card is at full opacity: its fill (0B0F1A at 0.95 where a compositor blends it,
    // opaque without one) in the header's empty middle.
    const QPoint card(kTopCentreX, 20);
    const QColor below = empty.pixelColor(card);
    const QColor fill = composited() ? QColor(static_cast<int>(0.95 * 0x0B + 0.05 * below.red() + 0.5),
                                              static_cast<int>(0.95 * 0x0F + 0.05 * below.green() + 0.5),
                                              static_cast<int>(0.95 * 0x1A + 0.05 * below.blue() + 0.5))
                                     : QColor(0x0B, 0x0F, 0x1A);
    EXPECT_LE(distance(opened.pixelColor(card), fill), 6)
        << opened.pixelColor(card).name().toStdString() << " for " << fill.name().toStdString();
    // Its rounded corner shows what lies below, never black.
    EXPECT_LE(distance(opened.pixelColor(kDrawer.topLeft() + QPoint(1, 1)),
                       empty.pixelColor(kDrawer.topLeft() + QPoint(1, 1))),
              8);

    // A plain move well away closes it.
    glide({kTopCentreX, 3}, {kTopCentreX, 500});
    ASSERT_TRUE(test::eventually([&] { return drawerWindow().empty(); }, 5s));

    // 2. A file dragged from the source window, carried to the top edge: the drawer opens during the drag; on the
    // shelf it lights up; dropped, it shows the chip.
    const QImage lit = carryOntoShelf(sourceArea.center(), sourceLog);
    saveDrawerGrab(lit, "drag-en");
    EXPECT_GT(distance(lit.pixelColor(kShelfBackground), opened.pixelColor(kShelfBackground)), 12)
        << "the shelf did not light up under the file";
    QImage parked;
    const bool chipShown = test::eventually([&] {
        parked = rootImage();
        return showsFirstChip(parked, opened, lit);
    }, 5s);
    saveDrawerGrab(parked, "chip-en");
    ASSERT_TRUE(chipShown) << "no chip on the shelf; source: " << readFile(sourceLog);
    EXPECT_FALSE(drawerWindow().empty()) << "a release alone closes nothing";

    // 3. The chip dragged onto the target window hands it the URL; the chip stays.
    glide(pointer(), kFirstChip);
    ASSERT_TRUE(test::eventually([&] { return pointer() == kFirstChip; }, 5s));
    ASSERT_EQ(test::runProgram({"xdotool", "mousedown", "1"}), 0);
    glide(kFirstChip, targetArea.center());
    rest(3);
    ASSERT_EQ(test::runProgram({"xdotool", "mouseup", "1"}), 0);
    EXPECT_TRUE(test::eventually([&] { return readFile(targetLog).find("dropped: " + url) != std::string::npos; }, 10s))
        << "target: " << readFile(targetLog);
    EXPECT_FALSE(drawerWindow().empty()) << "the drag out kept the drawer open";
    EXPECT_TRUE(showsFirstChip(rootImage(), opened, lit)) << "the chip stays";

    // 4. A plain move after the release closes it.
    glide(targetArea.center(), targetArea.center() + QPoint(-60, 0));
    EXPECT_TRUE(test::eventually([&] { return drawerWindow().empty(); }, 5s));
}

TEST_F(ProgramDrawer, InTurkishThreeFilesDroppedAtOnceShowThreeChips) {
    const std::vector<std::string> urls = {fileUrl("Rapor.pdf"), fileUrl("Fotoğraf.png"), fileUrl("Notlar.txt")};
    const std::filesystem::path sourceLog = folder / "source.log";
    startProgram(AppLanguage::tr);
    std::unique_ptr<test::BackgroundProgram> source;
    const QRect sourceArea = helperWindow(source, "source", kSource, sourceLog, urls);
    ASSERT_FALSE(sourceArea.isEmpty());
    warp({kTopCentreX, 400});
    // Opened once by resting there, then away again.
    ASSERT_TRUE(openByResting()) << logText();
    const QImage opened = steadyRoot();
    saveDrawerGrab(opened, "open-tr");
    glide({kTopCentreX, 3}, {kTopCentreX, 500});
    ASSERT_TRUE(test::eventually([&] { return drawerWindow().empty(); }, 5s));

    const QImage lit = carryOntoShelf(sourceArea.center(), sourceLog);
    saveDrawerGrab(lit, "drag-tr");
    QImage parked;
    const bool shown = test::eventually([&] {
        parked = steadyRoot();
        return showsFirstChip(parked, opened, lit);
    }, 5s);
    saveDrawerGrab(parked, "three-chips-tr");
    ASSERT_TRUE(shown) << readFile(sourceLog);
    // Three chips side by side: the shelf is drawn on well past a single chip's width.
    int drawnColumns = 0;
    for (int x = kDrawer.left() + 24; x < kDrawer.right() - 24; ++x)
        if (distance(parked.pixelColor(x, kShelfCentre.y()), opened.pixelColor(x, kShelfCentre.y())) > 30 &&
            distance(parked.pixelColor(x, kShelfCentre.y()), lit.pixelColor(x, kShelfCentre.y())) > 30)
            ++drawnColumns;
    EXPECT_GT(drawnColumns, 60) << "the chips' symbols and names";
}

}  // namespace
}  // namespace cvn
