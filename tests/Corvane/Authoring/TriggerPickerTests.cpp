// The trigger picker on a rule in the store: its badge, its menu and submenus, the recorder row with the press
// mode, the typed-sequence field stored when its editing ends, and pictures of the open menu.
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "AuthoringTestSupport.hpp"
#include "Corvane/App/Authoring/TriggerPickerModel.hpp"
#include "Corvane/Authoring/ShortcutRecorderView.hpp"
#include "Corvane/Authoring/TriggerPickerSection.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"

namespace cvn {
namespace {

struct TriggerPicker : test::AuthoringTest {
    std::vector<bool> told;
    int writes = 0;
    ScopedObserver counting;

    std::unique_ptr<TriggerPickerModel> open(TriggerKind trigger) {
        withTrigger(std::move(trigger));
        counting = store->addScopedObserver([this] { ++writes; });
        return std::make_unique<TriggerPickerModel>(*state, TriggerBinding::ofRule(*state, ruleID),
                                                    [this](bool on) { told.push_back(on); });
    }
    static QAction* find(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    static QAction* find(TriggerPickerSection& picker, const QString& entry, const QString& item) {
        QAction* submenu = find(picker.menu(), entry);
        return submenu && submenu->menu() ? find(submenu->menu(), item) : nullptr;
    }
};

const KeyboardShortcutSpec kControlOptionF{3, CVNModifierFlags::control | CVNModifierFlags::option, "F",
                                           KeyPressMode::doubleTap};

TEST_F(TriggerPicker, TheMenuHoldsTheSixEntriesWithTheChordInLinuxNames) {
    auto model = open(TriggerKind::keySequence(";;go"));
    TriggerPickerSection picker(*model);
    QStringList entries;
    for (QAction* action : picker.menu()->actions()) entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Trackpad Gesture", "Magic Mouse Gesture", "Mouse Button", "Drawing Shape",
                                    "Keyboard Shortcut (Ctrl+Alt+G)", "Key Sequence (;;go)"}));
    EXPECT_EQ(find(picker.menu(), "Trackpad Gesture")->menu()->actions().size(), 26);
    EXPECT_EQ(find(picker.menu(), "Magic Mouse Gesture")->menu()->actions().size(), 9);
    EXPECT_EQ(find(picker.menu(), "Mouse Button")->menu()->actions().size(), 7);
    EXPECT_EQ(find(picker.menu(), "Drawing Shape")->menu()->actions().size(), 8);
    EXPECT_EQ(picker.menuButton()->text(), "Change Trigger Type");
}

TEST_F(TriggerPicker, AWheelTiltFromTheMouseSubmenuDropsTheModifiers) {
    auto model = open(TriggerKind::mouseButton(MouseButtonType::button4, CVNModifierFlags::shift));
    TriggerPickerSection picker(*model);
    EXPECT_EQ(picker.badge()->text(), "Shift+Mouse Button 4 (Back)");
    find(picker, "Mouse Button", "Wheel Tilt Left")->trigger();
    EXPECT_EQ(stored(), TriggerKind::mouseButton(MouseButtonType::tiltLeft, CVNModifierFlags()));
    EXPECT_EQ(picker.badge()->text(), "Wheel Tilt Left");
    EXPECT_EQ(picker.recorder(), nullptr);
    EXPECT_EQ(picker.sequenceField(), nullptr);
}

TEST_F(TriggerPicker, TheShortcutItemReplacesARecordedChordWithItsDefault) {
    auto model = open(TriggerKind::keyboardShortcut(kControlOptionF));
    TriggerPickerSection picker(*model);
    ASSERT_NE(picker.recorder(), nullptr);
    EXPECT_EQ(picker.recorder()->text(), "Super+Alt+F ×2");
    EXPECT_EQ(picker.pressMode()->currentIndex(), 1);
    find(picker.menu(), "Keyboard Shortcut (Ctrl+Alt+G)")->trigger();
    EXPECT_EQ(stored(), TriggerKind::keyboardShortcut(
                            {5, CVNModifierFlags::option | CVNModifierFlags::command, "G", KeyPressMode::singlePress}));
    EXPECT_EQ(picker.badge()->text(), "Ctrl+Alt+G");
    EXPECT_EQ(picker.pressMode()->currentIndex(), 0);
}

TEST_F(TriggerPicker, LongPressKeepsTheChordAndTheBadgeSaysHold) {
    auto model = open(TriggerKind::keyboardShortcut(kControlOptionF));
    auto* section = new TriggerPickerSection(*model);
    TriggerPickerSection& picker = *section;
    test::PageHost host(section, ColorScheme::light);
    host.show();
    QTest::mouseClick(picker.pressMode()->segment(2), Qt::LeftButton);
    KeyboardShortcutSpec held = kControlOptionF;
    held.pressMode = KeyPressMode::longPress;
    EXPECT_EQ(stored(), TriggerKind::keyboardShortcut(held));
    EXPECT_EQ(picker.badge()->text(), "Super+Alt+F (Hold)");
    EXPECT_EQ(picker.pressMode()->currentIndex(), 2);
    EXPECT_GE(picker.pressMode()->width(), 210);
    // Every segment's text shows whole.
    for (int i = 0; i < picker.pressMode()->count(); ++i)
        EXPECT_GE(picker.pressMode()->segment(i)->width(), picker.pressMode()->segment(i)->sizeHint().width()) << i;
}

TEST_F(TriggerPicker, ARecordedChordReachesTheRuleAndTheRowGoingAwayTellsFalse) {
    auto model = open(TriggerKind::keyboardShortcut(kControlOptionF));
    auto picker = std::make_unique<TriggerPickerSection>(*model);
    picker->show();
    picker->recorder()->click();
    EXPECT_EQ(told, (std::vector<bool>{true}));
    state->handleShortcutRecorded(
        {40, CVNModifierFlags::command | CVNModifierFlags::shift, "K", KeyPressMode::singlePress});
    EXPECT_EQ(stored(), TriggerKind::keyboardShortcut(
                            {40, CVNModifierFlags::command | CVNModifierFlags::shift, "K", KeyPressMode::doubleTap}));
    EXPECT_EQ(picker->badge()->text(), "Ctrl+Shift+K ×2");
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    // Listening, then another kind: the row goes, recording ends.
    picker->recorder()->click();
    find(*picker, "Drawing Shape", "Draw: Checkmark")->trigger();
    EXPECT_EQ(stored(), TriggerKind::drawingGesture("Checkmark"));
    EXPECT_EQ(picker->recorder(), nullptr);
    EXPECT_FALSE(state->shortcutCaptures().isCapturing());
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
}

TEST_F(TriggerPicker, AnAutomationTriggerShowsItsBadgeAndNoEditor) {
    auto model = open(TriggerKind::automationEvent(AutomationEventType::periodicTimer, 30));
    TriggerPickerSection picker(*model);
    EXPECT_EQ(
        picker.badge()->text(),
        QString::fromStdString(TriggerKind::automationEvent(AutomationEventType::periodicTimer, 30).summaryTitle()));
    EXPECT_FALSE(picker.badge()->text().isEmpty());
    EXPECT_EQ(picker.recorder(), nullptr);
    EXPECT_EQ(picker.pressMode(), nullptr);
    EXPECT_EQ(picker.sequenceField(), nullptr);
}

TEST_F(TriggerPicker, ATypedSequenceIsStoredOnceWhenReturnEndsTheEditing) {
    auto model = open(TriggerKind::keySequence(""));
    auto* section = new TriggerPickerSection(*model);
    TriggerPickerSection& picker = *section;
    test::PageHost host(section, ColorScheme::light);
    host.show();
    QApplication::setActiveWindow(&host);
    QLineEdit* field = picker.sequenceField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), "Typed Sequence");
    field->setFocus();
    writes = 0;
    QTest::keyClicks(field, ";;go");
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(stored(), TriggerKind::keySequence(""));
    EXPECT_EQ(picker.badge()->text(), "Sequence: ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(stored(), TriggerKind::keySequence(";;go"));
    EXPECT_EQ(picker.badge()->text(), "Sequence: ;;go");
    EXPECT_EQ(field->text(), ";;go");
}

TEST_F(TriggerPicker, AnEmptiedFieldStoresTheEmptySequenceWhenTheFocusLeaves) {
    auto model = open(TriggerKind::keySequence(";;go"));
    auto* picker = new TriggerPickerSection(*model);
    auto* other = new QPushButton("Other");
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(picker);
    layout->addWidget(other);
    page.show();
    QApplication::setActiveWindow(&page);
    QLineEdit* field = picker->sequenceField();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(stored(), TriggerKind::keySequence(";;go"));
    other->setFocus();
    EXPECT_EQ(stored(), TriggerKind::keySequence(""));

    // Closing the picker with a draft open stores it too.
    field->setFocus();
    QTest::keyClicks(field, " x");
    page.hide();
    EXPECT_EQ(stored(), TriggerKind::keySequence(" x"));
}

TEST_F(TriggerPicker, EveryInputControlHasAnAccessibleName) {
    auto model = open(TriggerKind::keyboardShortcut(kControlOptionF));
    TriggerPickerSection picker(*model);
    EXPECT_EQ(picker.menuButton()->accessibleName(), "Change Trigger Type");
    EXPECT_EQ(picker.recorder()->accessibleName(), "Record Shortcut: Super+Alt+F ×2");
    EXPECT_EQ(picker.pressMode()->accessibleName(), "Press");
    for (int i = 0; i < picker.pressMode()->count(); ++i)
        EXPECT_FALSE(picker.pressMode()->segment(i)->accessibleName().isEmpty()) << i;
    EXPECT_EQ(picker.pressMode()->segment(1)->accessibleName(), "Double Tap");
    find(picker.menu(), "Key Sequence (;;go)")->trigger();
    ASSERT_NE(picker.sequenceField(), nullptr);
    EXPECT_EQ(picker.sequenceField()->accessibleName(), "Typed Sequence");
    for (QAbstractButton* button : picker.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&picker)) {
            EXPECT_FALSE(button->accessibleName().isEmpty());
        }
    }
}

TEST_F(TriggerPicker, PicturesOfTheOpenMenuInBothLanguagesAndSchemes) {
    auto model = open(TriggerKind::keyboardShortcut(kControlOptionF));
    for (AppLanguage language : {AppLanguage::en, AppLanguage::tr}) {
        setLanguage(language);
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            auto* picker = new TriggerPickerSection(*model);
            test::PageHost host(picker, scheme);
            host.setMinimumWidth(640);
            host.show();
            const std::string suffix = std::string(test::languageName(language)) + "-" + test::schemeName(scheme);
            test::saveArtefact(host, "authoring", "picker-shortcut-" + suffix);
            const QImage open =
                test::openMenuPicture(*picker->menuButton(), host, TriggerPicker::find(picker->menu(), "Mouse Button"));
            const std::string path = std::string(CVN_ARTEFACT_DIR) + "/authoring/picker-menu-" + suffix + ".png";
            EXPECT_TRUE(open.save(QString::fromStdString(path)));
        }
    }
    model->choose(TriggerKind::keySequence(";;go"));
    auto* picker = new TriggerPickerSection(*model);
    test::PageHost host(picker, ColorScheme::light);
    host.show();
    test::saveArtefact(host, "authoring", "picker-sequence-en-light");
}

}  // namespace
}  // namespace cvn
