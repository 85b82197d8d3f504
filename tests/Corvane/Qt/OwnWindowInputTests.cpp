// What the shell tells the state of input to the program's own windows: a key press as a stored chord, a text
// field with the keys (typed sequences hold), and quitting (captures end).
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/Qt/OwnWindowInput.hpp"
#include "Corvane/Qt/ShellTestSupport.hpp"

namespace cvn {
namespace {

using test::ShellTest;

struct TranslateRow {
    const char* name;
    NativeKeyPress press;
    std::optional<NativeChord> chord;
};

TEST(OwnWindowInput, AKeyPressBecomesItsStoredPositionAndModifiers) {
    const CVNModifierFlags command = CVNModifierFlags::command, option = CVNModifierFlags::option,
                           control = CVNModifierFlags::control, shift = CVNModifierFlags::shift;
    const TranslateRow rows[] = {
        {"Ctrl+Alt+K", {45, true, true, false, false}, NativeChord{40, command | option}},
        {"Super+Shift+F", {41, false, false, true, true}, NativeChord{3, control | shift}},
        {"the key right of L (; on us, ş on tr)", {47, true, false, false, false}, NativeChord{41, command}},
        {"Escape", {9, false, false, false, false}, NativeChord{53, {}}},
        {"Space with Alt", {65, false, true, false, false}, NativeChord{49, option}},
        {"Control alone", {37, true, false, false, false}, std::nullopt},
        {"Super alone", {133, false, false, true, false}, std::nullopt},
        {"Caps Lock", {66, false, false, false, false}, std::nullopt},
        {"below the keycodes", {3, false, false, false, false}, std::nullopt},
    };
    for (const TranslateRow& row : rows) EXPECT_EQ(OwnWindowInput::translate(row.press), row.chord) << row.name;
}

TEST(OwnWindowInput, TextTakingWidgetsAreTheEditableOnes) {
    test::qtApp();
    QLineEdit line;
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    QPlainTextEdit plain;
    QSpinBox spin;
    QPushButton button;
    EXPECT_TRUE(OwnWindowInput::takesText(&line));
    EXPECT_FALSE(OwnWindowInput::takesText(&readOnly));
    EXPECT_TRUE(OwnWindowInput::takesText(&plain));
    EXPECT_TRUE(OwnWindowInput::takesText(&spin));
    EXPECT_FALSE(OwnWindowInput::takesText(&button));
    EXPECT_FALSE(OwnWindowInput::takesText(nullptr));
}

struct OwnTextField : ShellTest {
    static constexpr std::uint16_t kSemicolon = 41, kG = 5, kO = 31;
    static constexpr const char* kCommand = "printf go >> ran";

    void typeGo() {
        for (std::uint16_t key : {kSemicolon, kSemicolon, kG, kO}) desktop.input().typeKey(key);
        desktop.input().settle();
        executor.runUntilIdle();
    }
    std::size_t runs() {
        std::size_t count = 0;
        for (const ProcessRequest& request : desktop.processRunner().requests())
            if (std::find(request.arguments.begin(), request.arguments.end(), kCommand) != request.arguments.end())
                ++count;
        return count;
    }
};

TEST_F(OwnTextField, ASequenceTypedIntoTheProgramsOwnFieldStaysQuietAndTypedElsewhereRuns) {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = "Go";
    rule.trigger = TriggerKind::keySequence(";;go");
    rule.context = AppContext::global();
    rule.showHUDFeedback = false;
    rule.steps.push_back({Uuid::random(), true, ActionKind::shellScript(kCommand, "/bin/sh")});
    makeStore();
    edit([&](CVNConfiguration& c) { c.rules = {rule}; });
    launch();
    desktop.processRunner().install("/bin/sh", sim::SimulatedProcess::exits(0));
    std::unique_ptr<QObject> installed = OwnWindowInput::install(app, state);

    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* button = new QPushButton("Done", &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return field->hasFocus(); }));
    typeGo();
    EXPECT_EQ(runs(), 0u);

    // The focus on a button: what is typed goes elsewhere, and the rule runs.
    button->setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return button->hasFocus(); }));
    typeGo();
    EXPECT_EQ(runs(), 1u);

    // The window gives the focus away altogether (another program is in front).
    field->setFocus();
    typeGo();
    EXPECT_EQ(runs(), 1u);
    window.hide();
    QApplication::setActiveWindow(nullptr);
    field->clearFocus();
    typeGo();
    EXPECT_EQ(runs(), 2u);
}

TEST_F(OwnTextField, QuittingEndsEveryCaptureAndTheTranslationIsInstalled) {
    launch();
    std::unique_ptr<QObject> installed = OwnWindowInput::install(app, state);
    EXPECT_EQ(state->shortcutCaptures().translate({45, true, true, false, false}),
              (NativeChord{40, CVNModifierFlags::command | CVNModifierFlags::option}));
    int ended = 0;
    ShortcutCaptureHandler handler;
    handler.onEnded = [&] { ++ended; };
    ShortcutCaptureToken token = state->beginShortcutCapture(std::move(handler));
    ASSERT_TRUE(state->shortcutCaptures().isCapturing());
    QMetaObject::invokeMethod(&app, "aboutToQuit");
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(token.isActive());
    EXPECT_FALSE(state->shortcutCaptures().isCapturing());
}

}  // namespace
}  // namespace cvn
