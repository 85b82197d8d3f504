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
    Workspace& workspace = desktop.workspace();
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
    for (const auto& e : events) list.push_back({e.type, e.keyCode, e.flags(), e.text, e.sourceUserData});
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
        EXPECT_EQ(events[i].flags(), 0x120000u);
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
             // Not UTF-8: the bad byte types the replacement character.
             Case{"o\xFFk", {"o", "\xEF\xBF\xBD", "k"}},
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

TEST(AppActions, TypedTextArrivesWholeInTheFocusedField) {
    Desk desk;
    desk.desktop.openWindow(desk.keychain, {.title = "Note", .frame = {{0, 0}, {400, 300}}});
    auto field = desk.desktop.focus(desk.keychain, {});
    desk.desktop.bringToFront(desk.keychain);
    desk.executor.runUntilIdle();

    AppActions::typeText(desk.input, "é😀!");
    desk.desktop.input().settle();
    EXPECT_EQ(desk.desktop.focusState(field)->value, "é😀!");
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

TEST(AppActions, ThePasteChordIsCommandVAndCommandShiftVInATerminal) {
    // Command-V is Ctrl+V on Linux, which terminals take as a key of their own; they paste on Ctrl+Shift+V.
    struct Case {
        const char* front;
        std::vector<std::string> categories;
        std::uint64_t flags;
    } cases[] = {
        {"a terminal's entry", {"System", "TerminalEmulator"}, EventFlags::command | EventFlags::shift},
        {"a plain entry", {"Utility", "TextEditor"}, EventFlags::command},
        {"no entry", {}, EventFlags::command},
        {"nothing in front", {}, EventFlags::command},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.front);
        Desk desk;
        if (std::string_view(c.front) != "nothing in front") {
            ProcessId front = desk.desktop.launch({.identity = {"org.example.front", "Front"}, .categories = c.categories});
            desk.desktop.bringToFront(front);
        }
        desk.executor.runUntilIdle();
        EXPECT_EQ(AppActions::pasteFlags(desk.workspace), c.flags);
        AppActions::pasteString(desk.input, desk.pasteboard, desk.workspace, desk.executor, "text", false);
        auto events = desk.posted();
        ASSERT_EQ(events.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(events[i].type, i == 0 ? down : up);
            EXPECT_EQ(events[i].keyCode, AppActions::kPasteKey);
            EXPECT_EQ(events[i].flags(), c.flags);
            EXPECT_EQ(events[i].sourceUserData, EventTags::action);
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

    AppActions::pasteString(desk.input, desk.pasteboard, desk.workspace, desk.executor, "Hello", /*restoreClipboard=*/true);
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
        AppActions::pasteString(desk.input, desk.pasteboard, desk.workspace, desk.executor, "new", restore);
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
    AppActions::pasteString(desk.input, desk.pasteboard, desk.workspace, desk.executor, "first", true);
    desk.executor.advance(100ms);
    AppActions::pasteString(desk.input, desk.pasteboard, desk.workspace, desk.executor, "second", true);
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
    AppActions::pasteString(desk.input, desk.pasteboard, desk.workspace, desk.executor, "new", true);
    desk.executor.advance(1s);
    EXPECT_TRUE(desk.posted().empty());
    EXPECT_EQ(desk.pasteboard.string(), "old");
    EXPECT_EQ(desk.pasteboard.changeCount(), count);
    EXPECT_FALSE(desk.pasteboard.ledger().latest());
}

}  // namespace
}  // namespace cvn

namespace cvn {
namespace {

// The workspace requests the desktop saw, as "operation pid argument" (reads left out).
std::vector<std::string> requests(sim::SimulatedDesktop& desktop) {
    std::vector<std::string> list;
    for (const auto& call : desktop.takeLog()) {
        if (call.port != "Workspace" || call.operation == "runningApplications" ||
            call.operation == "applicationForIdentifier")
            continue;
        list.push_back(call.operation + " " + (call.pid ? std::to_string(*call.pid) : "-") +
                       (call.argument.empty() ? "" : " " + call.argument));
    }
    return list;
}

struct AppDesk {
    ManualExecutor executor;
    sim::SimulatedDesktop desktop{executor};
    ProcessId editor = desktop.launch({.identity = {"org.example.editor", "Editor"}});
    ProcessId second = desktop.launch({.identity = {"org.example.editor", "Editor"}});
    ProcessId browser = desktop.launch({.identity = {"org.example.browser", "Browser"}});

    AppDesk() {
        desktop.bringToFront(browser);
        executor.runUntilIdle();
        desktop.takeLog();
    }
    void act(std::string_view id, AppActionMode mode) {
        AppActions::handleAppAction(desktop.workspace(), id, "ignored", mode);
        executor.runUntilIdle();
    }
    std::string pid(ProcessId p) const { return std::to_string(p); }
};

TEST(AppActions, AppActionsReachOnlyTheFirstRunningInstance) {
    AppDesk desk;
    desk.act("org.example.editor", AppActionMode::launchOrFocus);
    EXPECT_EQ(requests(desk.desktop), (std::vector<std::string>{"unhide " + desk.pid(desk.editor),
                                                                "activate " + desk.pid(desk.editor) + " allWindows"}));
    EXPECT_TRUE(desk.desktop.application(desk.editor)->isActive);

    // In front: a toggle hides it; the next one brings it back with all its windows.
    desk.act("org.example.editor", AppActionMode::toggleVisibility);
    EXPECT_EQ(requests(desk.desktop), (std::vector<std::string>{"hide " + desk.pid(desk.editor)}));
    EXPECT_TRUE(desk.desktop.application(desk.editor)->isHidden);
    desk.act("org.example.editor", AppActionMode::toggleVisibility);
    EXPECT_EQ(requests(desk.desktop), (std::vector<std::string>{"unhide " + desk.pid(desk.editor),
                                                                "activate " + desk.pid(desk.editor) + " allWindows"}));

    desk.act("org.example.editor", AppActionMode::quit);
    EXPECT_EQ(requests(desk.desktop), (std::vector<std::string>{"terminate " + desk.pid(desk.editor)}));
    EXPECT_TRUE(desk.desktop.application(desk.editor)->isTerminated);
    EXPECT_FALSE(desk.desktop.application(desk.second)->isTerminated);

    // The first instance has ended: the second is the one listed now.
    desk.act("org.example.editor", AppActionMode::quit);
    EXPECT_EQ(requests(desk.desktop), (std::vector<std::string>{"terminate " + desk.pid(desk.second)}));
}

TEST(AppActions, AnApplicationNotRunningIsLaunchedWhenInstalledAndNeverQuit) {
    AppDesk desk;
    desk.desktop.install({.bundleIdentifier = "org.example.mail", .localizedName = "Mail", .location = "/apps/mail"},
                         {.identity = {"org.example.mail", "Mail"}});
    for (auto mode : {AppActionMode::quit, AppActionMode::launchOrFocus, AppActionMode::toggleVisibility}) {
        desk.act("org.example.absent", mode);
        EXPECT_TRUE(requests(desk.desktop).empty());
    }
    desk.act("org.example.mail", AppActionMode::quit);
    EXPECT_TRUE(requests(desk.desktop).empty());

    desk.act("org.example.mail", AppActionMode::launchOrFocus);
    auto made = requests(desk.desktop);
    auto launched = desk.desktop.workspace().frontmostApplication();
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->identity.bundleIdentifier, "org.example.mail");
    EXPECT_EQ(made,
              (std::vector<std::string>{"launchApplication " + desk.pid(launched->processIdentifier) + " activates"}));
}

}  // namespace
}  // namespace cvn
