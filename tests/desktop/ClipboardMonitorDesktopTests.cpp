// The clipboard history's capture over the real pasteboard (Qt's clipboard on the X server of tests/desktop/x-session):
// copies of other clients become rows of a history database in a temporary folder, polled on the Qt main executor as
// the program polls; a password manager's copy is left out; paste-back reaches other clients and is not captured.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <random>
#include <span>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CVNKit/Services/Clipboard/ClipboardMonitor.hpp"
#include "Corvane/Qt/PasteboardMime.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/Qt/QtPasteboard.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "Platform/Linux/X11/X11InputTap.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "XClipboardSession.hpp"
#include "support/ChildProcess.hpp"
#include "support/ForwardingPasteboard.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using test::BackgroundProgram;
using test::processEventsUntil;
using test::runServingTheClipboard;

const ApplicationIdentity kOwn{"com.corvane.app", "Corvane"};
const ApplicationIdentity& kXClip = test::kXClipIdentity;

// The real pasteboard behind a wrapper that counts the monitor's looks at it (each check reads the change
// count once), so a test can wait until the poll has seen a change instead of sleeping. The ledger is this
// object's own, which is the one the monitor records into and asks.
class WatchedPasteboard final : public test::ForwardingPasteboard {
public:
    using ForwardingPasteboard::ForwardingPasteboard;

    std::int64_t changeCount() override {
        ++checks;
        return inner().changeCount();
    }

    std::int64_t checks = 0;
};

class ClipboardMonitorDesktopTest : public ::testing::Test, protected test::XClipboardSession {
protected:
    ClipboardMonitorDesktopTest() {
        real = QtPasteboard::create(executor, env, kOwn);
        pasteboard = std::make_unique<WatchedPasteboard>(*real);
        workspace = linux_backend::X11Workspace::start(executor, env, {.listenToLogind = false});
        auto tap = linux_backend::X11InputTap::open(env);
        if (tap) input = std::move(*tap);
        auto opened = ClipboardDatabase::open(folder / "history");
        if (opened) database = std::shared_ptr<ClipboardDatabase>(std::move(*opened));
    }
    ~ClipboardMonitorDesktopTest() override { monitor.reset(); }

    void SetUp() override {
        ASSERT_TRUE(real->capabilities().changeOwners) << "XFixes answers in the test session";
        ASSERT_TRUE(workspace->displayStatus());
        ASSERT_TRUE(input) << "the X server has XTest";
        ASSERT_TRUE(database);
        monitor = ClipboardMonitor::create(database, *pasteboard, *workspace, *input, executor);
        monitor->setOnEntriesChanged([this] {
            ++stored;
            // Who the pasteboard said made the change the monitor just stored.
            owners.push_back(real->changeOwner());
        });
        monitor->updateConfig(ClipboardConfig{});
        ASSERT_TRUE(monitor->isPolling());
    }

    std::vector<ClipboardEntry> rows() { return database->search("", std::nullopt, false, 100).valueOr({}); }
    bool storedReaches(int count) {
        return processEventsUntil([&] { return stored >= count; }, std::chrono::seconds(30));
    }
    // Waits until the pasteboard shows a change past `count`, then until the poll has looked at it.
    bool pollSawChangePast(std::int64_t count) {
        if (!processEventsUntil([&] { return real->changeCount() > count; })) return false;
        const std::int64_t seen = pasteboard->checks;
        return processEventsUntil([&] { return pasteboard->checks > seen; });
    }

    std::unique_ptr<QtPasteboard> real;
    std::unique_ptr<WatchedPasteboard> pasteboard;
    std::unique_ptr<linux_backend::X11Workspace> workspace;
    std::unique_ptr<InputTap> input;
    std::shared_ptr<ClipboardDatabase> database;
    std::shared_ptr<ClipboardMonitor> monitor;
    int stored = 0;
    std::vector<std::optional<PasteboardOwner>> owners;
};

TEST_F(ClipboardMonitorDesktopTest, TextThenAPictureCopiedByAnotherClientBecomeRowsWithTheirOwner) {
    auto text = xclipCopy(file("text.txt", "copied by xclip"));
    ASSERT_TRUE(storedReaches(1));
    auto history = rows();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kind, ClipboardItemKind::text);
    EXPECT_EQ(history[0].textContent, "copied by xclip");
    EXPECT_EQ(history[0].sourceBundleID, kXClip.bundleIdentifier);
    EXPECT_EQ(history[0].sourceAppName, kXClip.localizedName);
    ASSERT_TRUE(owners[0]);
    EXPECT_EQ(owners[0]->processIdentifier, text->pid()) << "the X-Resource extension names xclip's process";

    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(QColor(Qt::blue));
    // 96 dots per inch (Qt's own on most screens): 5 × 4 pixels are 3.75 × 3 points.
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(3780);
    const std::string png = PasteboardMime::pngOf(picture).value_or("");
    ASSERT_FALSE(png.empty());
    auto image = xclipCopy(file("picture.png", png), "image/png");
    ASSERT_TRUE(storedReaches(2));
    history = rows();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].kind, ClipboardItemKind::image);
    EXPECT_EQ(history[0].textContent, "Image (3×3)");
    EXPECT_EQ(history[0].sourceBundleID, kXClip.bundleIdentifier);
    ASSERT_TRUE(history[0].imagePath);
    EXPECT_EQ(readFile(*history[0].imagePath).valueOr(""), png);
    EXPECT_EQ(std::filesystem::path(*history[0].imagePath).parent_path(), database->imagesDirectory());
    ASSERT_TRUE(owners[1]);
    EXPECT_EQ(owners[1]->processIdentifier, image->pid());
    EXPECT_EQ(history[1].textContent, "copied by xclip");

    // The owner leaves and the clipboard empties: nothing to capture.
    const std::int64_t before = real->changeCount();
    image.reset();
    ASSERT_TRUE(pollSawChangePast(before));
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(ClipboardMonitorDesktopTest, ACopyWithThePasswordManagersHintIsNotRecorded) {
    const std::int64_t before = real->changeCount();
    BackgroundProgram offer({CVN_CLIPBOARD_OFFER, "text/plain", "hunter2", "x-kde-passwordManagerHint", "secret"},
                            {{"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_TRUE(pollSawChangePast(before));
    EXPECT_EQ(real->string(), "hunter2") << "the copy is on the clipboard";
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(rows().empty());

    // The same text without the hint is an ordinary copy.
    BackgroundProgram plain({CVN_CLIPBOARD_OFFER, "text/plain", "hunter2"}, {{"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_TRUE(storedReaches(1));
    auto history = rows();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].textContent, "hunter2");
}

// A copy that offers twenty formats of a mebibyte, each rendered in 50 ms on demand: the history asks its owner for
// the text only, and for nothing while it is off.
TEST_F(ClipboardMonitorDesktopTest, ACopyOfManyFormatsCostsOnlyWhatTheHistoryKeeps) {
    auto offerWithLog = [&](const std::filesystem::path& log, const std::string& text) {
        return std::make_unique<BackgroundProgram>(
            std::vector<std::string>{CVN_CLIPBOARD_OFFER, "--log", log.string(), "--fillers", "20", "1048576",
                                     "--render-ms", "50", "text/plain", text},
            std::vector<std::pair<std::string, std::string>>{{"QT_QPA_PLATFORM", "xcb"}});
    };
    auto asked = [](const std::filesystem::path& log) {
        std::vector<std::string> types;
        std::istringstream lines(readFile(log).valueOr(""));
        for (std::string line; std::getline(lines, line);) types.push_back(line);
        return types;
    };

    ClipboardConfig off;
    off.isEnabled = false;
    monitor->updateConfig(off);
    const auto offLog = folder / "off.log";
    std::int64_t before = real->changeCount();
    auto first = offerWithLog(offLog, "copied while the history is off");
    ASSERT_TRUE(processEventsUntil([&] { return real->changeCount() > before; }));
    // What a poll would do; the owner writes its log before it answers, so the log is complete once this returns.
    monitor->checkPasteboard();
    EXPECT_EQ(asked(offLog), std::vector<std::string>{}) << "nothing is fetched while the history is off";

    monitor->updateConfig(ClipboardConfig{});
    const auto onLog = folder / "on.log";
    before = real->changeCount();
    auto second = offerWithLog(onLog, "copied while the history is on");
    ASSERT_TRUE(storedReaches(1));
    EXPECT_EQ(rows().at(0).textContent, "copied while the history is on");
    const auto types = asked(onLog);
    ASSERT_FALSE(types.empty());
    for (const auto& type : types) EXPECT_TRUE(type.starts_with("text/plain")) << type;
}

TEST_F(ClipboardMonitorDesktopTest, FiveMebibytesOfTextArriveWholeAsARow) {
    std::string big(5 * 1024 * 1024, ' ');
    std::mt19937 random(39);
    for (auto& c : big) c = static_cast<char>('a' + random() % 26);
    auto copy = xclipCopy(file("big.txt", big));
    ASSERT_TRUE(storedReaches(1));
    auto history = rows();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kind, ClipboardItemKind::text);
    EXPECT_EQ(history[0].textContent.size(), big.size());
    EXPECT_TRUE(history[0].textContent == big);
}

TEST_F(ClipboardMonitorDesktopTest, PasteBackReachesAnotherClientAndTheFocusedFieldAndIsNotCaptured) {
    auto older = xclipCopy(file("older.txt", "older copy"));
    ASSERT_TRUE(storedReaches(1));
    auto newer = xclipCopy(file("newer.txt", "newer copy"));
    ASSERT_TRUE(storedReaches(2));
    auto history = rows();
    ASSERT_EQ(history.size(), 2u);
    ASSERT_EQ(history[1].textContent, "older copy");

    // A field of this program in front, which the paste chord reaches.
    QLineEdit field;
    field.setWindowTitle("Paste target");
    field.resize(300, 40);
    field.show();
    field.activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return field.isActiveWindow() && field.hasFocus(); }));

    const std::int64_t before = real->changeCount();
    monitor->pasteEntry(history[1], /*plainTextOnly=*/false);
    EXPECT_GT(real->changeCount(), before);
    EXPECT_TRUE(pasteboard->ledger().contains(real->changeCount()));
    EXPECT_TRUE(processEventsUntil([&] { return field.text() == "older copy"; })) << field.text().toStdString();

    const auto out = folder / "out.txt";
    ASSERT_EQ(runServingTheClipboard({"sh", "-c", "xclip -o -selection clipboard > '" + out.string() + "'"}), 0);
    EXPECT_EQ(readFile(out).valueOr(""), "older copy");

    // The poll has looked since: the write is the program's own, so the older row was not bumped to the front.
    const std::int64_t written = real->changeCount();
    const std::int64_t seen = pasteboard->checks;
    ASSERT_TRUE(processEventsUntil([&] { return pasteboard->checks > seen + 1; }));
    EXPECT_EQ(real->changeCount(), written) << "reading the clipboard changed nothing";
    EXPECT_EQ(stored, 2);
    history = rows();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].textContent, "newer copy");

    // A copy after it is captured again.
    auto after = xclipCopy(file("after.txt", "after the paste"));
    ASSERT_TRUE(storedReaches(3));
    EXPECT_EQ(rows().front().textContent, "after the paste");
}

}  // namespace
}  // namespace cvn
