// The rule editor's writes: each finds its rule (and step) by id in the document when it is made, so changes that
// moved the rules around in between never send it to another rule; the texts of the application and title fields
// as they are stored; and every write reaching config.json and the tap with no window open.
#include <chrono>
#include <stdexcept>

#include "CVNKit/Configuration/PresetStoreTestSupport.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Authoring/EditedRule.hpp"
#include "Corvane/App/Authoring/RuleEdits.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
// The suite bears the class's name; inside it the class is Edits.
using Edits = cvn::RuleEdits;

struct RuleEdits : test::AppStateTest {
    TriggerRule a = test::ruleWithSteps("A", {ActionKind::delay(1)});
    TriggerRule b = test::ruleWithSteps(
        "B", {ActionKind::typeText("first"), ActionKind::typeText("second"), ActionKind::setVariable("env", "prod")});
    int notices = 0;
    ScopedObserver counting;

    Edits open(std::vector<TriggerRule> rules) {
        makeStore();
        edit([&](CVNConfiguration& c) { c.rules = std::move(rules); });
        makeState();
        counting = store->addScopedObserver([this] { ++notices; });
        return Edits(*store, b.id);
    }
    const TriggerRule& stored(const Uuid& id) const {
        for (const TriggerRule& rule : store->configuration().rules)
            if (rule.id == id) return rule;
        throw std::runtime_error("no rule with that id");
    }

    // The services run (the state follows the store), and no window of any kind is open.
    Edits openAndFollow() {
        Edits edits = open({a, b});
        state->startServices();
        executor.runUntilIdle();
        EXPECT_TRUE(state->eventTapManager().isRunning());
        return edits;
    }
    std::optional<TriggerRule> inTap(const Uuid& id) const {
        for (const TriggerRule& rule : state->eventTapManager().currentRules().rules())
            if (rule.id == id) return rule;
        return std::nullopt;
    }
    std::optional<TriggerRule> inFile(const Uuid& id) const {
        std::optional<CVNConfiguration> saved = test::readDocument(store->configFile());
        if (!saved) return std::nullopt;
        for (const TriggerRule& rule : saved->rules)
            if (rule.id == id) return rule;
        return std::nullopt;
    }
};

TEST_F(RuleEdits, ABundleTextBecomesTheListAsTypedAndShowsJoinedByACommaAndABlank) {
    struct Case {
        std::string text;
        std::vector<std::string> list;
    };
    const Case cases[] = {
        {" com.a , ,com.b,, ", {"com.a", "com.b"}},
        {", , ,,", {}},
        {"", {}},
        {"  ", {}},
        {"firefox", {"firefox"}},
        {"Code,code,Code", {"Code", "code", "Code"}},
        {"org.gnome.Nautilus\n,\tfirefox", {"org.gnome.Nautilus", "firefox"}},
        {"not an id at all", {"not an id at all"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Edits::bundleIdentifiers(c.text), c.list);
    }
    EXPECT_EQ(Edits::bundleIdentifiersText({"com.a", "com.b"}), "com.a, com.b");
    EXPECT_EQ(Edits::bundleIdentifiersText({}), "");

    Edits edits = open({a, b});
    EXPECT_TRUE(edits.setScope(AppContext::Scope::specificApps));
    EXPECT_TRUE(edits.setBundleIdentifiersText(" com.a , ,com.b,, "));
    EXPECT_EQ(stored(b.id).context.bundleIdentifiers, (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_TRUE(edits.setBundleIdentifiersText(" , , "));
    EXPECT_TRUE(stored(b.id).context.bundleIdentifiers.empty());
}

TEST_F(RuleEdits, AClearedTitleStoresNoneAndAnyOtherTextIsStoredAsTyped) {
    Edits edits = open({a, b});
    struct Case {
        std::string text;
        std::optional<std::string> pattern;
    };
    const Case cases[] = {
        {"^Inbox", "^Inbox"}, {"", std::nullopt}, {"  ", "  "}, {" (unclosed", " (unclosed"}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        edits.setWindowTitleText(c.text);
        EXPECT_EQ(stored(b.id).context.windowTitleRegex, c.pattern);
    }
}

TEST_F(RuleEdits, SpecificThenGlobalThenSpecificKeepsTheList) {
    Edits edits = open({a, b});
    edits.setScope(AppContext::Scope::specificApps);
    edits.setBundleIdentifiersText("firefox, code");
    edits.setScope(AppContext::Scope::global);
    EXPECT_EQ(stored(b.id).context.scope, AppContext::Scope::global);
    EXPECT_EQ(stored(b.id).context.bundleIdentifiers, (std::vector<std::string>{"firefox", "code"}));
    edits.setScope(AppContext::Scope::specificApps);
    EXPECT_EQ(stored(b.id).context.bundleIdentifiers, (std::vector<std::string>{"firefox", "code"}));
}

TEST_F(RuleEdits, AWriteFindsItsRuleAndStepByIdWhateverMovedAroundThem) {
    // B first: the place it had when the sheet last drew it is 0, which another rule takes below.
    Edits edits = open({b, a});
    // Between two refreshes of the sheet: a rule arrives before B (a preset pack), A goes (a sync pull).
    const TriggerRule arrived = test::ruleWithSteps("Arrived", {ActionKind::delay(5), ActionKind::delay(6)});
    edit([&](CVNConfiguration& c) { c.rules.insert(c.rules.begin(), arrived); });
    edit([&](CVNConfiguration& c) { std::erase_if(c.rules, [&](const TriggerRule& r) { return r.id == a.id; }); });
    ASSERT_EQ(store->configuration().rules.size(), 2u);
    ASSERT_EQ(store->configuration().rules[0].id, arrived.id);
    ASSERT_EQ(store->configuration().rules[1].id, b.id);

    EXPECT_TRUE(edits.setName("BX"));
    EXPECT_EQ(stored(b.id).name, "BX");
    EXPECT_EQ(stored(arrived.id), arrived);

    EXPECT_TRUE(edits.moveStepDown(b.steps[0].id));
    const std::vector<ActionStep>& steps = stored(b.id).steps;
    EXPECT_EQ(steps[0].id, b.steps[1].id);
    EXPECT_EQ(steps[1].id, b.steps[0].id);
    EXPECT_EQ(steps[2].id, b.steps[2].id);
    EXPECT_EQ(stored(arrived.id), arrived);

    // A step of another rule is not B's.
    EXPECT_FALSE(edits.moveStepDown(arrived.steps[0].id));
    EXPECT_FALSE(edits.deleteStep(arrived.steps[0].id));
    EXPECT_EQ(stored(arrived.id), arrived);
}

TEST_F(RuleEdits, AWriteToARuleOrStepThatIsGoneDoesNothingAndTellsNoOne) {
    Edits edits = open({a, b});
    const Uuid goneStep = b.steps[0].id;
    EXPECT_TRUE(edits.deleteStep(goneStep));
    notices = 0;
    const CVNConfiguration before = store->configuration();
    EXPECT_FALSE(edits.moveStepUp(goneStep));
    EXPECT_FALSE(edits.setStepEnabled(goneStep, false));
    EXPECT_FALSE(edits.setStepText(goneStep, PipelineOps::Field::typedText, "x"));
    EXPECT_FALSE(edits.setStepDelay(goneStep, 100));

    edit([&](CVNConfiguration& c) { c.rules.erase(c.rules.begin() + 1); });
    notices = 0;
    const CVNConfiguration without = store->configuration();
    EXPECT_EQ(edits.rule(), nullptr);
    EXPECT_FALSE(edits.setName("x"));
    EXPECT_FALSE(edits.setShowHUDFeedback(false));
    EXPECT_FALSE(edits.setTrigger(TriggerKind::drawingGesture("Z")));
    EXPECT_FALSE(edits.setScope(AppContext::Scope::specificApps));
    EXPECT_FALSE(edits.setBundleIdentifiersText("firefox"));
    EXPECT_FALSE(edits.setWindowTitleText("x"));
    EXPECT_FALSE(edits.appendStep(ActionKind::delay(50)));
    EXPECT_FALSE(edits.moveStepDown(b.steps[1].id));
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(store->configuration(), without);
    EXPECT_NE(before, without);
}

TEST_F(RuleEdits, AWriteThatChangesNothingTellsNoOne) {
    Edits edits = open({a, b});
    EXPECT_FALSE(edits.setName("B"));
    EXPECT_FALSE(edits.setShowHUDFeedback(true));
    EXPECT_FALSE(edits.setScope(AppContext::Scope::global));
    EXPECT_FALSE(edits.setWindowTitleText(""));
    EXPECT_FALSE(edits.moveStepUp(b.steps[0].id));
    EXPECT_FALSE(edits.moveStepDown(b.steps[2].id));
    EXPECT_FALSE(edits.setStepText(b.steps[0].id, PipelineOps::Field::typedText, "first"));
    EXPECT_FALSE(edits.setStepText(b.steps[0].id, PipelineOps::Field::url, "https://x"));
    EXPECT_FALSE(edits.setStepDelay(b.steps[0].id, 100));
    EXPECT_EQ(notices, 0);
}

TEST_F(RuleEdits, AnAppendedBranchComesWithIdsOfItsOwn) {
    Edits edits = open({a, b});
    const ActionKind& branch = *PipelineOps::templates().back().action;
    std::optional<Uuid> first = edits.appendStep(branch);
    std::optional<Uuid> second = edits.appendStep(branch);
    ASSERT_TRUE(first && second);
    const std::vector<ActionStep>& steps = stored(b.id).steps;
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[3].id, *first);
    EXPECT_EQ(steps[4].id, *second);
    const auto* one = steps[3].action.as<ActionKind::Conditional>();
    const auto* two = steps[4].action.as<ActionKind::Conditional>();
    ASSERT_TRUE(one && two);
    EXPECT_NE(one->thenSteps[0].id, two->thenSteps[0].id);
    EXPECT_NE(one->elseSteps[0].id, two->elseSteps[0].id);
    EXPECT_EQ(stored(a.id), a);
}

TEST_F(RuleEdits, EveryEditIsInConfigJsonWithinAThirdOfASecondAndInTheTapAfterTheNextTurn) {
    Edits edits = openAndFollow();
    using Field = PipelineOps::Field;
    struct Case {
        const char* name;
        std::function<bool(Edits&)> write;
    };
    const Uuid first = b.steps[0].id, third = b.steps[2].id;
    const Case cases[] = {
        {"name", [](Edits& e) { return e.setName("Renamed"); }},
        {"notice switch", [](Edits& e) { return e.setShowHUDFeedback(false); }},
        {"trigger", [](Edits& e) { return e.setTrigger(TriggerKind::drawingGesture("Z")); }},
        {"scope", [](Edits& e) { return e.setScope(AppContext::Scope::specificApps); }},
        {"applications", [](Edits& e) { return e.setBundleIdentifiersText("firefox, code"); }},
        {"title pattern", [](Edits& e) { return e.setWindowTitleText("^Inbox"); }},
        {"step added", [](Edits& e) { return e.appendStep(ActionKind::delay(250)).has_value(); }},
        {"step moved down", [=](Edits& e) { return e.moveStepDown(first); }},
        {"step moved up", [=](Edits& e) { return e.moveStepUp(first); }},
        {"step switched off", [=](Edits& e) { return e.setStepEnabled(first, false); }},
        {"typed text", [=](Edits& e) { return e.setStepText(first, Field::typedText, "typed"); }},
        {"variable name", [=](Edits& e) { return e.setStepText(third, Field::variableName, "stage"); }},
        {"step deleted", [=](Edits& e) { return e.deleteStep(third); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write(edits));
        const TriggerRule written = *edits.rule();
        EXPECT_NE(inTap(b.id), written) << "the tap has it before the state's turn";
        executor.runUntilIdle();
        EXPECT_EQ(inTap(b.id), written);
        EXPECT_NE(inFile(b.id), written) << "saved before its delay";
        executor.advance(300ms);
        EXPECT_EQ(inFile(b.id), written);
        EXPECT_EQ(inTap(a.id), a);
    }
}

}  // namespace
}  // namespace cvn
