#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"
#include "CVNKit/Models/SnippetItem.hpp"
#include "CVNKit/Platform/InputEvent.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CVNKit/Services/Clipboard/ClipboardMonitor.hpp"
#include "CVNKit/Services/Clipboard/PrivacyFilter.hpp"
#include "CVNKit/Services/Clipboard/SnippetExpander.hpp"
#include "ClipboardTestImages.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sim::SimulatedDesktop;

PasteboardItem item(std::initializer_list<std::pair<std::string_view, std::string>> representations) {
    PasteboardItem made;
    for (const auto& [type, bytes] : representations) made.add(type, bytes);
    return made;
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

class ClipboardMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = ClipboardDatabase::open(temp.path());
        ASSERT_TRUE(opened) << opened.error().description;
        database = std::move(*opened);
        monitor = makeMonitor();
        monitor->updateConfig(ClipboardConfig{});
    }

    std::shared_ptr<ClipboardMonitor> makeMonitor() {
        auto made =
            ClipboardMonitor::create(database, desktop.pasteboard(), desktop.workspace(), desktop.input(), executor);
        made->setOnEntriesChanged([this] { ++callbacks; });
        return made;
    }

    std::vector<ClipboardEntry> rows() {
        auto found = database->search("", std::nullopt, false, 250);
        EXPECT_TRUE(found) << found.error().description;
        return found ? *found : std::vector<ClipboardEntry>{};
    }
    // The user copies in the editor, and the next poll comes.
    void copyAndPoll(std::vector<PasteboardItem> items, ProcessId from = 0) {
        ASSERT_TRUE(desktop.copy(from ? from : editor, std::move(items)));
        executor.advance(ClipboardMonitor::kPollInterval);
    }
    // The posted key events as (key, down, flags), from the one at `from` on.
    std::vector<std::tuple<std::uint16_t, bool, std::uint64_t>> keys(std::size_t from = 0) {
        std::vector<std::tuple<std::uint16_t, bool, std::uint64_t>> out;
        auto events = desktop.input().postedEvents();
        for (std::size_t i = from; i < events.size(); ++i)
            out.emplace_back(events[i].keyCode, events[i].type == InputEventType::keyDown, events[i].flags());
        return out;
    }

    test::TemporaryFolder temp;
    ManualExecutor executor;
    SimulatedDesktop desktop{executor};
    ProcessId editor = desktop.launch({.identity = {"org.example.Editor", "Editor"}});
    ProcessId keychain = desktop.launch({.identity = {"org.example.passwords", "Passwords"}});
    std::shared_ptr<ClipboardDatabase> database;
    std::shared_ptr<ClipboardMonitor> monitor;
    int callbacks = 0;
};

const std::vector<std::tuple<std::uint16_t, bool, std::uint64_t>> kPasteChord = {{9, true, EventFlags::command},
                                                                                 {9, false, EventFlags::command}};

TEST_F(ClipboardMonitorTest, TheSameTextCopiedTwiceASecondApartIsOneRowWithTheLaterTimeAndTwoCallbacks) {
    desktop.bringToFront(editor);
    copyAndPoll({PasteboardItem::text("hello")});  // noticed at 0.45 s
    executor.advance(550ms);
    ASSERT_TRUE(desktop.copy(editor, {PasteboardItem::text("hello")}));
    executor.advance(350ms);  // the poll at 1.35 s
    Date noticed = executor.clock().wallNow();

    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, ClipboardItemKind::text);
    EXPECT_EQ(stored[0].textContent, "hello");
    EXPECT_NEAR(toSeconds(stored[0].createdAt.time_since_epoch()), toSeconds(noticed.time_since_epoch()), 1e-3);
    EXPECT_EQ(stored[0].sourceBundleID, "org.example.Editor");
    EXPECT_EQ(stored[0].sourceAppName, "Editor");
    EXPECT_EQ(callbacks, 2);
}

TEST_F(ClipboardMonitorTest, TheFirstCheckComesOnePollIntervalAfterTheStartAndNothingOlderIsCaptured) {
    monitor->stop();
    // On the pasteboard when the monitor is made, then copied while it does not poll.
    desktop.pasteboard().copy({PasteboardItem::text("before")});
    auto fresh = makeMonitor();
    ASSERT_TRUE(desktop.copy(editor, {PasteboardItem::text("while idle")}));
    executor.advance(1s);
    fresh->start();
    executor.advance(1s);
    EXPECT_TRUE(rows().empty());

    fresh->stop();
    EXPECT_FALSE(fresh->isPolling());
    fresh->start();
    ASSERT_TRUE(desktop.copy(editor, {PasteboardItem::text("after start")}));
    executor.advance(ClipboardMonitor::kPollInterval - 1ms);
    EXPECT_TRUE(rows().empty());
    executor.advance(1ms);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].textContent, "after start");
}

TEST_F(ClipboardMonitorTest, SwitchingTheHistoryOffAndOnNeverCapturesWhatWasCopiedMeanwhile) {
    ClipboardConfig off;
    off.isEnabled = false;
    monitor->updateConfig(off);
    EXPECT_FALSE(monitor->isPolling());
    copyAndPoll({PasteboardItem::text("while off")});
    monitor->checkPasteboard();  // a disabled section reads nothing
    monitor->updateConfig(ClipboardConfig{});
    EXPECT_TRUE(monitor->isPolling());
    executor.advance(2s);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(callbacks, 0);

    copyAndPoll({PasteboardItem::text("on again")});
    ASSERT_EQ(rows().size(), 1u);
    // Destroying the monitor ends its poll.
    monitor.reset();
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

TEST_F(ClipboardMonitorTest, EachKindIsTakenInItsOrderFromWhatThePasteboardOffers) {
    struct Case {
        std::string name;
        std::vector<PasteboardItem> items;
        ClipboardItemKind kind;
        std::string text;
    };
    const std::string rtf = "{\\rtf1 bold}";
    for (const auto& c : std::vector<Case>{
             {"files beat the string",
              {item({{PasteboardTypes::fileURL, "file:///home/u/a%20b.txt"},
                     {PasteboardTypes::plainText, "/home/u/a b.txt"}}),
               item({{PasteboardTypes::fileURL, "file:///home/u/Folder/"}})},
              ClipboardItemKind::files,
              "a b.txt, Folder"},
             {"a colour code wins over its formatting",
              {item({{PasteboardTypes::richText, rtf}, {PasteboardTypes::plainText, "#ff8800"}})},
              ClipboardItemKind::color,
              "#FF8800"},
             {"formatting with its string",
              {item({{PasteboardTypes::richText, rtf}, {PasteboardTypes::plainText, "bold"}})},
              ClipboardItemKind::rtf,
              "bold"},
             {"white space is text", {PasteboardItem::text("  \n")}, ClipboardItemKind::text, "  \n"},
             {"a URL that is not a file's is no file",
              {item({{PasteboardTypes::fileURL, "https://example.org/a"}, {PasteboardTypes::plainText, "link"}})},
              ClipboardItemKind::text,
              "link"},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(database->clearUnpinned());
        copyAndPoll(c.items);
        auto stored = rows();
        ASSERT_EQ(stored.size(), 1u);
        const auto& e = stored[0];
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.textContent, c.text);
        EXPECT_EQ(e.rtfData.has_value(), c.kind == ClipboardItemKind::rtf);
        if (c.kind == ClipboardItemKind::rtf) {
            EXPECT_EQ(std::string(e.rtfData->begin(), e.rtfData->end()), rtf);
        }
        EXPECT_EQ(e.colorHex, c.kind == ClipboardItemKind::color ? std::optional<std::string>(c.text) : std::nullopt);
        if (c.kind == ClipboardItemKind::files)
            EXPECT_THAT(e.filePaths, ::testing::ElementsAre("/home/u/a b.txt", "/home/u/Folder/"));
        else
            EXPECT_TRUE(e.filePaths.empty());
        EXPECT_EQ(e.contentHash, ClipboardEntry::computeHash(e.kind, e.textContent, e.imagePath, e.filePaths));
    }

    // Nothing textual: nothing stored, no callback.
    int before = callbacks;
    copyAndPoll({PasteboardItem::text("")});
    copyAndPoll({item({{"application/x-unknown", "?"}})});
    EXPECT_EQ(callbacks, before);
}

TEST_F(ClipboardMonitorTest, APictureIsWrittenAsAPrivatePngFileAndCaptionedInWholePoints) {
    // 3007 × 2002 pixels at 720 dots per inch: 300.7 × 200.2 points.
    std::string png = test::greyPng(3007, 2002, 28346);
    ASSERT_FALSE(png.empty());
    copyAndPoll({item({{PasteboardTypes::png, png}, {PasteboardTypes::plainText, "caption"}})});

    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, ClipboardItemKind::image);
    EXPECT_EQ(stored[0].textContent, "Image (300×200)");
    ASSERT_TRUE(stored[0].imagePath);
    fs::path file = *stored[0].imagePath;
    EXPECT_EQ(file.parent_path(), database->imagesDirectory());
    EXPECT_TRUE(file.filename().string().starts_with("clip_"));
    EXPECT_EQ(file.extension(), ".png");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(readFile(file).valueOr(""), png);

    // Without a stated density a pixel is a point.
    copyAndPoll({item({{PasteboardTypes::png, test::greyPng(4, 3)}})});
    EXPECT_EQ(rows()[0].textContent, "Image (4×3)");
}

TEST_F(ClipboardMonitorTest, APictureThatCannotBeDecodedOrWrittenLeavesItsCaptionToBeCaptured) {
    std::string png = test::greyPng(8, 8);
    copyAndPoll({item({{PasteboardTypes::png, png.substr(0, png.size() - 20)}, {PasteboardTypes::plainText, "cut"}})});
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].kind, ClipboardItemKind::text);
    EXPECT_EQ(rows()[0].textContent, "cut");

    // The images folder has become a file: no picture can be written there.
    fs::remove_all(database->imagesDirectory());
    std::ofstream(database->imagesDirectory()) << "in the way";
    copyAndPoll({item({{PasteboardTypes::png, png},
                       {PasteboardTypes::richText, "{\\rtf1 c}"},
                       {PasteboardTypes::plainText, "caption"}})});
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[0].kind, ClipboardItemKind::rtf);
    EXPECT_EQ(rows()[0].textContent, "caption");
}

TEST_F(ClipboardMonitorTest, PastingAnEntryBackIntoATerminalPostsItsPasteChord) {
    copyAndPoll({PasteboardItem::text("ls -l")});
    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    ProcessId terminal = desktop.launch({.identity = {"debian-xterm", "XTerm"}, .categories = {"TerminalEmulator"}});
    desktop.bringToFront(terminal);
    executor.runUntilIdle();

    monitor->pasteEntry(stored[0], false);
    const std::uint64_t commandShift = EventFlags::command | EventFlags::shift;
    EXPECT_EQ(keys(), (std::vector<std::tuple<std::uint16_t, bool, std::uint64_t>>{{9, true, commandShift},
                                                                                   {9, false, commandShift}}));
}

TEST_F(ClipboardMonitorTest, PastingAnEntryBackIsNeverCapturedAndPostsThePasteChord) {
    copyAndPoll({PasteboardItem::text("kept")});
    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    executor.advance(5s);

    monitor->pasteEntry(stored[0], false);
    EXPECT_EQ(desktop.pasteboard().string(), "kept");
    EXPECT_EQ(keys(), kPasteChord);
    for (const auto& e : desktop.input().postedEvents()) EXPECT_TRUE(e.hasTag(EventTags::action));

    // Neither the next poll nor a later one takes the write, even after another check has run in between.
    ClipboardEntry other = stored[0];
    other.textContent = "never copied";
    monitor->pasteEntry(other, false);
    monitor->checkPasteboard();
    executor.advance(2s);
    auto after = rows();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].createdAt, stored[0].createdAt);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(ClipboardMonitorTest, OwnWritesOfAnotherMonitorOrAnotherWriterAreSkippedByTheLedger) {
    // A write the program reports as its own, made behind the monitor's back (a pasted snippet, a restore).
    auto written = desktop.pasteboard().writeString("own", true);
    ASSERT_TRUE(written);
    executor.advance(ClipboardMonitor::kPollInterval);
    EXPECT_TRUE(rows().empty());
    // One it does not report is a copy like any other.
    ASSERT_TRUE(desktop.pasteboard().writeString("screenshot text"));
    executor.advance(ClipboardMonitor::kPollInterval);
    ASSERT_EQ(rows().size(), 1u);
}

TEST_F(ClipboardMonitorTest, PasteEntryWritesEachKindAsItsTypes) {
    std::string png = test::greyPng(2, 2);
    auto picture = database->writeImage(png);
    ASSERT_TRUE(picture);
    auto make = [](ClipboardItemKind kind, std::string text) {
        return ClipboardEntry(Uuid::random(), kind, std::move(text), std::nullopt, std::nullopt, std::nullopt, {},
                              std::nullopt, std::nullopt, Date{}, false, {});
    };
    ClipboardEntry files = make(ClipboardItemKind::files, "a, b");
    files.filePaths = {"/a", "/b"};
    ClipboardEntry spaced = make(ClipboardItemKind::files, "a, b c");
    spaced.filePaths = {"/a", "/b c"};
    ClipboardEntry rich = make(ClipboardItemKind::rtf, "bold");
    rich.rtfData = std::vector<std::uint8_t>{'{', '}'};
    ClipboardEntry image = make(ClipboardItemKind::image, "Image (2×2)");
    image.imagePath = picture->string();
    ClipboardEntry gone = image;
    gone.imagePath = (database->imagesDirectory() / "clip_gone.png").string();
    ClipboardEntry colour = make(ClipboardItemKind::color, "#FF8800");
    colour.colorHex = "#FF8800";

    struct Case {
        std::string name;
        ClipboardEntry entry;
        bool plain;
        std::vector<PasteboardItem> expected;
    };
    for (const auto& c : std::vector<Case>{
             {"files as text, one path a line", files, true, {PasteboardItem::text("/a\n/b")}},
             {"files as file URLs",
              spaced,
              false,
              {item({{PasteboardTypes::fileURL, "file:///a"}}), item({{PasteboardTypes::fileURL, "file:///b%20c"}})}},
             {"rich text",
              rich,
              false,
              {item({{PasteboardTypes::richText, "{}"}, {PasteboardTypes::plainText, "bold"}})}},
             {"rich text, plain only", rich, true, {PasteboardItem::text("bold")}},
             {"a picture, whatever plain says", image, true, {item({{PasteboardTypes::png, png}})}},
             {"a picture whose file is gone empties the pasteboard", gone, false, {}},
             {"a colour as its text", colour, false, {PasteboardItem::text("#FF8800")}},
         }) {
        SCOPED_TRACE(c.name);
        std::size_t posted = desktop.input().postedEvents().size();
        desktop.pasteboard().copy({PasteboardItem::text("old")});
        monitor->pasteEntry(c.entry, c.plain);
        EXPECT_EQ(desktop.pasteboard().items(), c.expected);
        EXPECT_EQ(keys(posted), kPasteChord);
    }
    // The poll sees the last change only, which is the program's own.
    executor.advance(1s);
    EXPECT_TRUE(rows().empty());
}

TEST_F(ClipboardMonitorTest, AFailedWritePostsNoPaste) {
    desktop.pasteboard().copy({PasteboardItem::text("old")});
    desktop.pasteboard().failNextWrite(Error{kPasteboardErrorDomain, 3, "refused"});
    auto entry = ClipboardEntry(Uuid::random(), ClipboardItemKind::text, "new", std::nullopt, std::nullopt,
                                std::nullopt, {}, std::nullopt, std::nullopt, Date{}, false, {});
    monitor->pasteEntry(entry, false);
    EXPECT_EQ(desktop.pasteboard().string(), "old");
    EXPECT_TRUE(keys().empty());
}

TEST_F(ClipboardMonitorTest, MarkedCopiesAndCopiesFromExcludedApplicationsAreNotCaptured) {
    ClipboardConfig config;
    config.excludedBundleIDs = {"ORG.EXAMPLE.PASSWORDS"};
    monitor->updateConfig(config);

    copyAndPoll({item({{PasteboardTypes::plainText, "secret"}, {PasteboardTypes::concealed, ""}})});
    copyAndPoll({item({{PasteboardTypes::plainText, "hinted"}, {PrivacyFilter::kPasswordManagerHintType, "secret"}})});
    // Copied in the excluded application, which the user leaves before the poll: the owner counts, not the front.
    desktop.bringToFront(keychain);
    ASSERT_TRUE(desktop.copy(keychain, {PasteboardItem::text("from the keychain")}));
    desktop.bringToFront(editor);
    executor.advance(ClipboardMonitor::kPollInterval);
    EXPECT_TRUE(rows().empty());

    // The other way round: copied in the editor, then the excluded application comes forward.
    ASSERT_TRUE(desktop.copy(editor, {PasteboardItem::text("from the editor")}));
    desktop.bringToFront(keychain);
    executor.advance(ClipboardMonitor::kPollInterval);
    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].sourceBundleID, "org.example.Editor");
    EXPECT_EQ(callbacks, 1);
}

TEST_F(ClipboardMonitorTest, WhereTheDesktopNamesNoOwnerTheApplicationInFrontIsTheSource) {
    ClipboardConfig config;
    config.excludedBundleIDs = {"org.example.passwords"};
    monitor->updateConfig(config);
    desktop.pasteboard().setCapabilities({.available = true, .changeOwners = false});

    desktop.bringToFront(keychain);
    copyAndPoll({PasteboardItem::text("in front: excluded")});
    EXPECT_TRUE(rows().empty());

    desktop.bringToFront(editor);
    copyAndPoll({PasteboardItem::text("in front: editor")}, keychain);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].sourceAppName, "Editor");

    // An owner named by its process only is found among the running applications.
    desktop.pasteboard().setCapabilities({});
    desktop.pasteboard().copy({PasteboardItem::text("by pid")},
                              PasteboardOwner{.processIdentifier = keychain, .application = std::nullopt});
    executor.advance(ClipboardMonitor::kPollInterval);
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(ClipboardMonitorTest, AConcealedPasswordSurvivesASnippetExpansionAndIsNeverStored) {
    std::vector<PasteboardItem> password = {
        item({{PasteboardTypes::plainText, "hunter2"}, {PasteboardTypes::concealed, ""}})};
    ASSERT_TRUE(desktop.copy(keychain, password));
    executor.advance(ClipboardMonitor::kPollInterval);

    KeySequenceDetector detector;
    SnippetItem snippet{Uuid::random(), ";sig", "Signature", "Regards", true};
    SnippetExpander::performExpansion(snippet, detector, desktop.input(), desktop.pasteboard(), desktop.workspace(),
                                      executor, {.locale = "en_US", .calendar = nullptr});
    EXPECT_EQ(desktop.pasteboard().string(), "Regards");
    executor.advance(ClipboardMonitor::kPollInterval);
    EXPECT_EQ(desktop.pasteboard().items(), password);
    executor.advance(2s);

    EXPECT_EQ(desktop.pasteboard().items(), password);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(callbacks, 0);
}

}  // namespace
}  // namespace cvn
