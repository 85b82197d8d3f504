// Runs inside tests/desktop/x-session: the shortcut recorder of the trigger picker in a real window, on the state
// with every Linux backend, the X11 tap among them. xdotool clicks the recorder and presses the chords as a person
// would; the tap holds the whole keyboard while it records, so the chord reaches the recorder and nothing else.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "AuthoringDesktopSupport.hpp"
#include "Corvane/App/Authoring/EditedRule.hpp"
#include "Corvane/App/Authoring/TriggerMenuCatalog.hpp"
#include "Corvane/App/Authoring/TriggerPickerModel.hpp"
#include "Corvane/Authoring/ShortcutRecorderView.hpp"
#include "Corvane/Authoring/TriggerPickerSection.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::contents;
using test::processEventsUntil;
using test::runProgram;

constexpr std::uint16_t kKeyK = 40, kSpace = 49, kSemicolon = 41;
constexpr std::uint8_t kSemicolonXKeycode = 47;  // "ş" on a Turkish keyboard

// One key pressed and released through XTest by a client of the test's own, as a keyboard would.
bool pressKeycode(std::uint8_t keycode) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_test_fake_input(c, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, root, 0, 0, 0);
    // A round trip: the server has taken both events when it answers.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return true;
}

class AuthoringRecorder : public test::LinuxAuthoringTest {
protected:
    void TearDown() override {
        window.reset();
        picker.reset();
        test::LinuxAuthoringTest::TearDown();
    }

    void start(std::vector<TriggerRule> rules) {
        startState(std::move(rules));
        picker = std::make_unique<TriggerPickerModel>(*state, TriggerBinding::ofRule(*state, edited), nullptr);
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Recorder test");
        auto* layout = new QVBoxLayout(window.get());
        section = new TriggerPickerSection(*picker);
        layout->addWidget(section);
        window->resize(640, 120);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The edited rule is switched off, so the chords recorded into it fire nothing of their own.
    TriggerRule editedRule() {
        TriggerRule made =
            test::editedRule(edited, TriggerKind::keyboardShortcut(TriggerMenuCatalog::defaultShortcut()));
        made.isEnabled = false;
        return made;
    }
    KeyboardShortcutSpec recorded() const {
        const TriggerKind trigger = store->configuration().rules.at(0).trigger;
        auto shortcut = trigger.as<TriggerKind::KeyboardShortcut>();
        return shortcut ? shortcut->shortcut : KeyboardShortcutSpec{};
    }
    ShortcutRecorderView& recorder() { return *section->recorder(); }
    void clickRecorder() {
        click(recorder());
        ASSERT_TRUE(processEventsUntil([&] { return recorder().model().isRecording(); })) << "the click listens";
    }
    bool tapHoldsTheKeyboard() const { return tapHolds(InterestItem::wholeKeyboard()); }

    std::unique_ptr<TriggerPickerModel> picker;
    std::unique_ptr<QWidget> window;
    TriggerPickerSection* section = nullptr;
    Uuid edited = Uuid::random();
};

TEST_F(AuthoringRecorder, ACtrlAltKPressedWhileListeningIsRecordedWithItsLinuxNames) {
    start({editedRule()});
    EXPECT_EQ(recorder().text(), "Ctrl+Alt+G");
    clickRecorder();
    EXPECT_TRUE(tapHoldsTheKeyboard());
    ASSERT_EQ(runProgram({"xdotool", "key", "ctrl+alt+k"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return recorded().keyCode == kKeyK; }));
    EXPECT_EQ(recorded(), (KeyboardShortcutSpec{kKeyK, CVNModifierFlags::option | CVNModifierFlags::command, "K",
                                                KeyPressMode::singlePress}));
    EXPECT_EQ(recorder().text(), "Ctrl+Alt+K");
    EXPECT_FALSE(recorder().model().isRecording());
    EXPECT_FALSE(tapHoldsTheKeyboard());
    test::saveArtefact(*window, "authoring", "desktop-recorded-ctrl-alt-k");
}

TEST_F(AuthoringRecorder, ABoundAltSpaceIsRecordedAndRunsItsStepOnlyAfterRecordingEnds) {
    const std::filesystem::path ran = folder / "ran";
    TriggerRule shell = rule(
        Uuid::random(), "Shell",
        TriggerKind::keyboardShortcut({kSpace, CVNModifierFlags::option, "Space", KeyPressMode::singlePress}), true);
    shell.steps.push_back(
        {Uuid::random(), true, ActionKind::shellScript("printf x >> '" + ran.string() + "'", "/bin/sh")});
    start({editedRule(), shell});

    clickRecorder();
    ASSERT_EQ(runProgram({"xdotool", "key", "alt+space"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return recorded().keyCode == kSpace; }));
    EXPECT_EQ(recorded().modifiers, CVNModifierFlags::option);
    EXPECT_EQ(recorder().text(), "Alt+Space");
    idle(1500ms);
    EXPECT_FALSE(std::filesystem::exists(ran)) << "the chord fired its rule while it was recorded";

    ASSERT_EQ(runProgram({"xdotool", "key", "alt+space"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return contents(ran) == "x"; }, 20s))
        << "the rule runs once recording is over";
    idle(1000ms);
    EXPECT_EQ(contents(ran), "x");
}

TEST_F(AuthoringRecorder, OneKeycodeRecordsOneCodeUnderTheTurkishAndTheUsLayout) {
    start({editedRule()});
    for (const char* layout : {"tr", "us"}) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(runProgram({"setxkbmap", layout}), 0);
        store->modify([&](CVNConfiguration& c) {
            c.rules.at(0).trigger = TriggerKind::keyboardShortcut(TriggerMenuCatalog::defaultShortcut());
        });
        clickRecorder();
        ASSERT_TRUE(pressKeycode(kSemicolonXKeycode));
        ASSERT_TRUE(processEventsUntil([&] { return !recorder().model().isRecording(); }));
        EXPECT_EQ(recorded(), (KeyboardShortcutSpec{kSemicolon, {}, ";", KeyPressMode::singlePress}));
    }
}

}  // namespace
}  // namespace cvn
