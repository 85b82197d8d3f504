#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CVNKit/Actions/AppActions.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using sim::SimulatedDesktop;

struct Desk {
    ManualExecutor executor;
    SimulatedDesktop desktop{executor};
    InputTap& input = desktop.input();
    Pasteboard& pasteboard = desktop.pasteboard();
    ProcessId keychain = desktop.launch({.identity = {"org.example.passwords", "Passwords"}});

    std::vector<InputEvent> posted() { return desktop.input().postedEvents(); }
};

// A posted event as (type, key, flags, text, tag), for whole-list comparisons.
struct Posted {
    InputEventType type;
    std::uint16_t keyCode;
    std::uint64_t flags;
    std::string text;
    std::int64_t tag = EventTags::action;

    bool operator==(const Posted&) const = default;
};

std::vector<Posted> summary(const std::vector<InputEvent>& events) {
    std::vector<Posted> list;
    for (const auto& e : events) list.push_back({e.type, e.keyCode, e.flags, e.text, e.sourceUserData});
    return list;
}

constexpr auto down = InputEventType::keyDown;
constexpr auto up = InputEventType::keyUp;

TEST(AppActions, PostShortcutPostsDownThenUpWithTheChordsFlagsBothTagged) {
    Desk desk;
    auto commandShift = CVNModifierFlags::command;
    commandShift.insert(CVNModifierFlags::shift);
    AppActions::postShortcut(desk.input, {.keyCode = 0, .modifiers = commandShift, .keyLabel = "A"});

    auto events = desk.posted();
    ASSERT_EQ(events.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(events[i].type, i == 0 ? down : up);
        EXPECT_EQ(events[i].keyCode, 0);
        EXPECT_EQ(events[i].flags, 0x120000u);
        EXPECT_EQ(events[i].sourceUserData, 0x43564E41);
    }
}

TEST(AppActions, TypeTextPostsOnePairPerUtf16Unit) {
    struct Case {
        std::string text;
        std::vector<std::string> units;
    };
    for (const auto& c : {
             Case{"", {}},
             Case{"é", {"é"}},
             // Beyond the Basic Multilingual Plane: its two surrogates, one pair each.
             Case{"😀", {"\xED\xA0\xBD", "\xED\xB8\x80"}},
             Case{"a€", {"a", "€"}},
             // Not UTF-8: what comes before the fault is typed, nothing after it.
             Case{"ok\xFFno", {"o", "k"}},
         }) {
        Desk desk;
        AppActions::typeText(desk.input, c.text);
        std::vector<Posted> expected;
        for (const auto& unit : c.units) {
            expected.push_back({down, AppActions::kUnicodeCarrierKey, 0, unit});
            expected.push_back({up, AppActions::kUnicodeCarrierKey, 0, unit});
        }
        EXPECT_EQ(summary(desk.posted()), expected) << c.text;
    }
}

TEST(AppActions, SendBackspacesPostsThatManyDeletePresses) {
    for (int count : {-2, 0, 1, 3}) {
        Desk desk;
        AppActions::sendBackspaces(desk.input, count);
        auto events = summary(desk.posted());
        ASSERT_EQ(events.size(), count > 0 ? static_cast<std::size_t>(count) * 2 : 0u) << count;
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].type, i % 2 == 0 ? down : up) << count;
            EXPECT_EQ(events[i].keyCode, AppActions::kDeleteKey);
            EXPECT_EQ(events[i].flags, 0u);
            EXPECT_EQ(events[i].tag, EventTags::action);
        }
    }
}

TEST(AppActions, PasteRestoresEveryTypeTheSecondsAfterAndLedgersBothChanges) {
    Desk desk;
    std::vector<PasteboardItem> before = {
        PasteboardItem{}.add(PasteboardTypes::png, "\x89PNG...").add(PasteboardTypes::concealed, ""),
        PasteboardItem::text("hunter2"),
    };
    desk.desktop.copy(desk.keychain, before);

    AppActions::pasteString(desk.input, desk.pasteboard, desk.executor, "Hello", /*restoreClipboard=*/true);
    auto pasteCount = desk.pasteboard.changeCount();
    EXPECT_EQ(desk.pasteboard.items(), std::vector<PasteboardItem>{PasteboardItem::text("Hello")});
    auto events = summary(desk.posted());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].keyCode, AppActions::kPasteKey);
    EXPECT_EQ(events[0].flags, EventFlags::command);
    EXPECT_EQ(events[1].type, up);
    EXPECT_EQ(events[1].tag, EventTags::action);
    EXPECT_TRUE(desk.pasteboard.ledger().contains(pasteCount));

    desk.executor.advance(179ms);
    EXPECT_EQ(desk.pasteboard.string(), "Hello");
    desk.executor.advance(1ms);
    EXPECT_EQ(desk.pasteboard.items(), before);
    auto restoreCount = desk.pasteboard.changeCount();
    EXPECT_NE(restoreCount, pasteCount);
    EXPECT_TRUE(desk.pasteboard.ledger().contains(pasteCount));
    EXPECT_EQ(desk.pasteboard.ledger().latest(), restoreCount);
}

TEST(AppActions, PasteWithoutRestoreOrOverAnEmptyPasteboardLeavesTheText) {
    for (bool restore : {false, true}) {
        Desk desk;
        if (!restore) desk.desktop.copy(desk.keychain, {PasteboardItem::text("old")});
        AppActions::pasteString(desk.input, desk.pasteboard, desk.executor, "new", restore);
        auto count = desk.pasteboard.changeCount();
        desk.executor.advance(1s);
        EXPECT_EQ(desk.pasteboard.string(), "new") << restore;
        EXPECT_EQ(desk.pasteboard.changeCount(), count) << restore;
        EXPECT_EQ(desk.desktop.input().postedEvents().size(), 2u) << restore;
    }
}

TEST(AppActions, TwoPastesInTheWindowEachRestoreWhatTheirOwnCallSaw) {
    Desk desk;
    desk.desktop.copy(desk.keychain, {PasteboardItem::text("original")});
    AppActions::pasteString(desk.input, desk.pasteboard, desk.executor, "first", true);
    desk.executor.advance(100ms);
    AppActions::pasteString(desk.input, desk.pasteboard, desk.executor, "second", true);
    desk.executor.advance(80ms);
    EXPECT_EQ(desk.pasteboard.string(), "original");
    desk.executor.advance(100ms);
    // The second call saw "first" on the pasteboard.
    EXPECT_EQ(desk.pasteboard.string(), "first");
}

TEST(AppActions, AFailedWriteNeitherPastesNorRestores) {
    Desk desk;
    desk.desktop.copy(desk.keychain, {PasteboardItem::text("old")});
    auto count = desk.pasteboard.changeCount();
    desk.desktop.pasteboard().failNextWrite(Error{kPasteboardErrorDomain, 3, "refused"});
    AppActions::pasteString(desk.input, desk.pasteboard, desk.executor, "new", true);
    desk.executor.advance(1s);
    EXPECT_TRUE(desk.posted().empty());
    EXPECT_EQ(desk.pasteboard.string(), "old");
    EXPECT_EQ(desk.pasteboard.changeCount(), count);
    EXPECT_FALSE(desk.pasteboard.ledger().latest());
}

}  // namespace
}  // namespace cvn
