// The pasteboard over Qt's clipboard without an X server (the offscreen platform's clipboard lives in the
// process): the type mapping both ways, the change count and the program's own copies. What another client copies,
// and who it was, is tested against a real X server in tests/desktop.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

#include "CVNKit/Services/Clipboard/PrivacyFilter.hpp"
#include "Corvane/Qt/PasteboardMime.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/Qt/QtPasteboard.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn {
namespace {

namespace T = PasteboardTypes;

const ApplicationIdentity kOwn{"com.corvane.app", "Corvane"};

QImage solid(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class QtPasteboardTest : public ::testing::Test {
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    QApplication& app = test::qtApp();  // before anything of Qt's
    QtMainExecutor executor;
    QtPasteboard pasteboard{executor, kOwn};
};

struct RoundTrip {
    std::string name;
    std::vector<PasteboardItem> written;
    std::vector<PasteboardItem> read;
};

TEST_F(QtPasteboardTest, WrittenItemsReadBackInTheirStandardTypes) {
    const std::string png = PasteboardMime::pngOf(solid(3, 2, Qt::red)).value_or("");
    const std::string binary(
        "\x00\x01\xff"
        "abc",
        6);
    const std::vector<RoundTrip> cases = {
        {"text", {PasteboardItem::text("héllo\nwörld")}, {PasteboardItem::text("héllo\nwörld")}},
        {"rich text beside its plain text",
         {PasteboardItem{}.add(T::richText, "{\\rtf1 hi}").add(T::plainText, "hi")},
         {PasteboardItem{}.add(T::richText, "{\\rtf1 hi}").add(T::plainText, "hi")}},
        {"png", {PasteboardItem{}.add(T::png, png)}, {PasteboardItem{}.add(T::png, png)}},
        {"file URLs, one per item",
         {PasteboardItem{}.add(T::fileURL, "file:///tmp/a%20b.txt"), PasteboardItem{}.add(T::fileURL, "file:///c")},
         {PasteboardItem{}.add(T::fileURL, "file:///tmp/a%20b.txt"), PasteboardItem{}.add(T::fileURL, "file:///c")}},
        {"colour, in its one notation",
         {PasteboardItem{}.add(T::color, "#ff8800")},
         {PasteboardItem{}.add(T::color, "#FF8800FF")}},
        {"colour with alpha",
         {PasteboardItem{}.add(T::color, "#12345680")},
         {PasteboardItem{}.add(T::color, "#12345680")}},
        {"any other type passes through whole",
         {PasteboardItem{}.add("application/x-custom", binary).add("text/html", "<b>x</b>")},
         {PasteboardItem{}.add("application/x-custom", binary).add("text/html", "<b>x</b>")}},
        {"transient marker beside text",
         {PasteboardItem::text("otp").add(T::transient, "")},
         {PasteboardItem::text("otp").add(T::transient, "")}},
        {"concealed marker gains the password managers' hint",
         {PasteboardItem::text("pw").add(T::concealed, "")},
         {PasteboardItem::text("pw")
              .add(T::concealed, "")
              .add(PrivacyFilter::kPasswordManagerHintType, std::string(PrivacyFilter::kPasswordManagerHintSecret))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto written = pasteboard.write(c.written);
        ASSERT_TRUE(written) << written.error().description;
        EXPECT_EQ(pasteboard.items(), c.read);
        EXPECT_EQ(pasteboard.changeCount(), *written);
        auto owner = pasteboard.changeOwner();
        ASSERT_TRUE(owner);
        EXPECT_TRUE(owner->isThisProgram);
        EXPECT_EQ(owner->application, kOwn);
    }
}

TEST_F(QtPasteboardTest, WhatOtherWritersOfTheClipboardSeeUsesTheDesktopsNames) {
    ASSERT_TRUE(pasteboard.write({PasteboardItem::text("hi")
                                      .add(T::richText, "{\\rtf1 hi}")
                                      .add(T::concealed, "")
                                      .add(T::fileURL, "file:///tmp/x")}));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "hi");
    EXPECT_EQ(data->data("text/rtf"), "{\\rtf1 hi}");
    EXPECT_EQ(data->data("x-kde-passwordManagerHint"), "secret");
    EXPECT_TRUE(data->hasFormat("org.nspasteboard.ConcealedType"));
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile(), "/tmp/x");
}

TEST_F(QtPasteboardTest, RefusedWritesChangeNothing) {
    ASSERT_TRUE(pasteboard.writeString("kept"));
    const std::int64_t count = pasteboard.changeCount();
    const std::vector<std::pair<std::string, std::vector<PasteboardItem>>> cases = {
        {"an item without types", {PasteboardItem{}}},
        {"a type twice", {PasteboardItem::text("a").add(T::plainText, "b")}},
        {"a type without a name", {PasteboardItem{}.add("", "x")}},
        {"a second item with more than a file URL", {PasteboardItem::text("a"), PasteboardItem::text("b")}},
        {"a web address as a file URL", {PasteboardItem{}.add(T::fileURL, "https://example.com/")}},
        {"a colour that is no colour", {PasteboardItem{}.add(T::color, "red")}},
    };
    for (const auto& [name, items] : cases) {
        SCOPED_TRACE(name);
        auto written = pasteboard.write(items);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().domain, kPasteboardErrorDomain);
        EXPECT_EQ(written.error().code, static_cast<std::int64_t>(PasteboardErrorCode::invalidItem));
        EXPECT_EQ(pasteboard.changeCount(), count);
        EXPECT_EQ(pasteboard.string(), "kept");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    }
}

TEST_F(QtPasteboardTest, EveryChangeMovesTheCountOnceAndClearingEmptiesIt) {
    const std::int64_t start = pasteboard.changeCount();
    auto first = pasteboard.writeString("one", /*own=*/true);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, start + 1);
    EXPECT_TRUE(pasteboard.ledger().contains(*first));
    auto cleared = pasteboard.clearContents();
    ASSERT_TRUE(cleared);
    EXPECT_EQ(*cleared, start + 2);
    EXPECT_TRUE(pasteboard.items().empty());
    EXPECT_TRUE(pasteboard.types().empty());
    EXPECT_FALSE(pasteboard.changeOwner());
    // An empty write is a clear.
    auto empty = pasteboard.write({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, start + 3);
    EXPECT_EQ(pasteboard.changeCount(), start + 3);
    EXPECT_FALSE(pasteboard.capabilities().changeOwners);
    EXPECT_TRUE(pasteboard.capabilities().available);
}

TEST_F(QtPasteboardTest, CopiesMadeBesideThePortCountAsChanges) {
    const std::int64_t start = pasteboard.changeCount();
    QGuiApplication::clipboard()->setText("from a line edit");
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    EXPECT_EQ(pasteboard.string(), "from a line edit");
    // The offscreen clipboard says nothing of owners (on X11 the program's own widgets are its own, see
    // tests/desktop).
    EXPECT_FALSE(pasteboard.changeOwner());
    // Not a write through the port: the ledger knows nothing of it.
    EXPECT_FALSE(pasteboard.ledger().contains(pasteboard.changeCount()));
}

TEST_F(QtPasteboardTest, AnyPictureFormatIsAlsoOfferedAsPng) {
    const QImage red = solid(4, 3, Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "BMP");
    struct Case {
        std::string name;
        QMimeData* data;
    };
    auto* raw = new QMimeData;
    raw->setData("image/bmp", bmp);
    auto* qtImage = new QMimeData;
    qtImage->setImageData(red);
    for (const auto& c : {Case{"BMP bytes", raw}, Case{"a picture of the program's own", qtImage}}) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setMimeData(c.data);
        auto png = pasteboard.data(T::png);
        ASSERT_TRUE(png);
        QImage decoded = QImage::fromData(QByteArray::fromStdString(*png), "PNG");
        EXPECT_EQ(decoded.size(), QSize(4, 3));
        EXPECT_EQ(decoded.pixelColor(1, 1), QColor(Qt::red));
    }
    EXPECT_EQ(pasteboard.data("image/bmp"), std::nullopt);  // the last copy held only Qt's own picture
}

TEST_F(QtPasteboardTest, PasswordManagersHintMakesACopyConcealed) {
    struct Case {
        std::string name;
        QByteArray hint;
        bool concealed;
    };
    for (const auto& c : {Case{"secret", "secret", true}, Case{"another hint", "accepted", false}}) {
        SCOPED_TRACE(c.name);
        auto* data = new QMimeData;
        data->setText("hunter2");
        data->setData("x-kde-passwordManagerHint", c.hint);
        QGuiApplication::clipboard()->setMimeData(data);
        std::vector<std::string> types = pasteboard.types();
        EXPECT_EQ(std::find(types.begin(), types.end(), std::string(T::concealed)) != types.end(), c.concealed);
        EXPECT_EQ(PrivacyFilter::shouldIgnore(types, std::nullopt, {},
                                              pasteboard.data(PrivacyFilter::kPasswordManagerHintType)),
                  c.concealed);
    }
}

TEST_F(QtPasteboardTest, WebLinksPassThroughBesideFileUrls) {
    auto* data = new QMimeData;
    data->setUrls({QUrl("file:///tmp/a"), QUrl("https://example.com/x")});
    QGuiApplication::clipboard()->setMimeData(data);
    auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].data(T::fileURL), "file:///tmp/a");
    auto list = items[0].data(PasteboardMime::kUriList);
    ASSERT_TRUE(list);
    EXPECT_NE(list->find("https://example.com/x"), std::string::npos);
    // Written back, the list passes whole.
    ASSERT_TRUE(pasteboard.write(items));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls().size(), 2);
}

}  // namespace
}  // namespace cvn
