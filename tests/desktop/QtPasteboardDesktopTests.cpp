// The pasteboard port over Qt's clipboard against a real X server (tests/desktop/x-session): copies by other
// clients (xclip, a second Qt program), who made them, large transfers, and the port's own writes read by another
// client.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Services/Clipboard/PrivacyFilter.hpp"
#include "Corvane/Qt/PasteboardMime.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/Qt/QtPasteboard.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "XClipboardSession.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using test::BackgroundProgram;
using test::processEventsUntil;
using test::runServingTheClipboard;
namespace T = PasteboardTypes;

const ApplicationIdentity kOwn{"com.corvane.app", "Corvane"};

std::string solidPng(int width, int height, QColor color) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(color);
    return PasteboardMime::pngOf(picture).value_or("");
}

bool offers(const std::vector<std::string>& types, std::string_view type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

class QtPasteboardDesktopTest : public ::testing::Test, protected test::XClipboardSession {
protected:
    QtPasteboardDesktopTest() { pasteboard = QtPasteboard::create(executor, env, kOwn); }

    bool changedTo(std::int64_t count) {
        return processEventsUntil([&] { return pasteboard->changeCount() >= count; });
    }

    std::unique_ptr<QtPasteboard> pasteboard;
};

TEST_F(QtPasteboardDesktopTest, CopiesOfAnotherClientArriveWithTheirTypesDataAndOwner) {
    ASSERT_TRUE(pasteboard->capabilities().changeOwners) << "XFixes answers in the test session";
    const std::int64_t start = pasteboard->changeCount();

    auto text = xclipCopy(file("text.txt", "copied by xclip"));
    ASSERT_TRUE(changedTo(start + 1));
    EXPECT_TRUE(offers(pasteboard->types(), T::plainText));
    EXPECT_EQ(pasteboard->string(), "copied by xclip");
    auto owner = pasteboard->changeOwner();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->processIdentifier, text->pid()) << "the X-Resource extension names xclip's process";
    EXPECT_EQ(owner->application, test::kXClipIdentity);
    EXPECT_FALSE(owner->isThisProgram);

    const std::string png = solidPng(5, 4, Qt::blue);
    auto image = xclipCopy(file("picture.png", png), "image/png");
    ASSERT_TRUE(changedTo(start + 2));
    EXPECT_EQ(pasteboard->data(T::png), png);
    EXPECT_FALSE(pasteboard->string());
    owner = pasteboard->changeOwner();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->processIdentifier, image->pid());
    EXPECT_EQ(owner->application, test::kXClipIdentity);

    // The first xclip gave up when it lost the clipboard: still exactly the two copies.
    ASSERT_TRUE(test::eventually([&] { return !text->running(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(pasteboard->changeCount(), start + 2);

    // The owner goes away: the clipboard is empty, and nobody owns it.
    image.reset();
    ASSERT_TRUE(changedTo(start + 3));
    EXPECT_TRUE(pasteboard->items().empty());
    EXPECT_FALSE(pasteboard->changeOwner());
}

TEST_F(QtPasteboardDesktopTest, ACopyWithThePasswordManagersHintIsConcealed) {
    const std::int64_t start = pasteboard->changeCount();
    BackgroundProgram offer({CVN_CLIPBOARD_OFFER, "text/plain", "hunter2", "x-kde-passwordManagerHint", "secret"},
                            {{"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_TRUE(changedTo(start + 1));
    std::vector<std::string> types = pasteboard->types();
    EXPECT_TRUE(offers(types, T::concealed));
    EXPECT_EQ(pasteboard->data(PrivacyFilter::kPasswordManagerHintType), "secret");
    EXPECT_TRUE(PrivacyFilter::shouldIgnore(types, std::nullopt, {},
                                            pasteboard->data(PrivacyFilter::kPasswordManagerHintType)));
    auto owner = pasteboard->changeOwner();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->processIdentifier, offer.pid());
}

TEST_F(QtPasteboardDesktopTest, FiveMebibytesOfTextArriveWhole) {
    std::string big(5 * 1024 * 1024, ' ');
    std::mt19937 random(39);
    for (auto& c : big) c = static_cast<char>('a' + random() % 26);
    const std::int64_t start = pasteboard->changeCount();
    auto copy = xclipCopy(file("big.txt", big));
    ASSERT_TRUE(changedTo(start + 1));
    auto arrived = pasteboard->string();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->size(), big.size());
    EXPECT_TRUE(*arrived == big);
}

TEST_F(QtPasteboardDesktopTest, WritesThroughThePortAreReadByAnotherClient) {
    auto written = pasteboard->writeString("written by the port", /*own=*/true);
    ASSERT_TRUE(written);
    EXPECT_TRUE(pasteboard->ledger().contains(*written));
    auto owner = pasteboard->changeOwner();
    ASSERT_TRUE(owner);
    EXPECT_TRUE(owner->isThisProgram);
    EXPECT_EQ(owner->processIdentifier, getpid());

    const auto out = folder / "out.txt";
    ASSERT_EQ(runServingTheClipboard({"sh", "-c", "xclip -o -selection clipboard > '" + out.string() + "'"}), 0);
    EXPECT_EQ(readFile(out).valueOr(""), "written by the port");

    // A picture too, in its own type.
    const std::string png = solidPng(3, 3, Qt::green);
    ASSERT_TRUE(pasteboard->write({PasteboardItem{}.add(T::png, png)}));
    const auto outPng = folder / "out.png";
    ASSERT_EQ(
        runServingTheClipboard({"sh", "-c", "xclip -o -selection clipboard -t image/png > '" + outPng.string() + "'"}),
        0);
    EXPECT_EQ(readFile(outPng).valueOr(""), png);
    // Writing changed the count once each time, whatever Qt and the server report afterwards.
    EXPECT_EQ(pasteboard->changeCount(), *written + 1);
}

TEST_F(QtPasteboardDesktopTest, OwnClearsAndCopiesOfTheProgramsWidgetsCountOnce) {
    ASSERT_TRUE(pasteboard->writeString("mine"));
    auto cleared = pasteboard->clearContents();
    ASSERT_TRUE(cleared);
    QGuiApplication::clipboard()->setText("from one of the program's line edits");
    EXPECT_EQ(pasteboard->changeCount(), *cleared + 1);
    auto owner = pasteboard->changeOwner();
    ASSERT_TRUE(owner);
    EXPECT_TRUE(owner->isThisProgram);
    EXPECT_FALSE(pasteboard->ledger().contains(pasteboard->changeCount()));

    // Another client's copy comes after the server's reports of the clear: once it is seen, any second signal of
    // the clear would have been counted too.
    auto copy = xclipCopy(file("after.txt", "after"));
    ASSERT_TRUE(changedTo(*cleared + 2));
    EXPECT_EQ(pasteboard->string(), "after");
    QCoreApplication::processEvents();
    EXPECT_EQ(pasteboard->changeCount(), *cleared + 2);
}

}  // namespace
}  // namespace cvn
