// The Watch Me sheet over the simulated desktop's tap: the step it draws for each phase, its buttons, the pulse,
// the grid of quick actions, every way it closes, the names a screen reader says, and pictures of the three steps.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>

#include "AuthoringTestSupport.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/MacroRecorder.hpp"
#include "Corvane/App/Authoring/WatchMeFlow.hpp"
#include "Corvane/Authoring/MacroRecorderSheetView.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {
namespace {

using Phase = MacroRecorder::Phase;
using test::processEventsUntil;
// The suite bears the sheet's name; inside it the sheet is Sheet.
using Sheet = cvn::MacroRecorderSheetView;

constexpr std::uint16_t kKeyK = 40, kEscape = 53;
const CVNModifierFlags kCommand = CVNModifierFlags::command, kOption = CVNModifierFlags::option;

struct MacroRecorderSheetView : test::AuthoringTest {
    std::unique_ptr<QWidget> window;
    QPointer<Sheet> sheet;
    int finished = 0;

    void SetUp() override {
        withRules({});
        ProcessId notes = desktop.launch({ApplicationIdentity{"notes", "Notes"}});
        desktop.openWindow(notes, {"Notes", {{300, 200}, {600, 400}}});
        state->startServices();
        desktop.bringToFront(notes);
        executor.runUntilIdle();
    }
    Sheet& open(ColorScheme scheme = ColorScheme::light) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Test window");
        window->resize(800, 600);
        test::applyPageScheme(*window, scheme);
        window->show();
        sheet = new Sheet(*state, window.get());
        test::applyPageScheme(*sheet, scheme);
        QObject::connect(sheet, &QDialog::finished, [this] { ++finished; });
        sheet->open();
        QApplication::setActiveWindow(sheet);
        return *sheet;
    }
    void TearDown() override {
        delete sheet.data();
        window.reset();
        test::AuthoringTest::TearDown();
    }
    void press(std::uint16_t key, CVNModifierFlags modifiers = {}) {
        AuthoringTest::press(key, modifiers);
        QCoreApplication::processEvents();
    }
    static std::vector<QWidget*> unnamedControls(QWidget& view) {
        std::vector<QWidget*> unnamed;
        for (QWidget* control : view.findChildren<QWidget*>()) {
            const bool input = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                               qobject_cast<SegmentedControl*>(control) || qobject_cast<KeycapBadge*>(control);
            if (input && control->isVisibleTo(&view) && control->accessibleName().isEmpty()) unnamed.push_back(control);
        }
        return unnamed;
    }
};

TEST_F(MacroRecorderSheetView, ItDrawsTheStepOfThePhaseAndSavesTheRuleFromTheTapsReport) {
    Sheet& view = open();
    ASSERT_TRUE(processEventsUntil([&] { return view.isVisible(); }));
    EXPECT_EQ(view.size(), QSize(560, 430));
    EXPECT_EQ(view.windowModality(), Qt::WindowModal);
    EXPECT_EQ(state->macroRecorder().phase(), Phase::recordingTrigger());
    EXPECT_TRUE(tapRecords());
    EXPECT_EQ(view.shownStep(), 0);
    EXPECT_EQ(view.titleLabel()->text(), "Watch Me — Live Macro & Gesture Recorder");
    EXPECT_TRUE(view.cancelButton()->isVisible());
    EXPECT_FALSE(view.startOverButton()->isVisible());
    EXPECT_FALSE(view.saveButton()->isVisible());

    press(kKeyK, kOption | kCommand);
    EXPECT_EQ(view.shownStep(), 1);
    EXPECT_EQ(view.capturedTrigger(1)->text(), "Ctrl+Alt+K");
    EXPECT_TRUE(view.capturedTrigger(1)->accent());
    EXPECT_TRUE(view.startOverButton()->isVisible());
    EXPECT_FALSE(view.saveButton()->isVisible());

    QTest::mouseClick(view.quickActionButtons()[0], Qt::LeftButton);
    EXPECT_EQ(view.shownStep(), 2);
    EXPECT_FALSE(tapRecords());
    EXPECT_EQ(view.capturedTrigger(2)->text(), "Ctrl+Alt+K");
    EXPECT_EQ(view.capturedAction()->text(), "Snap: Left Half");
    EXPECT_FALSE(view.capturedAction()->accent());
    EXPECT_TRUE(view.saveButton()->isVisible());
    EXPECT_EQ(view.scopeControl()->segment(1)->text(), "Only Front App (Notes)");

    // Recording is over: keys are the name field's again.
    view.nameField()->setFocus();
    QTest::keyClicks(view.nameField(), "Left");
    EXPECT_EQ(view.flow().customName(), "Left");
    QTest::mouseClick(view.scopeControl()->segment(1), Qt::LeftButton);
    EXPECT_TRUE(view.flow().scopeToFrontApp());

    // Start Over clears both fields and records again.
    QTest::mouseClick(view.startOverButton(), Qt::LeftButton);
    EXPECT_EQ(view.shownStep(), 0);
    EXPECT_TRUE(tapRecords());
    EXPECT_EQ(view.nameField()->text(), "");
    EXPECT_EQ(view.scopeControl()->currentIndex(), 0);

    press(kKeyK, kOption | kCommand);
    QTest::mouseClick(view.quickActionButtons()[0], Qt::LeftButton);
    QTest::mouseClick(view.saveButton(), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return finished == 1; }));
    EXPECT_FALSE(view.isVisible());
    const TriggerRule& saved = store->configuration().rules.back();
    EXPECT_EQ(saved.name, "Ctrl+Alt+K \u2192 Snap: Left Half");
    EXPECT_EQ(saved.context, AppContext::global());
    EXPECT_EQ(state->macroRecorder().phase(), Phase::idle());
}

TEST_F(MacroRecorderSheetView, EveryWayItClosesLeavesTheRecorderIdleAndTheTapNotRecording) {
    enum class Way { cancel, closeSymbol, escapeKey, escapeReport, windowManager, destroyed, stateDestroyed };
    struct Row {
        const char* name;
        Way way;
    };
    const Row rows[] = {{"Cancel", Way::cancel},
                        {"the close symbol", Way::closeSymbol},
                        {"Escape as a Qt key", Way::escapeKey},
                        {"bare Escape as the tap's report", Way::escapeReport},
                        {"the window manager's close", Way::windowManager},
                        {"the dialog destroyed", Way::destroyed},
                        {"the state destroyed", Way::stateDestroyed}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Sheet& view = open();
        ASSERT_TRUE(processEventsUntil([&] { return view.isVisible(); }));
        ASSERT_TRUE(tapRecords());
        switch (row.way) {
            case Way::cancel: QTest::mouseClick(view.cancelButton(), Qt::LeftButton); break;
            case Way::closeSymbol: QTest::mouseClick(view.closeButton(), Qt::LeftButton); break;
            case Way::escapeKey: QTest::keyClick(&view, Qt::Key_Escape); break;
            case Way::escapeReport: press(kEscape); break;
            case Way::windowManager: view.close(); break;
            case Way::destroyed: delete sheet.data(); break;
            case Way::stateDestroyed: {
                CGEventTapManager* tap = &state->eventTapManager();
                std::optional<Phase> last;
                bool recordingThen = true;
                ScopedObserver seen = state->macroRecorder().addScopedObserver([&, r = &state->macroRecorder()] {
                    last = r->phase();
                    auto interest = tap->currentInterest();
                    recordingThen = std::find(interest.begin(), interest.end(), InterestItem::wholeKeyboard()) !=
                                    interest.end();
                });
                delegate.reset();
                state.reset();
                EXPECT_EQ(last, Phase::idle());
                EXPECT_FALSE(recordingThen);
                EXPECT_TRUE(processEventsUntil([&] { return !view.isVisible(); }));
                continue;  // the last row: nothing of the state is left to look at
            }
        }
        EXPECT_TRUE(processEventsUntil([&] { return !sheet || !sheet->isVisible(); }));
        EXPECT_EQ(state->macroRecorder().phase(), Phase::idle());
        EXPECT_FALSE(tapRecords());
        EXPECT_TRUE(store->configuration().rules.empty());
        delete sheet.data();
        window.reset();
    }
}

TEST_F(MacroRecorderSheetView, ThePulseRunsWhileShownAndTheQuickActionsSitInColumnsOfAtLeast150) {
    // Turkish: the longer texts.
    setLanguage(AppLanguage::tr);
    executor.runUntilIdle();
    Sheet& view = open();
    ASSERT_TRUE(processEventsUntil([&] { return view.isVisible(); }));
    QPropertyAnimation* pulse = view.pulse()->animation();
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Running);
    EXPECT_EQ(pulse->propertyName(), "scale");
    EXPECT_DOUBLE_EQ(pulse->startValue().toDouble(), 0.94);
    EXPECT_DOUBLE_EQ(pulse->endValue().toDouble(), 1.08);
    EXPECT_EQ(pulse->duration(), 900);
    EXPECT_EQ(pulse->easingCurve().type(), QEasingCurve::InOutSine);
    // At the end of a run it turns round and goes on.
    const QAbstractAnimation::Direction first = pulse->direction();
    pulse->setCurrentTime(pulse->duration());
    EXPECT_NE(pulse->direction(), first);
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Running);

    press(kKeyK, kOption | kCommand);
    QCoreApplication::processEvents();
    const auto& buttons = view.quickActionButtons();
    ASSERT_EQ(buttons.size(), 8u);
    for (QAbstractButton* button : buttons) EXPECT_GE(button->width(), 150) << button->text().toStdString();
    EXPECT_EQ(buttons[1]->x() - buttons[0]->geometry().right() - 1, 8);
    EXPECT_EQ(buttons[0]->y(), buttons[1]->y());
    const int columns = static_cast<int>(std::count_if(buttons.begin(), buttons.end(), [&](QAbstractButton* b) {
        return b->y() == buttons[0]->y();
    }));
    EXPECT_GE(columns, 2);
    EXPECT_EQ(buttons[columns]->y() - buttons[0]->geometry().bottom() - 1, 8);
    // The whole grid shows, above the footer.
    QWidget* grid = view.quickActionGrid();
    EXPECT_GE(grid->height(), grid->layout()->heightForWidth(grid->width()));
    GlassCard* card = view.actionCard();
    for (QAbstractButton* button : buttons)
        EXPECT_LT(button->mapTo(card, button->rect().bottomLeft()).y(), card->surfaceRect().bottom())
            << button->text().toStdString();
    EXPECT_LT(card->mapTo(&view, card->surfaceRect().bottomLeft().toPoint()).y(),
              view.cancelButton()->mapTo(&view, QPoint(0, 0)).y());
    EXPECT_NE(qobject_cast<SegmentedControl*>(view.scopeControl()), nullptr);

    view.hide();
    EXPECT_NE(pulse->state(), QAbstractAnimation::Running);
}

TEST_F(MacroRecorderSheetView, EveryControlOfEachStepHasANameAndEverySymbolIsDrawn) {
    Sheet& view = open();
    ASSERT_TRUE(processEventsUntil([&] { return view.isVisible(); }));
    EXPECT_TRUE(unnamedControls(view).empty());
    EXPECT_EQ(view.closeButton()->accessibleName(), "Close");
    EXPECT_EQ(view.exampleButtons()[0]->accessibleName(), "3-Parmak Dokun");
    press(kKeyK, kOption | kCommand);
    EXPECT_TRUE(unnamedControls(view).empty());
    EXPECT_EQ(view.quickActionButtons()[5]->accessibleName(), "OCR Metin Yakala");
    EXPECT_EQ(view.capturedTrigger(1)->accessibleName(), "Captured Trigger: Ctrl+Alt+K");
    QTest::mouseClick(view.quickActionButtons()[2], Qt::LeftButton);
    EXPECT_TRUE(unnamedControls(view).empty());
    EXPECT_EQ(view.nameField()->accessibleName(), "Rule Name");
    EXPECT_EQ(view.scopeControl()->accessibleName(), "Scope");
    EXPECT_EQ(view.saveButton()->accessibleName(), "Save Rule");

    std::vector<std::string_view> symbols = {WatchMeFlow::kHeaderSymbol, WatchMeFlow::kCloseSymbol,
                                             WatchMeFlow::kSavedSymbol};
    for (const auto& action : WatchMeFlow::quickActions()) symbols.push_back(action.symbol);
    for (std::string_view symbol : symbols) EXPECT_TRUE(SymbolIcons::has(symbol)) << symbol;
}

// ---- Pictures ----

TEST_F(MacroRecorderSheetView, PicturesOfTheThreeStepsInBothLanguagesAndSchemes) {
    for (AppLanguage language : {AppLanguage::en, AppLanguage::tr}) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            setLanguage(language);
            executor.runUntilIdle();
            Sheet& view = open(scheme);
            ASSERT_TRUE(processEventsUntil([&] { return view.isVisible(); }));
            const std::string look = std::string(test::languageName(language)) + "-" + test::schemeName(scheme);
            QCoreApplication::processEvents();
            test::saveArtefact(view, "authoring/watch-me", "step1-" + look);
            press(kKeyK, kOption | kCommand);
            test::saveArtefact(view, "authoring/watch-me", "step2-" + look);
            QTest::mouseClick(view.quickActionButtons()[0], Qt::LeftButton);
            view.flow().editName("Left half for notes");
            view.flow().chooseScope(true);
            QCoreApplication::processEvents();
            test::saveArtefact(view, "authoring/watch-me", "step3-" + look);
            delete sheet.data();
            window.reset();
        }
    }
}

}  // namespace
}  // namespace cvn
