#include "Corvane/App/Windows/DashboardPageModel.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/MenuBarController.hpp"

namespace cvn {
namespace {

using test::LaunchedAppStateTest;
using A = DashboardAccent;

struct DashboardPageTest : LaunchedAppStateTest {
    std::unique_ptr<DashboardPageModel> model;

    void open() {
        if (!delegate) launch();
        model = std::make_unique<DashboardPageModel>(*state);
    }
    void TearDown() override {
        model.reset();
        LaunchedAppStateTest::TearDown();
    }
    static TriggerRule chordRule(std::string name, std::uint16_t key, bool enabled = true) {
        TriggerRule rule;
        rule.id = Uuid::random();
        rule.name = std::move(name);
        rule.isEnabled = enabled;
        rule.trigger = TriggerKind::keyboardShortcut(KeyboardShortcutSpec{
            key, CVNModifierFlags::option | CVNModifierFlags::command, "K", KeyPressMode::singlePress});
        return rule;
    }
    static SnippetItem snippet(bool enabled) {
        SnippetItem item;
        item.id = Uuid::random();
        item.trigger = ";x";
        item.expansion = "x";
        item.isEnabled = enabled;
        return item;
    }
    std::vector<std::string> values() const {
        std::vector<std::string> shown;
        for (const DashboardCounter& c : model->counters()) shown.push_back(c.value);
        return shown;
    }
    // Every leaf of the saved-form document, by its JSON pointer.
    static Json flat(const CVNConfiguration& c) {
        Json json;
        EXPECT_TRUE(encodeJson(c, json));
        return json.flatten();
    }
};

TEST_F(DashboardPageTest, CountersCountEnabledEntriesAndTheConflictsColourTheLast) {
    struct Case {
        const char* name;
        std::vector<TriggerRule> rules;
        std::vector<SnippetItem> snippets;
        int workspaces;
        bool radialMenu;  // adds a rule of the program's own to the effective list
        std::vector<std::string> shown;
        A conflictColour;
    };
    const std::vector<Case> cases = {
        {"five rules, three on",
         {chordRule("a", 0), chordRule("b", 1), chordRule("c", 2), chordRule("d", 3, false), chordRule("e", 4, false)},
         {snippet(true), snippet(true), snippet(false), snippet(false)}, 4, true, {"3", "2", "4", "0"}, A::emerald},
        {"one chord twice", {chordRule("one", 40), chordRule("two", 40)}, {}, 0, false, {"2", "0", "0", "1"}, A::amber},
        {"empty lists", {}, {}, 0, false, {"0", "0", "0", "0"}, A::emerald},
        {"all disabled", {chordRule("a", 0, false), chordRule("b", 1, false)}, {snippet(false)}, 0, false,
         {"0", "0", "0", "0"}, A::emerald},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit([&](CVNConfiguration& d) {
            d.rules = c.rules;
            d.snippets = c.snippets;
            d.workspaceSnapshots.assign(static_cast<std::size_t>(c.workspaces), WorkspaceSnapshot{});
            d.floatingMenuConfig.radialMenuEnabled = c.radialMenu;
        });
        executor.runUntilIdle();
        EXPECT_EQ(values(), c.shown);
        const std::vector<DashboardCounter> counters = model->counters();
        EXPECT_EQ(counters[3].color, c.conflictColour);
        EXPECT_EQ(counters[0].color, A::indigo);
        EXPECT_EQ(counters[1].color, A::cyan);
        EXPECT_EQ(counters[2].color, A::emerald);
    }
    EXPECT_EQ(model->counters()[0].title, "Active Rules");
    EXPECT_EQ(model->counters()[0].symbol, "bolt.fill");
}

TEST_F(DashboardPageTest, TheEdgeSwitchShowsEitherEdgeAndWritesBothInTwoWritesAndOneSync) {
    open();
    constexpr std::size_t edge = 3;
    ASSERT_EQ(DashboardPageModel::switches()[edge].titleKey, "v2.edgeSlidersTitle");
    struct Case {
        bool left, right, shown;
    };
    for (Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, true}}) {
        edit([&](CVNConfiguration& d) {
            d.edgeSlidersConfig.leftEdgeBrightnessEnabled = c.left;
            d.edgeSlidersConfig.rightEdgeVolumeEnabled = c.right;
        });
        EXPECT_EQ(model->isOn(edge), c.shown) << c.left << c.right;
    }
    edit([](CVNConfiguration& d) {
        d.edgeSlidersConfig.leftEdgeBrightnessEnabled = false;
        d.edgeSlidersConfig.rightEdgeVolumeEnabled = true;
        d.edgeSlidersConfig.edgeWidthPixels = 9;
    });
    executor.advance(std::chrono::seconds(1));
    const std::uint64_t syncs = state->syncCount();
    int writes = 0;
    ScopedObserver counting = store->addScopedObserver([&] { ++writes; });
    model->setOn(edge, false);
    EXPECT_EQ(writes, 2);
    executor.advance(std::chrono::seconds(1));  // past the save delay
    EXPECT_EQ(state->syncCount(), syncs + 1);
    std::ifstream in(store->configFile());
    const Json saved = Json::parse(in);
    EXPECT_EQ(saved["edgeSlidersConfig"]["leftEdgeBrightnessEnabled"], false);
    EXPECT_EQ(saved["edgeSlidersConfig"]["rightEdgeVolumeEnabled"], false);
    EXPECT_EQ(saved["edgeSlidersConfig"]["edgeWidthPixels"], 9);
    model->setOn(edge, true);
    EXPECT_TRUE(store->configuration().edgeSlidersConfig.leftEdgeBrightnessEnabled);
    EXPECT_TRUE(store->configuration().edgeSlidersConfig.rightEdgeVolumeEnabled);
}

// Each row against the fields it should write, named here apart from the table the page walks.
TEST_F(DashboardPageTest, EachSwitchWritesOnlyItsOwnFields) {
    const std::vector<std::set<std::string>> expected = {
        {"/scrollConfig/reverseExternalMouseScroll"},
        {"/scrollConfig/smoothMouseScrolling"},
        {"/textSelectionBarConfig/isEnabled"},
        {"/edgeSlidersConfig/leftEdgeBrightnessEnabled", "/edgeSlidersConfig/rightEdgeVolumeEnabled"},
        {"/contextualBarConfig/isEnabled"},
        {"/autoTilingConfig/isEnabled"},
        {"/focusDimmerConfig/isEnabled"},
        {"/linearMouseConfig/disableAcceleration"},
        {"/windowSnapConfig/edgeSnappingEnabled"},
        {"/hyperKeyConfig/isEnabled"},
        {"/clipboardConfig/isEnabled"},
        {"/floatingMenuConfig/radialMenuEnabled"},
        {"/floatingMenuConfig/notchDrawerEnabled"},
        {"/preferences/showLiveGestureHUD"},
    };
    open();
    ASSERT_EQ(DashboardPageModel::switches().size(), expected.size());
    // Both edges alike, so the edge switch changes both.
    edit([](CVNConfiguration& d) {
        d.edgeSlidersConfig.leftEdgeBrightnessEnabled = d.edgeSlidersConfig.rightEdgeVolumeEnabled = false;
    });
    for (std::size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(std::string(DashboardPageModel::switches()[row].name));
        const Json before = flat(store->configuration());
        const bool was = model->isOn(row);
        model->setOn(row, !was);
        EXPECT_EQ(model->isOn(row), !was);
        const Json after = flat(store->configuration());
        std::set<std::string> changed;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()) || before[it.key()] != it.value()) changed.insert(it.key());
        EXPECT_EQ(changed, expected[row]);
    }
}

TEST_F(DashboardPageTest, TheHyperKeyRowLeavesItsKeyAndEscapeAndReadsWithLinuxNames) {
    open();
    edit([](CVNConfiguration& d) {
        d.hyperKeyConfig.isEnabled = false;
        d.hyperKeyConfig.tapSendsEscape = false;
    });
    const HyperKeyConfig before = store->configuration().hyperKeyConfig;
    model->setOn(9, true);
    HyperKeyConfig expected = before;
    expected.isEnabled = true;
    EXPECT_EQ(store->configuration().hyperKeyConfig, expected);
    EXPECT_EQ(model->text("dashboard.hyperKey"), "Caps Lock \u2192 Hyper Key (Super+Ctrl+Alt+Shift)");
    EXPECT_NE(model->text("desc.hyperKey").find("Super+Ctrl+Alt+Shift"), std::string::npos);
    for (AppLanguage language : {AppLanguage::en, AppLanguage::tr}) {
        edit([language](CVNConfiguration& d) { d.preferences.language = language; });
        for (const char* key : {"desc.liveGestureHUD", "dashboard.hyperKey", "desc.hyperKey", "desc.linearMouse"}) {
            const std::string text = model->text(key);
            for (const char* word : {"macOS", "Mac", "menu bar", "Command", "Option", "\u2318", "\u2325"})
                EXPECT_EQ(text.find(word), std::string::npos) << key << ": " << text;
        }
    }
}

TEST_F(DashboardPageTest, ASwitchFlippedInTheTrayMenuShowsAtOnce) {
    open();
    int announced = 0;
    ScopedObserver watching = model->observeChanges([&] { ++announced; });
    struct Case {
        MenuAction action;
        std::size_t row;
    };
    for (Case c : {Case{MenuAction::toggleReverseScroll, 0}, Case{MenuAction::toggleEdgeSnap, 8},
                   Case{MenuAction::toggleLiveGestureHUD, 13}}) {
        const bool was = model->isOn(c.row);
        const int before = announced;
        menu().perform(c.action);
        EXPECT_EQ(model->isOn(c.row), !was) << c.row;
        EXPECT_GT(announced, before) << c.row;
    }
}

TEST_F(DashboardPageTest, WatchMeRaisesTheFlagOnce) {
    open();
    int raised = 0;
    ScopedObserver watching = state->observe([&](AppStateField field) {
        if (field == AppStateField::showMacroRecorderSheet) ++raised;
    });
    model->watchMe();
    EXPECT_TRUE(state->showMacroRecorderSheet());
    model->watchMe();
    EXPECT_EQ(raised, 1) << "a second press changes nothing";
    EXPECT_EQ(model->watchMeTitle(), "Watch Me \u2014 Record Rule");
    EXPECT_EQ(DashboardPageModel::kVersionBadge, "v3.0");
}

}  // namespace
}  // namespace cvn
