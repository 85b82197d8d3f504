// The rule lists of the three pages: which rules each lists and in what order, what a row shows, the rows that
// change announced one by one, the actions of a row made by id, and Test Run on the state's run-now path.
#include <algorithm>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Input/ConflictDetector.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Authoring/EditedRule.hpp"
#include "Corvane/App/Authoring/PageValues.hpp"
#include "Corvane/App/Authoring/QuickRules.hpp"
#include "Corvane/App/Authoring/RuleListModel.hpp"

namespace cvn {
namespace {

using List = cvn::RuleListModel;

TriggerRule named(std::string name, TriggerKind trigger, std::vector<ActionKind> actions = {}) {
    TriggerRule rule = test::ruleWithSteps(std::move(name), std::move(actions));
    rule.trigger = std::move(trigger);
    return rule;
}

TriggerKind button(MouseButtonType type) {
    return TriggerKind::mouseButton(type, CVNModifierFlags{});
}
TriggerKind chord(std::uint16_t key, std::string label) {
    return TriggerKind::keyboardShortcut(
        KeyboardShortcutSpec{key, CVNModifierFlags::command, std::move(label), KeyPressMode::singlePress});
}

struct RuleListModel : test::AppStateTest {
    std::unique_ptr<PageValues> mouse, keyboard, automations;
    std::vector<ListChange> changes;
    std::vector<ScopedObserver> watching;

    void open(std::vector<TriggerRule> rules) {
        makeStore();
        edit([&](CVNConfiguration& c) { c.rules = std::move(rules); });
        makeState();
        state->startServices();  // the state follows the store: conflicts, the run-now path
        executor.runUntilIdle();
        mouse = std::make_unique<PageValues>(*state, AuthoringPage::trackpadMouse);
        keyboard = std::make_unique<PageValues>(*state, AuthoringPage::keyboard);
        automations = std::make_unique<PageValues>(*state, AuthoringPage::automations);
    }
    void recordChanges(List& list) {
        watching.push_back(list.rowChanges().observeChanges([this](ListChanges::Phase phase, ListChange change) {
            if (phase == ListChanges::Phase::after) changes.push_back(change);
        }));
    }
    static std::vector<std::string> names(const List& list) {
        std::vector<std::string> all;
        for (const RuleListRow& row : list.rows().rows()) all.push_back(row.name);
        return all;
    }
    const TriggerRule* stored(const Uuid& id) const {
        for (const TriggerRule& rule : store->configuration().rules)
            if (rule.id == id) return &rule;
        return nullptr;
    }
    std::int64_t uses(AnalyticsEventCategory category) const {
        const auto& counts = state->usageAnalyticsStore().snapshot().categoryCounts;
        auto found = counts.find(std::string(rawValue(category)));
        return found == counts.end() ? 0 : found->second;
    }
};

TEST_F(RuleListModel, EachPageListsOnlyItsOwnRulesInStoredOrder) {
    open({named("M1", button(MouseButtonType::button4)), named("K1", chord(40, "K")),
          named("Draw", TriggerKind::drawingGesture("circle")), named("Seq", TriggerKind::keySequence(";x")),
          named("T1", TriggerKind::trackpadGesture(TrackpadGestureType::pinchIn)),
          named("Auto", TriggerKind::automationEvent(AutomationEventType::systemWake)),
          named("K2", chord(41, "J"))});
    EXPECT_EQ(names(mouse->rules()), (std::vector<std::string>{"M1", "Draw", "T1"}));
    EXPECT_EQ(names(keyboard->rules()), (std::vector<std::string>{"K1", "Seq", "K2"}));
    EXPECT_EQ(names(automations->rules()), (std::vector<std::string>{"Auto"}));
    EXPECT_EQ(mouse->rules().title(), "Mouse & Touch Rules");
    EXPECT_EQ(keyboard->rules().newRuleText(), "New Rule");
}

TEST_F(RuleListModel, KeyboardNewRuleAppendsTheShortcutRuleTwiceWithTwoIds) {
    open({named("M1", button(MouseButtonType::button4)), named("K1", chord(40, "K"))});
    const Uuid first = keyboard->rules().addQuickRule();
    const Uuid second = keyboard->rules().addQuickRule();
    EXPECT_NE(first, second);
    ASSERT_EQ(store->configuration().rules.size(), 4u);
    EXPECT_EQ(store->configuration().rules[2].id, first);
    EXPECT_EQ(store->configuration().rules[3].id, second);
    const TriggerRule& rule = *stored(first);
    EXPECT_EQ(rule.name, "New Shortcut Rule");
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_EQ(rule.trigger, TriggerKind::keyboardShortcut(KeyboardShortcutSpec{
                                3, CVNModifierFlags::control | CVNModifierFlags::option, "F", KeyPressMode::singlePress}));
    EXPECT_EQ(names(keyboard->rules()), (std::vector<std::string>{"K1", "New Shortcut Rule", "New Shortcut Rule"}));
    EXPECT_EQ(keyboard->rules().rows()[1].triggerText, "Super+Alt+F");
    EXPECT_EQ(keyboard->rules().rows()[1].actionText, "→ Toggle Dark Mode");
    EXPECT_EQ(names(mouse->rules()), (std::vector<std::string>{"M1"}));
}

// The automations list's quick rule is its own page's automation, not a mouse rule listed elsewhere.
TEST_F(RuleListModel, AutomationsNewRuleAppendsAppLaunchedListedThere) {
    open({});
    const Uuid id = automations->rules().addQuickRule();
    const TriggerRule& rule = *stored(id);
    EXPECT_EQ(rule.name, "App Launched");
    EXPECT_EQ(rule.trigger, TriggerKind::automationEvent(AutomationEventType::appLaunched));
    EXPECT_EQ(names(automations->rules()), (std::vector<std::string>{"App Launched"}));
    EXPECT_TRUE(mouse->rules().rows().size() == 0 && keyboard->rules().rows().size() == 0);

    const Uuid mouseRule = mouse->rules().addQuickRule();
    EXPECT_EQ(stored(mouseRule)->trigger, button(MouseButtonType::button4));
    EXPECT_EQ(names(mouse->rules()), (std::vector<std::string>{"New Mouse Button 4 Rule"}));
}

TEST_F(RuleListModel, ARowShowsTheFirstConflictAndTheFirstStepOnlyWhenThereIsOne) {
    const TriggerKind swipe = TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerSwipeRight);
    TriggerRule bare = named("Bare", button(MouseButtonType::button5));
    TriggerRule first = named("First", swipe, {ActionKind::delay(5)});
    TriggerRule second = named("Second", swipe, {ActionKind::delay(5), ActionKind::typeText("x")});
    second.steps[0].isEnabled = false;
    open({bare, first, second});
    const auto& rows = mouse->rules().rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].actionText, std::nullopt);
    EXPECT_EQ(rows[0].conflictTitle, std::nullopt);
    EXPECT_EQ(rows[2].actionText, "→ " + ActionKind::delay(5).summaryTitle());  // a disabled first step all the same

    std::vector<ConflictWarning> ofSecond = state->conflicts(second.id);
    ASSERT_EQ(ofSecond.size(), 2u);
    ASSERT_TRUE(rows[2].conflictTitle);
    EXPECT_EQ(*rows[2].conflictTitle, ofSecond[0].title);
    EXPECT_NE(ofSecond[0].title, ofSecond[1].title);
    EXPECT_EQ(rows[2].conflictTooltip, ofSecond[0].explanation + "\nFix: " + ofSecond[0].suggestedFix);
}

TEST_F(RuleListModel, RowsAnnounceOnlyTheRuleThatChangedAndActionsGoByID) {
    TriggerRule a = named("A", button(MouseButtonType::button4));
    TriggerRule b = named("B", button(MouseButtonType::button5));
    open({a, b});
    List& list = mouse->rules();
    recordChanges(list);

    // Inserted before B: one row inserted, nothing else announced.
    TriggerRule early = named("Early", TriggerKind::drawingGesture("z"));
    edit([&](CVNConfiguration& c) { c.rules.insert(c.rules.begin(), early); });
    executor.runUntilIdle();
    EXPECT_EQ(changes, (std::vector<ListChange>{{ListChange::Kind::inserted, 0, 1}}));
    changes.clear();

    // B's switch, clicked now, turns off B only.
    EXPECT_TRUE(list.toggle(b.id));
    executor.runUntilIdle();
    EXPECT_FALSE(stored(b.id)->isEnabled);
    EXPECT_TRUE(stored(a.id)->isEnabled);
    EXPECT_TRUE(stored(early.id)->isEnabled);
    EXPECT_EQ(changes, (std::vector<ListChange>{{ListChange::Kind::changed, 2, 1}}));
    EXPECT_FALSE(list.rows()[2].isEnabled);
    changes.clear();

    // The trash removes that rule only; an action on a rule that is gone does nothing.
    EXPECT_TRUE(list.remove(a.id));
    executor.runUntilIdle();
    EXPECT_EQ(changes, (std::vector<ListChange>{{ListChange::Kind::removed, 1, 1}}));
    EXPECT_EQ(names(list), (std::vector<std::string>{"Early", "B"}));
    EXPECT_FALSE(list.remove(a.id));
    EXPECT_FALSE(list.toggle(a.id));
    EXPECT_FALSE(list.testRun(a.id));
    EXPECT_EQ(list.edit(a.id), nullptr);
    EXPECT_EQ(store->configuration().rules.size(), 2u);

    // Removing the last rules leaves an empty list (the header alone).
    list.remove(early.id);
    list.remove(b.id);
    EXPECT_EQ(list.rows().size(), 0u);
}

TEST_F(RuleListModel, TestRunRunsADisabledRuleOnceSkipsDisabledStepsAndCountsByTrigger) {
    TriggerRule drawing = named("Draw", TriggerKind::drawingGesture("circle"),
                                {ActionKind::setVariable("ran", "yes"), ActionKind::setVariable("skipped", "no")});
    drawing.isEnabled = false;
    drawing.steps[1].isEnabled = false;
    TriggerRule automation = named("Wake", TriggerKind::automationEvent(AutomationEventType::systemWake),
                                   {ActionKind::setVariable("woke", "yes")});
    open({drawing, automation});

    EXPECT_TRUE(mouse->rules().testRun(drawing.id));
    executor.runUntilIdle();
    auto variables = state->actionExecutor().variables();
    EXPECT_EQ(variables.at("ran"), "yes");
    EXPECT_EQ(variables.count("skipped"), 0u);
    EXPECT_EQ(uses(AnalyticsEventCategory::gesture), 1);
    EXPECT_EQ(uses(AnalyticsEventCategory::shortcut), 0);
    EXPECT_FALSE(stored(drawing.id)->isEnabled);  // still off

    EXPECT_TRUE(automations->rules().testRun(automation.id));
    executor.runUntilIdle();
    variables = state->actionExecutor().variables();
    EXPECT_EQ(variables.count("woke"), 1u);
    EXPECT_EQ(uses(AnalyticsEventCategory::shortcut), 1);
    EXPECT_EQ(uses(AnalyticsEventCategory::gesture), 1);
}

TEST_F(RuleListModel, EditOpensOneSheetPerListAndWatchMeAsksForTheRecorder) {
    TriggerRule a = named("A", chord(40, "K"));
    open({a});
    List& list = keyboard->rules();
    auto editor = list.edit(a.id);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(list.editingRuleID(), a.id);
    EXPECT_EQ(list.edit(a.id), nullptr);  // the sheet is open already
    list.editorClosed();
    EXPECT_EQ(list.editingRuleID(), std::nullopt);

    EXPECT_FALSE(state->showMacroRecorderSheet());
    list.watchMe();
    EXPECT_TRUE(state->showMacroRecorderSheet());
}

TEST_F(RuleListModel, TextsFollowTheLanguageAndEveryControlIsNamedAfterItsRule) {
    TriggerRule a = named("A", chord(40, "K"));
    open({a});
    List& list = keyboard->rules();
    int told = 0;
    ScopedObserver watch = list.observeChanges([&] { ++told; });
    const RuleListRow row = list.rows()[0];
    EXPECT_EQ(row.editName, "Edit A");
    EXPECT_EQ(row.testRunName, "Test Run A");
    for (const std::string* name : {&row.switchName, &row.deleteName}) EXPECT_NE(name->find("A"), std::string::npos);

    language.setLanguage(AppLanguage::tr);
    EXPECT_GE(told, 1);
    EXPECT_NE(list.title(), "Keyboard Shortcuts & Sequences");
    EXPECT_NE(list.rows()[0].editName, row.editName);
}

}  // namespace
}  // namespace cvn
