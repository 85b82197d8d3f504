// Runs inside tests/desktop/x-session: the rule editor sheet opened from a window of the test's own, on the state
// with every Linux backend and no main window. xdotool opens it, records a chord into the rule and presses Done;
// the same chord pressed over another window then runs the rule's shell step, and that window never sees it.
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "AuthoringDesktopSupport.hpp"
#include "Corvane/App/Authoring/RuleEditorModel.hpp"
#include "Corvane/App/Authoring/TriggerMenuCatalog.hpp"
#include "Corvane/Authoring/RuleEditorView.hpp"
#include "Corvane/Authoring/ShortcutRecorderView.hpp"
#include "Corvane/Authoring/TriggerPickerSection.hpp"
#include "KeyWatchWindow.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::contents;
using test::processEventsUntil;

constexpr std::uint16_t kKeyJ = 38;
constexpr std::uint8_t kJXKeycode = KEY_J + 8;

class AuthoringRuleEditor : public test::LinuxAuthoringTest {
protected:
    void TearDown() override {
        delete sheet.data();
        window.reset();
        test::LinuxAuthoringTest::TearDown();
    }

    // The test window, with the button that opens the sheet on the rule.
    void showWindow() {
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Rules test window");
        auto* layout = new QVBoxLayout(window.get());
        edit = new QPushButton("Edit Rule");
        layout->addWidget(edit);
        QObject::connect(edit, &QPushButton::clicked, window.get(), [this] {
            sheet = new RuleEditorView(RuleEditorModel::create(*state, ruleID), window.get());
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->open();
        });
        window->resize(400, 120);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    KeyboardShortcutSpec stored() const {
        const TriggerKind trigger = store->configuration().rules.at(0).trigger;
        auto shortcut = trigger.as<TriggerKind::KeyboardShortcut>();
        return shortcut ? shortcut->shortcut : KeyboardShortcutSpec{};
    }

    Uuid ruleID = Uuid::random();
    std::unique_ptr<QWidget> window;
    QPushButton* edit = nullptr;
    QPointer<RuleEditorView> sheet;
};

TEST_F(AuthoringRuleEditor, AChordRecordedInTheSheetRunsTheShellStepAndReachesNoOtherWindow) {
    const std::filesystem::path ran = folder / "ran";
    TriggerRule shell =
        rule(ruleID, "Shell step", TriggerKind::keyboardShortcut(TriggerMenuCatalog::defaultShortcut()), true);
    shell.steps.push_back({Uuid::random(), true, ActionKind::shellScript("printf x >> '" + ran.string() + "'", "")});
    startState({shell});
    showWindow();

    click(*edit);
    ASSERT_TRUE(processEventsUntil([&] { return sheet && QTest::qWaitForWindowExposed(sheet.data(), 50); }))
        << "the sheet opens";
    ASSERT_TRUE(sheet->showsEditor());
    ShortcutRecorderView* recorder = sheet->triggerPicker()->recorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->text(), "Ctrl+Alt+G");

    click(*recorder);
    ASSERT_TRUE(processEventsUntil([&] { return recorder->model().isRecording(); })) << "the click listens";
    ASSERT_TRUE(processEventsUntil([&] { return tapHolds(InterestItem::wholeKeyboard()); }));
    ASSERT_EQ(test::runProgram({"xdotool", "key", "ctrl+alt+j"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return stored().keyCode == kKeyJ; })) << "the chord is recorded";
    const KeyboardShortcutSpec controlAltJ{kKeyJ, CVNModifierFlags::command | CVNModifierFlags::option, "J",
                                           KeyPressMode::singlePress};
    EXPECT_EQ(stored(), controlAltJ);
    EXPECT_EQ(recorder->text(), "Ctrl+Alt+J");
    idle(300ms);
    EXPECT_FALSE(std::filesystem::exists(ran)) << "the recorded chord ran the rule";
    test::saveArtefact(*sheet, "authoring", "desktop-editor-recorded-ctrl-alt-j");

    click(*sheet->doneButton());
    ASSERT_TRUE(processEventsUntil([&] { return !sheet; })) << "Done closes the sheet";
    EXPECT_FALSE(tapHolds(InterestItem::wholeKeyboard()));
    // The state followed the store by itself: the tap holds the new chord, with no main window anywhere.
    ASSERT_TRUE(processEventsUntil([&] { return tapHolds(InterestItem::chord(kKeyJ, controlAltJ.modifiers)); }));

    test::TestWindow other;
    other.activate();
    other.clear();
    ASSERT_EQ(test::runProgram({"xdotool", "key", "ctrl+alt+j"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return contents(ran) == "x"; }, 20s)) << "the chord runs the shell step";
    // Whatever was typed before the marker has reached the window once the marker has.
    test::runXdotool("key x");
    ASSERT_TRUE(processEventsUntil([&] { return other.got(XCB_KEY_RELEASE, test::kMarkerKeycode); }));
    EXPECT_FALSE(other.got(XCB_KEY_PRESS, kJXKeycode)) << "the chord reached the other window";
    idle(500ms);
    EXPECT_EQ(contents(ran), "x");
}

}  // namespace
}  // namespace cvn
