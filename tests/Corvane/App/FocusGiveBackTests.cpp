#include "Corvane/App/FocusGiveBack.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using Outcome = FocusGiveBack::Outcome;

// An editor with two windows was in front; then the program's own window (the palette) took the focus.
struct FocusGiveBackTest : ::testing::Test {
    ManualExecutor executor;
    sim::SimulatedDesktop desktop{executor};
    ProcessId editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
    ProcessId corvane = desktop.launch({ApplicationIdentity{"com.corvane.app", "Corvane"}});
    AccessibilityElement notes = desktop.openWindow(editor, {"Notes", {{100, 100}, {600, 400}}});
    AccessibilityElement draft = desktop.openWindow(editor, {"Draft", {{200, 150}, {600, 400}}});
    AccessibilityElement palette = desktop.openWindow(corvane, {"Palette", {{400, 200}, {640, 420}}});
    FocusGiveBack focus{desktop.accessibility(), desktop.workspace(), executor};
    std::vector<Outcome> outcomes;
    Duration start = executor.clock().now(ClockKind::continuous);

    void SetUp() override {
        desktop.bringToFront(editor);
        executor.runUntilIdle();
    }
    // The palette shows: it remembers the editor's front window, then takes the focus.
    void showPalette() {
        focus.rememberActiveWindow();
        desktop.bringToFront(corvane);
        executor.runUntilIdle();
        desktop.takeLog();
    }
    void giveBack() {
        focus.giveBack([this](Outcome outcome) { outcomes.push_back(outcome); });
    }
    double elapsed() const { return toSeconds(executor.clock().now(ClockKind::continuous) - start); }
    bool editorInFront() {
        auto front = desktop.workspace().frontmostApplication();
        return front && front->processIdentifier == editor;
    }
};

TEST_F(FocusGiveBackTest, ThePaletteRemembersTheWindowThatWasActive) {
    showPalette();
    EXPECT_EQ(focus.remembered(), draft);
    focus.forget();
    EXPECT_TRUE(focus.remembered().isNull());
}

TEST_F(FocusGiveBackTest, TheWindowComesBackWithItsApplicationBeforeTheOutcomeIsTold) {
    showPalette();
    giveBack();
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::active});
    EXPECT_TRUE(editorInFront());
    EXPECT_EQ(desktop.windows(editor).front(), draft);
    // The window first, then its application.
    std::vector<std::string> calls;
    for (const sim::DesktopCall& call : desktop.log())
        if (call.operation == "performAction" || call.operation == "setAttribute")
            calls.push_back(call.operation + " " + call.name);
    EXPECT_EQ(calls, (std::vector<std::string>{"performAction AXRaise", "setAttribute AXFrontmost"}));
    EXPECT_EQ(focus.pendingCount(), 0u);
    EXPECT_EQ(focus.remembered(), draft) << "it stays remembered";
}

TEST_F(FocusGiveBackTest, TheOtherWindowOfTheApplicationIsTheOneRaised) {
    // Notes in front of the editor's windows before the palette.
    ASSERT_TRUE(desktop.accessibility().performAction(notes, AXNames::raise).ok());
    showPalette();
    ASSERT_EQ(focus.remembered(), notes);
    giveBack();
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::active});
    EXPECT_EQ(desktop.windows(editor).front(), notes);
}

// Nothing to wait for: told at once, and nothing is asked of the desktop.
TEST_F(FocusGiveBackTest, OutcomesThatNeedNoWait) {
    struct Case {
        const char* name;
        std::function<void(FocusGiveBackTest&)> story;
        Outcome outcome;
    };
    const Case cases[] = {
        {"nothing remembered", [](FocusGiveBackTest& t) { t.focus.forget(); }, Outcome::nothingRemembered},
        {"still active", [](FocusGiveBackTest& t) { t.desktop.bringToFront(t.editor); }, Outcome::active},
        {"window closed", [](FocusGiveBackTest& t) { t.desktop.closeWindow(t.draft); }, Outcome::gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        desktop.bringToFront(editor);
        executor.runUntilIdle();
        showPalette();
        c.story(*this);
        executor.runUntilIdle();
        desktop.takeLog();
        giveBack();
        EXPECT_EQ(outcomes, std::vector<Outcome>{c.outcome});
        EXPECT_TRUE(desktop.callsOn(focus.remembered(), "performAction").empty());
        EXPECT_EQ(focus.pendingCount(), 0u);
        if (c.outcome == Outcome::gone) {
            // Another window for the next case.
            draft = desktop.openWindow(editor, {"Draft", {{200, 150}, {600, 400}}});
        }
    }
}

TEST_F(FocusGiveBackTest, AnApplicationThatDoesNotAnswerIsGivenHalfASecond) {
    showPalette();
    desktop.setResponding(editor, false);
    giveBack();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(focus.pendingCount(), 1u);
    executor.advance(490ms);
    EXPECT_TRUE(outcomes.empty()) << "at " << elapsed();
    executor.advance(10ms);
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::timedOut});
    EXPECT_NEAR(elapsed(), 0.5, 1e-9);
    EXPECT_EQ(focus.pendingCount(), 0u);
    executor.advance(1s);
    EXPECT_EQ(outcomes.size(), 1u) << "told once";
}

// The workspace reports the activation that ends the wait, between two checks.
TEST_F(FocusGiveBackTest, AWindowThatComesForwardLaterEndsTheWaitWhenItIsReported) {
    showPalette();
    desktop.setResponding(editor, false);
    giveBack();
    executor.advance(203ms);
    desktop.setResponding(editor, true);
    desktop.bringToFront(editor);
    executor.runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::active});
    EXPECT_NEAR(elapsed(), 0.203, 1e-9);
    EXPECT_EQ(focus.pendingCount(), 0u);
}

TEST_F(FocusGiveBackTest, AWindowClosedDuringTheWaitIsGone) {
    showPalette();
    desktop.setResponding(editor, false);
    giveBack();
    executor.advance(100ms);
    desktop.setResponding(editor, true);
    desktop.closeWindow(draft);
    executor.advance(10ms);
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::gone});
}

TEST_F(FocusGiveBackTest, TwoWaitsEndEachOnItsOwn) {
    showPalette();
    desktop.setResponding(editor, false);
    giveBack();
    executor.advance(300ms);
    giveBack();
    executor.advance(200ms);
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::timedOut});
    EXPECT_EQ(focus.pendingCount(), 1u);
    executor.advance(300ms);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::timedOut, Outcome::timedOut}));
}

TEST_F(FocusGiveBackTest, AHelperThatGoesEndsItsWaitsUntold) {
    {
        FocusGiveBack shortLived{desktop.accessibility(), desktop.workspace(), executor};
        shortLived.rememberActiveWindow();
        desktop.bringToFront(corvane);
        executor.runUntilIdle();
        desktop.setResponding(editor, false);
        shortLived.giveBack([this](Outcome outcome) { outcomes.push_back(outcome); });
    }
    executor.advance(1s);
    EXPECT_TRUE(outcomes.empty());
}

}  // namespace
}  // namespace cvn
