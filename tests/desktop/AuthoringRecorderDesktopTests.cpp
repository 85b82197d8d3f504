// Runs inside tests/desktop/x-session: the shortcut recorder of the trigger picker in a real window, on the state
// with every Linux backend, the X11 tap among them. xdotool clicks the recorder and presses the chords as a person
// would; the tap holds the whole keyboard while it records, so the chord reaches the recorder and nothing else.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Authoring/EditedRule.hpp"
#include "Corvane/App/Authoring/TriggerMenuCatalog.hpp"
#include "Corvane/App/Authoring/TriggerPickerModel.hpp"
#include "Corvane/App/QuietPanels.hpp"
#include "Corvane/Authoring/ShortcutRecorderView.hpp"
#include "Corvane/Authoring/TriggerPickerSection.hpp"
#include "Corvane/Qt/OwnWindowInput.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "Platform/Linux/Common/LinuxPorts.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;
using test::runProgram;

constexpr std::uint16_t kKeyK = 40, kSpace = 49, kSemicolon = 41;
constexpr std::uint8_t kSemicolonXKeycode = 47;  // "ş" on a Turkish keyboard

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

class AuthoringRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        auto display = Environment::process().get("DISPLAY");
        ASSERT_TRUE(display) << "run inside tests/desktop/x-session";
        env.set("DISPLAY", *display);
        env.set("HOME", (folder / "home").string());
        env.set("XDG_DATA_HOME", (folder / "data").string());
        env.set("SHELL", "/bin/sh");
        env.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane/system_bus_socket");
        ports = std::make_unique<linux_backend::LinuxPorts>(executor, env);
        ASSERT_EQ(ports->inputBackend(), linux_backend::kX11BackendName) << ports->inputBackendReason();
        store = std::make_unique<PresetStore>(executor, ports->ports().credentialStore, env,
                                              PresetStoreOptions{folder / "config", true, &language});
    }
    void TearDown() override {
        window.reset();
        picker.reset();
        ownInput.reset();
        state.reset();
        runProgram({"setxkbmap", "us"});
    }

    void start(std::vector<TriggerRule> rules) {
        store->modify([&](CVNConfiguration& c) { c.rules = std::move(rules); });
        AppStateOptions options;
        options.dataFolder = folder / "data" / "Corvane";
        options.cloudFolder = folder / "cloud";
        state = AppState::create(*store, ports->ports(), executor, panels, language, std::move(options), env);
        ownInput = OwnWindowInput::install(app, state);
        state->startServices();
        ASSERT_TRUE(processEventsUntil([&] { return state->isEventTapRunning(); })) << "the X11 tap starts";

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
    static TriggerRule rule(Uuid id, std::string name, TriggerKind trigger, bool enabled) {
        TriggerRule made;
        made.id = id;
        made.name = std::move(name);
        made.isEnabled = enabled;
        made.trigger = std::move(trigger);
        made.context = AppContext::global();
        made.showHUDFeedback = false;
        return made;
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
    // A click on the recorder's middle, through the X server.
    void clickRecorder() {
        const QPoint middle = recorder().mapTo(window.get(), recorder().rect().center());
        ASSERT_EQ(runProgram({"xdotool", "mousemove", "--window", std::to_string(window->winId()),
                              std::to_string(middle.x()), std::to_string(middle.y()), "click", "1"}),
                  0);
        ASSERT_TRUE(processEventsUntil([&] { return recorder().model().isRecording(); })) << "the click listens";
    }
    bool tapHoldsTheKeyboard() const {
        auto interest = state->eventTapManager().currentInterest();
        return std::find(interest.begin(), interest.end(), InterestItem::wholeKeyboard()) != interest.end();
    }
    // Lets the loop run for a while: for what must not happen.
    void idle(std::chrono::milliseconds span) {
        processEventsUntil([] { return false; }, span);
    }

    QApplication& app = test::qtApp();
    QtMainExecutor executor;
    test::TemporaryFolder folder;
    MapEnvironment env;
    LanguageManager language{AppLanguage::en};
    QuietPanelFactory panels;
    std::unique_ptr<linux_backend::LinuxPorts> ports;
    std::unique_ptr<PresetStore> store;
    std::shared_ptr<AppState> state;
    std::unique_ptr<QObject> ownInput;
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
