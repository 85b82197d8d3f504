#include "Corvane/App/Panels/QuickPalette.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Actions/AppActions.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/FocusGiveBack.hpp"
#include "Corvane/App/Panels/PaletteFixtures.hpp"
#include "Corvane/App/Panels/PanelTestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::paletteEntry;
using test::paletteRule;
using test::paletteSnippet;

constexpr Rect kStartFrame{{300, 200}, {700, 500}};

// An editor in front with one window; the program's own "application" stands for the palette taking the focus.
struct QuickPaletteTest : test::AppStateTest {
    test::FakeScreens screens = test::twoScreens();
    test::FakeLocalEvents local;
    QuickPalette* palette = nullptr;
    ProcessId editor = 0;
    ProcessId corvane = 0;
    AccessibilityElement window;
    std::vector<std::string> logLines;

    void SetUp() override {
        screens.pointer = {2000, 300};  // on B
        panels.paletteMaker = [this](std::weak_ptr<AppState> state) {
            auto made = std::make_unique<QuickPalette>(executor, screens, std::move(state));
            palette = made.get();
            palette->setLocalEvents(&local);
            return made;
        };
        editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
        corvane = desktop.launch({ApplicationIdentity{"com.corvane.app", "Corvane"}});
        window = desktop.openWindow(editor, {"Notes", kStartFrame});
        desktop.openWindow(corvane, {"Palette", {{400, 200}, {640, 420}}});
        desktop.bringToFront(editor);
        // No rules, snippets or workspaces: the starter content stays out.
        makeStore();
        edit([](CVNConfiguration& c) {
            c.rules.clear();
            c.snippets.clear();
            c.workspaceSnapshots.clear();
        });
        AppStateOptions options;
        options.log = [this](std::string_view component, std::string_view line) {
            logLines.push_back(std::string(component) + ": " + std::string(line));
        };
        makeState(std::move(options));
        executor.runUntilIdle();
    }
    // As on X11: the palette shows and becomes the active window.
    void show() {
        palette->show();
        desktop.bringToFront(corvane);
        executor.runUntilIdle();
    }
    bool inFront(ProcessId pid) {
        auto front = desktop.workspace().frontmostApplication();
        return front && front->processIdentifier == pid;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> all;
        for (const QuickPaletteItem& item : palette->results().rows()) all.push_back(item.title);
        return all;
    }
    std::size_t watchers() const {
        return palette->dismissWatch().watcherCount() + state->pressWatchers().count() + local.count();
    }
    bool snappedLeft() const {
        std::optional<Rect> frame = desktop.windowFrame(window);
        return frame && *frame != kStartFrame && frame->origin.x < 20 && frame->size.width <= 720;
    }
};

TEST_F(QuickPaletteTest, ItOpensCentredOnTheUsableFrameUnderThePointerRaisedBy80) {
    struct Case {
        const char* name;
        std::vector<PanelScreen> list;
        Point pointer;
        Rect desktopFrame;
    };
    const Case cases[] = {
        {"on B", {test::screenA(), test::screenB()}, {2000, 300}, {{2080, 250}, {640, 420}}},
        // A's usable frame leaves 25 out at the bottom.
        {"on A", {test::screenA(), test::screenB()}, {100, 100}, {{400, 172.5}, {640, 420}}},
        {"no screen", {}, {100, 100}, {{280, 210}, {640, 420}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screens.list = c.list;
        screens.pointer = c.pointer;
        palette->show();
        test::expectRect(palette->panel().frame(), c.desktopFrame);
        EXPECT_TRUE(palette->isPanelVisible());
        palette->orderOut();
    }
}

TEST_F(QuickPaletteTest, DownAndUpStopAtTheEnds) {
    show();
    ASSERT_EQ(palette->results().size(), 24u);
    for (int i = 0; i < 30; ++i) palette->moveDown();
    EXPECT_EQ(palette->selectedIndex(), 23u);
    for (int i = 0; i < 30; ++i) palette->moveUp();
    EXPECT_EQ(palette->selectedIndex(), 0u);
    palette->setQuery("zzz");
    EXPECT_EQ(palette->results().size(), 0u);
    palette->moveDown();
    EXPECT_EQ(palette->selectedIndex(), 0u);
    palette->runSelected(false);
    EXPECT_TRUE(palette->isPanelVisible()) << "nothing to run: it stays open";
}

TEST_F(QuickPaletteTest, ANewQueryAndANewShowStartOnTheFirstRow) {
    show();
    palette->moveDown();
    palette->moveDown();
    palette->setQuery("half");
    EXPECT_EQ(palette->selectedIndex(), 0u);
    EXPECT_EQ(titles().front(), "Top Half");  // the shortest title that holds it
    palette->moveDown();
    palette->orderOut();
    show();
    EXPECT_EQ(palette->query(), "");
    EXPECT_EQ(palette->selectedIndex(), 0u);
    EXPECT_EQ(palette->results().size(), 24u);
    EXPECT_EQ(palette->texts().count, "24 results");
}

TEST_F(QuickPaletteTest, TheFooterSaysHowManyRowsThereAre) {
    show();
    palette->setQuery("max");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Maximize", "Almost Maximize"}));
    EXPECT_EQ(palette->texts().count, "2 results");
    language.setLanguage(AppLanguage::tr);
    EXPECT_EQ(palette->texts().count, "2 sonuç");
}

TEST_F(QuickPaletteTest, EveryWayOfClosingLeavesNoWatcher) {
    state->startServices();
    executor.runUntilIdle();
    struct Case {
        const char* name;
        std::function<void(QuickPaletteTest&)> close;
    };
    const Case cases[] = {
        {"Escape", [](QuickPaletteTest& t) { t.local.send(DismissCause::escape); }},
        {"a press in an own window", [](QuickPaletteTest& t) { t.local.send(DismissCause::pressOutside); }},
        {"a left press elsewhere",
         [](QuickPaletteTest& t) {
             t.desktop.input().moveMouse({50, 50});
             t.desktop.input().clickButton(0);
             t.desktop.input().settle();
         }},
        {"a right press elsewhere",
         [](QuickPaletteTest& t) {
             t.desktop.input().moveMouse({50, 50});
             t.desktop.input().clickButton(1);
             t.desktop.input().settle();
         }},
        {"resigning", [](QuickPaletteTest& t) { t.local.send(DismissCause::resign); }},
        {"the close button", [](QuickPaletteTest& t) { t.palette->closeWithButton(); }},
        {"running a row", [](QuickPaletteTest& t) { t.palette->runSelected(false); }},
        {"the palette's shortcut again",
         [](QuickPaletteTest& t) { t.state->runActionNow(ActionKind::systemCommand(SystemCommand::openQuickPalette)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        EXPECT_EQ(palette->dismissWatch().watcherCount(), 2u);
        EXPECT_EQ(state->pressWatchers().count(), 1u);
        EXPECT_EQ(local.count(), 1u);
        c.close(*this);
        executor.runUntilIdle();
        EXPECT_FALSE(palette->isPanelVisible());
        EXPECT_EQ(watchers(), 0u);
        EXPECT_FALSE(state->pressWatchers().watching()->load());
    }
}

TEST_F(QuickPaletteTest, APressOnThePanelLeavesItOpen) {
    state->startServices();
    executor.runUntilIdle();
    show();
    // (2080, 250) on the desktop is that point in event space too: the primary starts at the origin.
    desktop.input().moveMouse({2100, 300});
    desktop.input().clickButton(0);
    desktop.input().settle();
    executor.runUntilIdle();
    EXPECT_TRUE(palette->isPanelVisible());
    state->pressWatchers().deliver({2079, 300}, PressButton::right);
    EXPECT_FALSE(palette->isPanelVisible());
}

TEST_F(QuickPaletteTest, TwoShowsLeaveOneSet) {
    show();
    show();
    EXPECT_EQ(palette->dismissWatch().watcherCount(), 2u);
    EXPECT_EQ(state->pressWatchers().count(), 1u);
    EXPECT_EQ(local.count(), 1u);
    // The window to go back to is still the editor's, not the palette it found active the second time.
    EXPECT_EQ(palette->focusGiveBack()->remembered(), window);
}

TEST_F(QuickPaletteTest, WhatIsCopiedOrConfiguredWhileItIsOpenShowsOnce) {
    show();
    palette->setQuery("needle");
    EXPECT_EQ(palette->results().size(), 0u);
    const std::uint64_t before = palette->rankings();
    state->setClipboardEntries({paletteEntry("a needle in the history")});
    EXPECT_EQ(titles(), std::vector<std::string>{"a needle in the history"});
    EXPECT_EQ(palette->texts().count, "1 results");
    EXPECT_EQ(palette->rankings(), before + 1);
    edit([](CVNConfiguration& c) { c.rules.push_back(paletteRule("Needle", TriggerKind::keySequence(";n"))); });
    EXPECT_EQ(titles(), (std::vector<std::string>{"Needle", "a needle in the history"}));
    // Down and Return read the same rows.
    palette->moveDown();
    palette->moveDown();
    EXPECT_EQ(palette->selectedIndex(), 1u);
    // Closed, it follows nothing.
    palette->orderOut();
    const std::uint64_t closed = palette->rankings();
    state->setClipboardEntries({});
    EXPECT_EQ(palette->rankings(), closed);
}

TEST_F(QuickPaletteTest, EscapeAndTheCloseButtonGiveFocusBackAPressElsewhereLeavesIt) {
    show();
    local.send(DismissCause::escape);
    executor.runUntilIdle();
    EXPECT_TRUE(inFront(editor));

    show();
    palette->closeWithButton();
    executor.runUntilIdle();
    EXPECT_TRUE(inFront(editor));

    show();
    state->pressWatchers().deliver({10, 10}, PressButton::left);
    executor.runUntilIdle();
    EXPECT_FALSE(palette->isPanelVisible());
    EXPECT_TRUE(inFront(corvane)) << "the click decides where the focus goes";

    show();
    local.send(DismissCause::resign);
    executor.runUntilIdle();
    EXPECT_TRUE(inFront(corvane));
}

// ---- running rows on the simulated desktop ----

TEST_F(QuickPaletteTest, LeftHalfSnapsTheWindowActiveBeforeThePaletteOnceItIsActiveAgain) {
    show();
    palette->setQuery("left half");
    ASSERT_EQ(titles().front(), "Left Half");
    desktop.takeLog();
    palette->runSelected(false);
    executor.runUntilIdle();
    EXPECT_FALSE(palette->isPanelVisible());
    EXPECT_TRUE(inFront(editor));
    EXPECT_TRUE(snappedLeft());
    // The window came back before anything wrote its frame.
    std::vector<std::string> writes;
    for (const sim::DesktopCall& call : desktop.log())
        if (call.operation == "setAttribute" || call.operation == "performAction" || call.operation == "setFrame")
            writes.push_back(call.operation + " " + call.name);
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[0], "performAction AXRaise");
    EXPECT_EQ(writes[1], "setAttribute AXFrontmost");
}

TEST_F(QuickPaletteTest, AltReturnPastesAHistoryEntryAsPlainTextAndActsAsReturnElsewhere) {
    ClipboardEntry rich = paletteEntry("bold words", ClipboardItemKind::rtf, "Writer");
    rich.rtfData = std::vector<std::uint8_t>{'{', '\\', 'r', 't', 'f', '1', ' ', 'b', '}'};
    state->setClipboardEntries({rich});
    ASSERT_NE(state->clipboardMonitor(), nullptr);
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "Alt+Return" : "Return");
        show();
        palette->setQuery("bold words");
        ASSERT_EQ(titles().front(), "bold words");
        palette->runSelected(plain);
        executor.runUntilIdle();
        EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("bold words"));
        EXPECT_EQ(desktop.pasteboard().data(PasteboardTypes::richText).has_value(), !plain);
    }
    // On a layout Alt+Return is Return.
    show();
    palette->setQuery("left half");
    palette->runSelected(true);
    executor.runUntilIdle();
    EXPECT_TRUE(snappedLeft());
}

TEST_F(QuickPaletteTest, ASnippetPasteLeavesAPictureOnThePasteboard180msLater) {
    edit([](CVNConfiguration& c) { c.snippets = {paletteSnippet(";sig", "Signature", "Kind regards")}; });
    executor.runUntilIdle();
    const PasteboardItem picture = PasteboardItem{}.add(PasteboardTypes::png, std::string("\x89PNG\r\n\x1a\n", 8));
    desktop.copy(editor, {picture});
    show();
    palette->setQuery("signature");
    ASSERT_EQ(titles().front(), "Signature");
    const std::size_t postedBefore = desktop.input().postedEvents().size();
    palette->runSelected(false);
    executor.runUntilIdle();
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("Kind regards"));
    EXPECT_GT(desktop.input().postedEvents().size(), postedBefore) << "the paste chord";
    executor.advance(AppActions::kPasteRestoreDelay - 1ms);
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("Kind regards"));
    executor.advance(1ms);
    EXPECT_EQ(desktop.pasteboard().items(), std::vector<PasteboardItem>{picture});
}

TEST_F(QuickPaletteTest, WhenTheWindowHasClosedPastesAreDroppedAndOtherRowsRun) {
    edit([](CVNConfiguration& c) { c.snippets = {paletteSnippet(";sig", "Signature", "Kind regards")}; });
    executor.runUntilIdle();
    desktop.copy(editor, {PasteboardItem::text("before")});
    show();
    desktop.closeWindow(window);
    executor.runUntilIdle();
    palette->setQuery("signature");
    palette->runSelected(false);
    executor.runUntilIdle();
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("before"));
    EXPECT_EQ(logLines, std::vector<std::string>{"palette: The window to paste into has closed: nothing pasted."});

    show();
    palette->setQuery("toggle dark mode");
    ASSERT_EQ(titles().front(), "Toggle Dark Mode");
    const bool dark = desktop.isDarkAppearance();
    palette->runSelected(false);
    executor.runUntilIdle();
    EXPECT_NE(desktop.isDarkAppearance(), dark);
}

TEST_F(QuickPaletteTest, RunningOpenQuickPaletteClosesItAndTheCommandOpensItAgain) {
    show();
    palette->setQuery("open quick palette");
    ASSERT_EQ(titles().front(), "Open Quick Palette");
    palette->runSelected(false);
    EXPECT_FALSE(palette->isPanelVisible());
    executor.runUntilIdle();
    EXPECT_TRUE(palette->isPanelVisible());
    EXPECT_EQ(palette->query(), "");
}

TEST_F(QuickPaletteTest, ARuleLimitedToOtherApplicationsStillRunsFromThePalette) {
    TriggerRule rule = paletteRule("Elsewhere", TriggerKind::keySequence(";e"),
                                   {ActionKind::snapWindow(SnapLayout::leftHalf)});
    rule.context = AppContext{AppContext::Scope::specificApps, {"org.example.Other"}, {}, std::nullopt, std::nullopt};
    edit([&](CVNConfiguration& c) { c.rules = {rule}; });
    executor.runUntilIdle();
    show();
    palette->setQuery("elsewhere");
    palette->runRow(0, false);
    executor.runUntilIdle();
    EXPECT_TRUE(snappedLeft());
}

}  // namespace
}  // namespace cvn
