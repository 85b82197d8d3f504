// The rule list as drawn: one painted card per rule (no widget per row), clicks on a card's hit areas acting on
// the rule by id, the adapter reporting only the rows that changed, the editor sheet opened from Edit, and the
// names a reader hears.
#include <QSignalSpy>

#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "Corvane/Authoring/AuthoringPageTestSupport.hpp"
#include "Corvane/Authoring/RuleEditorView.hpp"

namespace cvn {
namespace {

using Hit = cvn::RuleListSection::HitArea;

TriggerRule chordRule(std::string name, std::uint16_t key, std::string label, std::vector<ActionKind> actions = {}) {
    TriggerRule rule = test::ruleWithSteps(std::move(name), std::move(actions));
    rule.trigger = TriggerKind::keyboardShortcut(
        KeyboardShortcutSpec{key, CVNModifierFlags::command, std::move(label), KeyPressMode::singlePress});
    return rule;
}

struct RuleListSection : test::AuthoringPageTest {
    cvn::RuleListSection& list() { return *page->rules(); }
    const TriggerRule* stored(const Uuid& id) const {
        for (const TriggerRule& rule : store->configuration().rules)
            if (rule.id == id) return &rule;
        return nullptr;
    }
};

TEST_F(RuleListSection, CardsArePaintedNotWidgetsAndTheViewIsAsTallAsThem) {
    open(AuthoringPage::keyboard, {chordRule("A", 0, "A"), chordRule("B", 11, "B", {ActionKind::delay(5)})});
    QListView& view = *list().listView();
    EXPECT_EQ(view.model()->rowCount(), 2);
    EXPECT_EQ(view.height(), 2 * (cvn::RuleListSection::kCardHeight + cvn::RuleListSection::kCardGap));
    EXPECT_TRUE(view.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_EQ(view.model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), "B, Ctrl+B");

    list().newRuleButton()->click();
    executor.runUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.model()->rowCount(), 3);
    EXPECT_EQ(view.height(), 3 * (cvn::RuleListSection::kCardHeight + cvn::RuleListSection::kCardGap));
    EXPECT_EQ(store->configuration().rules.back().name, "New Shortcut Rule");
}

TEST_F(RuleListSection, ASwitchClickedAfterAnInsertTurnsOffThatRuleAndOnlyItsRowChanges) {
    TriggerRule a = chordRule("A", 0, "A"), b = chordRule("B", 11, "B");
    open(AuthoringPage::keyboard, {a, b});
    QAbstractItemModel& model = *list().listView()->model();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    TriggerRule early = chordRule("Early", 12, "Q");
    edit([&](CVNConfiguration& c) { c.rules.insert(c.rules.begin(), early); });
    executor.runUntilIdle();
    QCoreApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 3);
    click(list(), 2, Hit::toggle);
    EXPECT_FALSE(stored(b.id)->isEnabled);
    EXPECT_TRUE(stored(a.id)->isEnabled);
    EXPECT_TRUE(stored(early.id)->isEnabled);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    EXPECT_EQ(reset.count(), 0);

    // The keyboard does the same on the selected row: Space flips it back, Delete removes it.
    list().listView()->setFocus();
    list().listView()->setCurrentIndex(model.index(2, 0));
    QTest::keyClick(list().listView(), Qt::Key_Space);
    executor.runUntilIdle();
    EXPECT_TRUE(stored(b.id)->isEnabled);
    QTest::keyClick(list().listView(), Qt::Key_Delete);
    executor.runUntilIdle();
    EXPECT_EQ(stored(b.id), nullptr);
    EXPECT_EQ(store->configuration().rules.size(), 2u);
}

TEST_F(RuleListSection, TestRunTrashAndEditActOnTheirRule) {
    TriggerRule off = chordRule("Off", 0, "A", {ActionKind::showHUD("Ran", std::string("now"))});
    off.isEnabled = false;
    off.showHUDFeedback = false;
    TriggerRule other = chordRule("Other", 11, "B");
    open(AuthoringPage::keyboard, {off, other});

    click(list(), 0, Hit::testRun);
    ASSERT_EQ(panels.hud->shows.size(), 1u);
    EXPECT_EQ(panels.hud->shows[0].title, "Ran");

    click(list(), 0, Hit::edit);
    ASSERT_NE(list().editor(), nullptr);
    EXPECT_EQ(list().model().editingRuleID(), off.id);
    list().editor()->doneButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(list().editor(), nullptr);
    EXPECT_EQ(list().model().editingRuleID(), std::nullopt);

    click(list(), 0, Hit::remove);
    EXPECT_EQ(stored(off.id), nullptr);
    EXPECT_NE(stored(other.id), nullptr);
    EXPECT_EQ(list().listView()->model()->rowCount(), 1);

    list().watchMeButton()->click();
    EXPECT_TRUE(state->showMacroRecorderSheet());
}

TEST_F(RuleListSection, EveryControlHasANameAndTheConflictCapsuleShowsItsFix) {
    const TriggerKind swipe = TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerSwipeRight);
    TriggerRule first = test::ruleWithSteps("First", {ActionKind::delay(5)});
    first.trigger = swipe;
    TriggerRule second = first;
    second.id = Uuid::random();
    second.name = "Second";
    open(AuthoringPage::trackpadMouse, {first, second});
    EXPECT_EQ(test::AuthoringPageTest::unnamedControls(*page), QStringList());
    const QModelIndex index = list().listView()->model()->index(1, 0);
    EXPECT_TRUE(index.data(Qt::ToolTipRole).toString().contains("\nFix: "));
    const QString actions = index.data(Qt::AccessibleDescriptionRole).toString();
    for (const char* name : {"Second On", "Edit Second", "Test Run Second", "Delete Second"})
        EXPECT_TRUE(actions.contains(name)) << name;
}

}  // namespace
}  // namespace cvn
