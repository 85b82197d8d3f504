// The trigger picker's twin over a rule in the store: menu choices, the press mode, the recorder's stays and the
// typed sequence stored once its editing ends.
#include <memory>
#include <vector>

#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Authoring/EditedRule.hpp"
#include "Corvane/App/Authoring/TriggerMenuCatalog.hpp"
#include "Corvane/App/Authoring/TriggerPickerModel.hpp"

namespace cvn {
namespace {

struct TriggerPickerModelTest : test::AppStateTest {
    Uuid ruleID = Uuid::random();
    std::vector<bool> told;
    int changes = 0;
    ScopedObserver counting;

    void withTrigger(TriggerKind trigger) {
        makeStore();
        edit([&](CVNConfiguration& c) { c.rules = {test::editedRule(ruleID, std::move(trigger))}; });
        makeState();
        counting = store->addScopedObserver([this] { ++changes; });
    }
    std::unique_ptr<TriggerPickerModel> picker() {
        return std::make_unique<TriggerPickerModel>(*state, TriggerBinding::ofRule(*state, ruleID),
                                                    [this](bool on) { told.push_back(on); });
    }
    TriggerKind stored() const { return store->configuration().rules.at(0).trigger; }
};

TEST_F(TriggerPickerModelTest, TheDetailFollowsTheCaseAndANewRecorderComesForEachStay) {
    withTrigger(TriggerKind::trackpadGesture(TrackpadGestureType::pinchIn));
    auto model = picker();
    EXPECT_EQ(model->detail(), TriggerPickerModel::Detail::none);
    EXPECT_EQ(model->recorder(), nullptr);
    EXPECT_EQ(model->badgeText(), "Pinch In");

    model->choose(*TriggerMenuCatalog::entries()[4].value);
    EXPECT_EQ(model->detail(), TriggerPickerModel::Detail::shortcut);
    std::shared_ptr<ShortcutRecorderModel> first = model->recorder();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "Ctrl+Alt+G");
    first->click();
    EXPECT_TRUE(first->isRecording());

    // Leaving the case stops the recorder, listening or not, and tells false.
    model->choose(TriggerKind::keySequence(";;go"));
    EXPECT_EQ(model->detail(), TriggerPickerModel::Detail::sequence);
    EXPECT_EQ(model->recorder(), nullptr);
    EXPECT_FALSE(first->isRecording());
    EXPECT_FALSE(state->shortcutCaptures().isCapturing());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    model->choose(TriggerKind::keyboardShortcut(TriggerMenuCatalog::defaultShortcut()));
    ASSERT_NE(model->recorder(), nullptr);
    EXPECT_NE(model->recorder(), first);
    model->choose(TriggerKind::drawingGesture("Z"));
    EXPECT_EQ(told, (std::vector<bool>{true, false, false}));
}

TEST_F(TriggerPickerModelTest, TheRecorderWritesTheWholeShortcutThroughThePicker) {
    withTrigger(TriggerKind::keyboardShortcut(
        {3, CVNModifierFlags::control | CVNModifierFlags::option, "F", KeyPressMode::doubleTap}));
    auto model = picker();
    model->recorder()->click();
    state->handleShortcutRecorded({40, CVNModifierFlags::command, "K", KeyPressMode::singlePress});
    EXPECT_EQ(stored(), TriggerKind::keyboardShortcut({40, CVNModifierFlags::command, "K", KeyPressMode::doubleTap}));
    EXPECT_EQ(model->badgeText(), "Ctrl+K ×2");
}

TEST_F(TriggerPickerModelTest, ThePressModeKeepsTheKeyAndTheOtherKindsIgnoreIt) {
    withTrigger(TriggerKind::keyboardShortcut(
        {3, CVNModifierFlags::control | CVNModifierFlags::option, "F", KeyPressMode::doubleTap}));
    auto model = picker();
    EXPECT_EQ(model->pressMode(), KeyPressMode::doubleTap);
    model->choosePressMode(KeyPressMode::longPress);
    EXPECT_EQ(stored(), TriggerKind::keyboardShortcut(
                            {3, CVNModifierFlags::control | CVNModifierFlags::option, "F", KeyPressMode::longPress}));
    EXPECT_EQ(model->badgeText(), "Super+Alt+F (Hold)");

    model->choose(TriggerKind::keySequence("x"));
    changes = 0;
    model->choosePressMode(KeyPressMode::doubleTap);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stored(), TriggerKind::keySequence("x"));
}

TEST_F(TriggerPickerModelTest, ATypedSequenceIsStoredOnceWhenItsEditingEnds) {
    withTrigger(TriggerKind::keySequence(";;go"));
    auto model = picker();
    changes = 0;
    for (const char* typed : {"", ";", ";;", ";;g", ";;go", ";;gox"}) model->editSequence(typed);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stored(), TriggerKind::keySequence(";;go"));
    EXPECT_EQ(model->sequenceText(), ";;gox");
    model->finishSequenceEditing();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stored(), TriggerKind::keySequence(";;gox"));
    model->finishSequenceEditing();
    EXPECT_EQ(changes, 1);

    // Emptied, stored empty; untrimmed text as typed.
    model->editSequence("");
    model->finishSequenceEditing();
    EXPECT_EQ(stored(), TriggerKind::keySequence(""));
    model->editSequence(" a ");
    model.reset();
    EXPECT_EQ(stored(), TriggerKind::keySequence(" a "));
}

TEST_F(TriggerPickerModelTest, AMenuChoiceDropsAnOpenDraft) {
    withTrigger(TriggerKind::keySequence(";;go"));
    auto model = picker();
    model->editSequence(";;half");
    model->choose(TriggerKind::mouseButton(MouseButtonType::tiltLeft, CVNModifierFlags()));
    model->finishSequenceEditing();
    EXPECT_EQ(stored(), TriggerKind::mouseButton(MouseButtonType::tiltLeft, CVNModifierFlags()));
    EXPECT_FALSE(model->hasSequenceDraft());
}

TEST_F(TriggerPickerModelTest, ARuleThatIsGoneReadsTheDefaultAndTakesNoWrite) {
    withTrigger(TriggerKind::keySequence("a"));
    auto model = TriggerPickerModel(*state, TriggerBinding::ofRule(*state, Uuid::random()), {});
    EXPECT_EQ(model.trigger(), TriggerKind());
    changes = 0;
    model.choose(TriggerKind::keySequence("b"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stored(), TriggerKind::keySequence("a"));
}

}  // namespace
}  // namespace cvn
