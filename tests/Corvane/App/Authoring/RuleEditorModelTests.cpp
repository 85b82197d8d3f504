// The rule editor's twin on the state: the texts its fields show (kept while they mean the stored value), the test
// run with its marks, which goes on when the sheet closes, and the recorder's capture ended by the closing.
#include <chrono>

#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Authoring/EditedRule.hpp"
#include "Corvane/App/Authoring/RuleEditorModel.hpp"
#include "Corvane/App/Authoring/TriggerMenuCatalog.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

struct RuleEditorModelTest : test::AppStateTest {
    Uuid ruleID = Uuid::random();
    int changes = 0;
    ScopedObserver counting;

    std::shared_ptr<RuleEditorModel> open(std::vector<ActionStep> steps,
                                          TriggerKind trigger = TriggerKind::drawingGesture("Z")) {
        makeStore();
        edit([&](CVNConfiguration& c) {
            TriggerRule rule = test::editedRule(ruleID, std::move(trigger));
            rule.steps = std::move(steps);
            c.rules = {rule};
        });
        makeState();
        auto model = RuleEditorModel::create(*state, ruleID);
        counting = model->observeChanges([this] { ++changes; });
        return model;
    }
    static ActionStep hud(std::string title, bool enabled = true) {
        return {Uuid::random(), enabled, ActionKind::showHUD(std::move(title))};
    }
    std::vector<std::string> notices() const {
        std::vector<std::string> titles;
        for (const test::HUDShow& show : panels.hud->shows) titles.push_back(show.title);
        return titles;
    }
    TriggerRule stored() const { return store->configuration().rules.at(0); }
};

TEST_F(RuleEditorModelTest, ATestRunMarksTheEnabledStepsAsItReachesThemAndSkipsTheOneSwitchedOff) {
    const ActionStep one = hud("one"), off = hud("off", false), wait{Uuid::random(), true, ActionKind::delay(500)},
                     three = hud("three");
    auto model = open({one, off, wait, three});
    EXPECT_TRUE(model->pipeline().isTestEnabled());
    model->runPipelineTest();
    EXPECT_TRUE(model->run().isTesting);
    EXPECT_FALSE(model->pipeline().isTestEnabled());
    EXPECT_EQ(model->pipeline().testButtonText(), "Running…");
    executor.runUntilIdle();
    EXPECT_EQ(model->run().executedStepIDs, (std::unordered_set<Uuid>{one.id, wait.id}));
    EXPECT_EQ(notices(), (std::vector<std::string>{"one"}));
    // A second press while it runs starts nothing.
    model->runPipelineTest();
    executor.advance(500ms);
    EXPECT_FALSE(model->run().isTesting);
    EXPECT_EQ(model->run().executedStepIDs, (std::unordered_set<Uuid>{one.id, wait.id, three.id}));
    EXPECT_EQ(notices(), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(model->pipeline().testButtonText(), "Test Pipeline");

    // The marks stay until the next run clears them; the steps alone run: no rule notice, no use counted.
    const auto rows = model->pipeline().rows();
    EXPECT_TRUE(rows[0].reached);
    EXPECT_FALSE(rows[1].reached);
    EXPECT_EQ(rows[1].number, 2u);
    EXPECT_EQ(state->usageAnalyticsStore().snapshot().totalActions, 0);
    model->runPipelineTest();
    EXPECT_EQ(model->run().executedStepIDs, (std::unordered_set<Uuid>{}));
    executor.advance(1s);
}

TEST_F(RuleEditorModelTest, ABranchesStepsAreMarkedThroughTheSameRun) {
    const ActionStep inner = hud("light");
    const ActionStep branch{Uuid::random(), true,
                            ActionKind::conditional(ConditionKind::isDarkMode(true), {hud("dark")}, {inner})};
    auto model = open({branch});
    model->runPipelineTest();
    executor.runUntilIdle();
    EXPECT_TRUE(model->run().executedStepIDs.contains(branch.id));
    EXPECT_EQ(model->run().executedStepIDs.size(), 2u);
    EXPECT_FALSE(model->run().isTesting);
}

TEST_F(RuleEditorModelTest, TheRunGoesOnWhenTheSheetClosesAndTheModelGoes) {
    auto model = open({hud("one"), {Uuid::random(), true, ActionKind::delay(500)}, hud("three")});
    model->runPipelineTest();
    executor.runUntilIdle();
    model->close();
    model.reset();
    executor.advance(500ms);
    EXPECT_EQ(notices(), (std::vector<std::string>{"one", "three"}));
}

TEST_F(RuleEditorModelTest, NoRunWithoutSteps) {
    auto model = open({});
    EXPECT_FALSE(model->pipeline().isTestEnabled());
    EXPECT_TRUE(model->pipeline().isEmpty());
    model->pipeline().testPipeline();
    model->runPipelineTest();
    EXPECT_FALSE(model->run().isTesting);
}

TEST_F(RuleEditorModelTest, AFieldKeepsItsTextWhileItMeansTheStoredValue) {
    auto model = open({});
    model->chooseScope(AppContext::Scope::specificApps);
    model->editBundleText(" com.a , ,com.b,, ");
    EXPECT_EQ(stored().context.bundleIdentifiers, (std::vector<std::string>{"com.a", "com.b"}));
    // Typing goes on undisturbed; the list's own text is what the field takes when its editing ends.
    EXPECT_EQ(model->bundleText(" com.a , ,com.b,, "), " com.a , ,com.b,, ");
    EXPECT_EQ(model->bundleText(" com.a , ,com.b,"), " com.a , ,com.b,");
    EXPECT_EQ(model->bundleText("com.x"), "com.a, com.b");
    EXPECT_EQ(model->bundleText(), "com.a, com.b");

    model->editTitlePatternText("  ");
    EXPECT_EQ(stored().context.windowTitleRegex, std::optional<std::string>("  "));
    EXPECT_EQ(model->titlePatternText("  "), "  ");
    EXPECT_EQ(model->titlePatternText(""), "  ");
    model->editTitlePatternText("");
    EXPECT_EQ(stored().context.windowTitleRegex, std::nullopt);
    EXPECT_EQ(model->titlePatternText("x"), "");

    model->editName("Renamed");
    EXPECT_EQ(model->nameText("Renamed"), "Renamed");
    EXPECT_EQ(model->nameText("Other"), "Renamed");
}

TEST_F(RuleEditorModelTest, TheSheetsTextsFollowTheLanguageAndTheRuleCanGo) {
    auto model = open({});
    EXPECT_EQ(model->title(), "Edit Rule & Action Pipeline");
    EXPECT_EQ(model->scopeSegments(), (std::vector<std::string>{"Global (All Apps)", "Specific Apps Only"}));
    changes = 0;
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_GE(changes, 1);
    EXPECT_EQ(model->doneText(), "Bitti");
    EXPECT_EQ(model->pipeline().testButtonText(), "Akışı Test Et");
    EXPECT_EQ(model->pipeline().addStepTitle(), "+ Adım Ekle");
    // The literals stay English.
    EXPECT_EQ(PipelineEditorModel::kEmptyText, "No action steps yet. Click '+ Add Step' to build a sequence.");

    EXPECT_TRUE(model->isRuleFound());
    edit([](CVNConfiguration& c) { c.rules.clear(); });
    EXPECT_FALSE(model->isRuleFound());
    EXPECT_TRUE(model->pipeline().rows().empty());
    model->editName("nothing");
    EXPECT_TRUE(store->configuration().rules.empty());
}

TEST_F(RuleEditorModelTest, ClosingTheSheetWhileItsRecorderListensEndsTheRecording) {
    auto model = open({}, TriggerKind::keyboardShortcut(TriggerMenuCatalog::defaultShortcut()));
    ASSERT_NE(model->triggerPicker().recorder(), nullptr);
    model->triggerPicker().recorder()->click();
    EXPECT_TRUE(model->triggerPicker().recorder()->isRecording());
    EXPECT_TRUE(state->shortcutCaptures().isCapturing());
    model->close();
    EXPECT_TRUE(model->isClosed());
    EXPECT_FALSE(model->triggerPicker().recorder()->isRecording());
    EXPECT_FALSE(state->shortcutCaptures().isCapturing());
    // A chord pressed afterwards goes to no one.
    state->handleShortcutRecorded({40, CVNModifierFlags::command, "K", KeyPressMode::singlePress});
    EXPECT_EQ(stored().trigger, TriggerKind::keyboardShortcut(TriggerMenuCatalog::defaultShortcut()));
}

TEST_F(RuleEditorModelTest, TheSequenceDraftIsStoredWhenTheSheetCloses) {
    auto model = open({}, TriggerKind::keySequence(""));
    model->triggerPicker().editSequence(";;x");
    EXPECT_EQ(stored().trigger, TriggerKind::keySequence(""));
    model->close();
    EXPECT_EQ(stored().trigger, TriggerKind::keySequence(";;x"));
}

}  // namespace
}  // namespace cvn
