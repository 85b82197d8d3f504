// The state follows the store by itself: every change, from wherever it comes and with no window of any kind,
// reaches the engines and panels in one coalesced sync; a change that changes nothing costs none. And the last
// front application that is not the program itself.
#include <algorithm>

#include "AppStateTestSupport.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

// ⌘⌥T is Ctrl+Alt+T here, which the desktop keeps for a terminal: a rule on it carries a warning.
const KeyboardShortcutSpec kTerminalChord{17, CVNModifierFlags::command | CVNModifierFlags::option, "T",
                                          KeyPressMode::singlePress};

TriggerRule rule(std::string name, TriggerKind trigger, std::string notice) {
    TriggerRule made;
    made.id = Uuid::random();
    made.name = std::move(name);
    made.trigger = std::move(trigger);
    made.context = AppContext::global();
    made.showHUDFeedback = false;
    made.steps.push_back(ActionStep{Uuid::random(), true, ActionKind::showHUD(std::move(notice))});
    return made;
}

struct ConfigurationFollow : test::LaunchedAppStateTest {
    int syncs = 0;

    // The services without a delegate, a menu or a window; only syncs from here on are counted.
    void startFollowing() {
        if (!state) makeState();
        state->setOnConfigurationDidSync([this] { ++syncs; });
        state->startServices();
        executor.runUntilIdle();
        syncs = 0;
    }
    bool tapTakes(const KeyboardShortcutSpec& chord) const {
        auto interest = state->eventTapManager().currentInterest();
        return std::find(interest.begin(), interest.end(), InterestItem::chord(chord.keyCode, chord.modifiers)) !=
               interest.end();
    }
    std::optional<KeySequenceMatch> type(std::string_view text) {
        std::optional<KeySequenceMatch> last;
        Duration at = 1s;
        for (char c : text) last = state->keySequenceDetector().appendCharacter(std::string(1, c), at += 50ms);
        return last;
    }
};

TEST_F(ConfigurationFollow, AnAddedChordRuleReachesTheTapTheConflictsAndTheTypedSequencesWithNoWindow) {
    makeStore();
    edit([](CVNConfiguration& c) { c.rules.clear(); });
    startFollowing();
    ASSERT_TRUE(state->eventTapManager().isRunning());
    TriggerRule chord = rule("Terminal too", TriggerKind::keyboardShortcut(kTerminalChord), "chord fired");
    TriggerRule typed = rule("Signature", TriggerKind::keySequence(";sig"), "typed");

    edit([&](CVNConfiguration& c) { c.rules = {chord, typed}; });
    // The change is saved at once; the engines get it when the main executor comes round.
    EXPECT_FALSE(tapTakes(kTerminalChord));
    EXPECT_TRUE(state->conflicts(chord.id).empty());
    executor.runUntilIdle();
    EXPECT_EQ(syncs, 1);

    EXPECT_TRUE(tapTakes(kTerminalChord));
    ASSERT_EQ(state->conflicts(chord.id).size(), 1u);
    EXPECT_EQ(state->conflicts(chord.id)[0].severity, ConflictWarning::Severity::systemOverlap);
    std::optional<KeySequenceMatch> match = type(";sig");
    ASSERT_TRUE(match && match->is<KeySequenceMatch::Rule>());
    EXPECT_EQ(match->as<KeySequenceMatch::Rule>()->rule.id, typed.id);

    // The user's chord now runs the new rule.
    desktop.input().holdModifiers(kTerminalChord.modifiers);
    desktop.input().typeKey(kTerminalChord.keyCode);
    desktop.input().holdModifiers(CVNModifierFlags());
    executor.runUntilIdle();
    ASSERT_FALSE(panels.hud->shows.empty());
    EXPECT_EQ(panels.hud->shows.back().title, "chord fired");
}

TEST_F(ConfigurationFollow, FiftyChangesInOneTurnMakeOneSyncOfTheLast) {
    startFollowing();
    for (int i = 0; i < 50; ++i)
        edit([i](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetEnabled = i % 2 == 1; });
    panels.floatingWidget->calls.clear();
    executor.runUntilIdle();
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(panels.floatingWidget->calls, std::vector<std::string>{"show"});
}

TEST_F(ConfigurationFollow, ADirectSyncRightAfterAChangeLeavesThePendingJobNothingToDo) {
    startFollowing();
    edit([](CVNConfiguration& c) { c.preferences.showHUD = !c.preferences.showHUD; });
    state->syncEngineConfiguration();
    EXPECT_EQ(syncs, 1);
    executor.runUntilIdle();
    EXPECT_EQ(syncs, 1);
}

TEST_F(ConfigurationFollow, TheTraysSwitchesSyncAtOnceAndOnlyOnce) {
    launch();
    state->setOnConfigurationDidSync([this] { ++syncs; });
    for (MenuAction action : {MenuAction::toggleEngine, MenuAction::toggleEdgeSnap, MenuAction::toggleEngine}) {
        syncs = 0;
        bool before = store->configuration().preferences.isEngineEnabled;
        menu().perform(action);
        EXPECT_EQ(syncs, 1);
        executor.runUntilIdle();
        EXPECT_EQ(syncs, 1);
        if (action == MenuAction::toggleEngine) {
            EXPECT_NE(store->configuration().preferences.isEngineEnabled, before);
        }
    }
}

TEST_F(ConfigurationFollow, ChangesThatChangeNothingMakeNoSync) {
    startFollowing();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"an equal document", [&] { store->setConfiguration(CVNConfiguration(store->configuration())); }},
        {"an empty edit", [&] { edit([](CVNConfiguration&) {}); }},
        {"a value written again",
         [&] { edit([](CVNConfiguration& c) { c.preferences.showHUD = bool(c.preferences.showHUD); }); }},
        {"a change and its undo in one turn",
         [&] {
             edit([](CVNConfiguration& c) { c.preferences.showHUD = !c.preferences.showHUD; });
             edit([](CVNConfiguration& c) { c.preferences.showHUD = !c.preferences.showHUD; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        executor.runUntilIdle();
        EXPECT_EQ(syncs, 0);
    }
}

TEST_F(ConfigurationFollow, AWidgetThatKeepsItsPlaceWhenHiddenSettlesAfterAtMostTwoSyncs) {
    makeStore();
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetEnabled = true; });
    startFollowing();
    int hides = 0;
    // Bounded, so a loop would show as too many syncs rather than a test that never ends.
    panels.floatingWidget->onHide = [&] {
        if (++hides > 10) return;
        edit([](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetPosition = Point{40, 60}; });
    };

    edit([](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetEnabled = false; });
    executor.runUntilIdle();
    EXPECT_EQ(executor.pendingJobCount(), 0u);
    EXPECT_GE(syncs, 1);
    EXPECT_LE(syncs, 2);
    EXPECT_LE(hides, 2);
    EXPECT_EQ(store->configuration().floatingMenuConfig.floatingWidgetPosition, (Point{40, 60}));
    EXPECT_EQ(panels.floatingWidget->calls.back(), "hide");
}

// The store is followed from after the first sync on; what a panel wrote during that sync is not left behind.
TEST_F(ConfigurationFollow, AWriteMadeDuringTheFirstSyncIsFollowedToo) {
    makeState();
    panels.floatingWidget->onHide = [&] {
        edit([](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetPosition = Point{5, 7}; });
    };
    state->setOnConfigurationDidSync([this] { ++syncs; });
    state->startServices();
    EXPECT_EQ(syncs, 1);
    executor.runUntilIdle();
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(panels.floatingWidget->calls, (std::vector<std::string>{"hide", "hide"}));
}

TEST_F(ConfigurationFollow, PanelSwitchesChangedThroughTheStoreReachThePanelsWithNoWindow) {
    startFollowing();
    struct Case {
        const char* what;
        std::function<void(CVNConfiguration&)> change;
        std::function<bool()> reached;
    };
    const Case cases[] = {
        {"the drawer off closes it",
         [](CVNConfiguration& c) { c.floatingMenuConfig.notchDrawerEnabled = false; },
         [&] {
             return panels.notch->enabledWrites == std::vector<bool>{false} && panels.notch->hides == 1 &&
                    !panels.notch->isDrawerOpen();
         }},
        {"the widget on shows it", [](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetEnabled = true; },
         [&] { return panels.floatingWidget->calls == std::vector<std::string>{"show"}; }},
        {"the widget off hides it", [](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetEnabled = false; },
         [&] { return panels.floatingWidget->calls == std::vector<std::string>{"hide"}; }},
        {"the selection bar off hides it", [](CVNConfiguration& c) { c.textSelectionBarConfig.isEnabled = false; },
         [&] { return panels.selectionBar->hides == 1; }},
        {"the app bar on updates it", [](CVNConfiguration& c) { c.contextualBarConfig.isEnabled = true; },
         [&] {
             return panels.contextualBar->updates.size() == 1 && panels.contextualBar->updates[0].second.isEnabled &&
                    panels.contextualBar->updates[0].first == state->activeContext();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panels.notch->openForTest();
        panels.notch->enabledWrites.clear();
        panels.notch->hides = 0;
        panels.floatingWidget->calls.clear();
        panels.selectionBar->hides = 0;
        panels.contextualBar->updates.clear();
        edit(c.change);
        executor.runUntilIdle();
        EXPECT_EQ(syncs, 1);
        EXPECT_TRUE(c.reached());
        syncs = 0;
    }
}

TEST_F(ConfigurationFollow, TheProgramsOwnWindowsAndFrontsWithoutAnIdLeaveTheLastExternalApplication) {
    ProcessId notes = desktop.launch({ApplicationIdentity{"notes", "Notes"}});
    startFollowing();
    std::vector<AppStateField> heard;
    ScopedObserver observer = state->observe([&](AppStateField field) {
        if (field == AppStateField::lastExternalContext) heard.push_back(field);
    });
    desktop.bringToFront(notes);
    executor.runUntilIdle();
    ContextSnapshot atNotes = state->lastExternalContext();
    EXPECT_EQ(atNotes.activeBundleID, "notes");
    EXPECT_EQ(atNotes.activeAppName, "Notes");
    EXPECT_EQ(heard.size(), 1u);

    const std::optional<ApplicationIdentity> fronts[] = {
        desktop.workspace().ownIdentity(), std::nullopt, ApplicationIdentity{std::nullopt, "Nameless"},
        ApplicationIdentity{std::string(), "Empty id"}};
    for (const auto& front : fronts) {
        SCOPED_TRACE(front && front->localizedName ? *front->localizedName : "no application");
        desktop.workspace().activate(front);
        executor.runUntilIdle();
        EXPECT_EQ(state->activeContext().activeAppName, front ? front->localizedName : std::nullopt);
        EXPECT_EQ(state->lastExternalContext(), atNotes);
    }
    EXPECT_EQ(heard.size(), 1u);

    desktop.workspace().activate(ApplicationIdentity{"org.example.editor", "Editor"});
    executor.runUntilIdle();
    EXPECT_EQ(state->lastExternalContext().activeBundleID, "org.example.editor");
}

}  // namespace
}  // namespace cvn
