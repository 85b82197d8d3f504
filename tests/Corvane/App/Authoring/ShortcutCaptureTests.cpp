// The one owner of the tap's recording mode and the shortcut recorder that holds a capture while it listens, over
// the simulated desktop's tap: what a report turns into, who gets it, and every way listening ends.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Authoring/ShortcutRecorderModel.hpp"
#include "Corvane/App/ShortcutCapture.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kKeyA = 0, kKeyG = 5, kKeyR = 15, kKeyK = 40, kSpace = 49, kEscape = 53;

const CVNModifierFlags kCommand = CVNModifierFlags::command, kOption = CVNModifierFlags::option,
                       kControl = CVNModifierFlags::control, kShift = CVNModifierFlags::shift,
                       kFunction = CVNModifierFlags::function;

struct ShortcutCapture : test::AppStateTest {
    KeyboardShortcutSpec bound{kKeyG, kOption | kCommand, "G", KeyPressMode::singlePress};
    std::vector<bool> told;

    void SetUp() override {
        makeState();
        state->startServices();
        executor.runUntilIdle();
    }
    ShortcutBinding binding() {
        return {[this] { return bound; }, [this](KeyboardShortcutSpec spec) { bound = std::move(spec); }};
    }
    std::unique_ptr<ShortcutRecorderModel> recorder() {
        return std::make_unique<ShortcutRecorderModel>(*state, binding(), [this](bool on) { told.push_back(on); });
    }
    void settle() {
        desktop.input().settle();
        executor.runUntilIdle();
    }
    // A key down exactly as given, flags the modifier keys cannot make (fn, caps lock) included.
    void inject(std::uint16_t key, CVNModifierFlags modifiers, bool capsLock = false) {
        InputEvent down;
        down.type = InputEventType::keyDown;
        down.keyCode = key;
        down.modifiers = modifiers;
        down.isCapsLockOn = capsLock;
        desktop.input().inject(down);
        InputEvent up = down;
        up.type = InputEventType::keyUp;
        desktop.input().inject(up);
        settle();
    }
};

// ---- what a report becomes ----

struct ReportRow {
    const char* name;
    KeyboardShortcutSpec before;
    std::uint16_t key;
    CVNModifierFlags modifiers;
    bool capsLock;
    std::optional<KeyboardShortcutSpec> after;  // none: unchanged
    const char* shown;
};

TEST_F(ShortcutCapture, EachReportBecomesTheStoredChordOrNothing) {
    const KeyboardShortcutSpec doubleG{kKeyG, kOption | kCommand, "G", KeyPressMode::doubleTap};
    const KeyboardShortcutSpec singleG{kKeyG, kOption | kCommand, "G", KeyPressMode::singlePress};
    const ReportRow rows[] = {
        {"a chord keeps a double tap", doubleG, kKeyK, kCommand | kShift, false,
         KeyboardShortcutSpec{kKeyK, kCommand | kShift, "K", KeyPressMode::doubleTap}, "Ctrl+Shift+K ×2"},
        {"bare Escape cancels", singleG, kEscape, {}, false, std::nullopt, "Ctrl+Alt+G"},
        {"Escape with a modifier is a chord", singleG, kEscape, kCommand, false,
         KeyboardShortcutSpec{kEscape, kCommand, "⎋", KeyPressMode::singlePress}, "Ctrl+Esc"},
        {"fn and caps lock are dropped", singleG, kKeyA, kCommand | kFunction, true,
         KeyboardShortcutSpec{kKeyA, kCommand, "A", KeyPressMode::singlePress}, "Ctrl+A"},
        {"fn alone leaves a bare key", singleG, kKeyR, kFunction, false,
         KeyboardShortcutSpec{kKeyR, {}, "R", KeyPressMode::singlePress}, "R"},
        {"a key without a label", singleG, 200, kControl | kOption, false,
         KeyboardShortcutSpec{200, kControl | kOption, "Key(200)", KeyPressMode::singlePress}, "Super+Alt+Key(200)"},
    };
    for (const ReportRow& row : rows) {
        SCOPED_TRACE(row.name);
        bound = row.before;
        told.clear();
        auto control = recorder();
        EXPECT_FALSE(tapRecords());
        control->click();
        EXPECT_TRUE(control->isRecording());
        EXPECT_TRUE(tapRecords());
        EXPECT_EQ(control->text(), "Press Shortcut…");
        EXPECT_EQ(control->symbol(), "record.circle.fill");

        inject(row.key, row.modifiers, row.capsLock);
        EXPECT_EQ(bound, row.after.value_or(row.before));
        EXPECT_FALSE(control->isRecording());
        EXPECT_FALSE(tapRecords());
        EXPECT_EQ(told, (std::vector<bool>{true, false}));
        EXPECT_EQ(control->text(), row.shown);
        EXPECT_EQ(control->symbol(), "keyboard");
        // The key went nowhere.
        for (const InputEvent& event : desktop.input().takeSystemEvents())
            EXPECT_FALSE(event.type == InputEventType::keyDown && event.keyCode == row.key);
    }
}

TEST_F(ShortcutCapture, AChordHeldWithTheModifierKeysIsRecordedAsTheyAreNamed) {
    auto control = recorder();
    control->click();
    press(kKeyK, kCommand | kOption);
    EXPECT_EQ(bound, (KeyboardShortcutSpec{kKeyK, kCommand | kOption, "K", KeyPressMode::singlePress}));
    EXPECT_EQ(control->text(), "Ctrl+Alt+K");
    EXPECT_EQ(control->accessibleName(), "Record Shortcut: Ctrl+Alt+K");
}

TEST_F(ShortcutCapture, ABoundChordIsRecordedAndFiresNothingUntilRecordingEnds) {
    const KeyboardShortcutSpec chord{kKeyK, kCommand | kShift, "K", KeyPressMode::singlePress};
    TriggerRule fires;
    fires.id = Uuid::random();
    fires.name = "Mark";
    fires.trigger = TriggerKind::keyboardShortcut(chord);
    fires.context = AppContext::global();
    fires.showHUDFeedback = false;
    fires.steps.push_back({Uuid::random(), true, ActionKind::setVariable("ran", "yes")});
    TriggerRule palette = fires;
    palette.id = Uuid::random();
    palette.trigger = TriggerKind::keyboardShortcut(ClipboardConfig::defaultQuickPaletteShortcut());
    palette.steps = {{Uuid::random(), true, ActionKind::setVariable("palette", "yes")}};
    edit([&](CVNConfiguration& c) { c.rules = {fires, palette}; });
    executor.runUntilIdle();

    auto control = recorder();
    for (const KeyboardShortcutSpec& pressed : {chord, ClipboardConfig::defaultQuickPaletteShortcut()}) {
        control->click();
        press(pressed.keyCode, pressed.modifiers);
        executor.advance(1s);
        settle();
        EXPECT_EQ(bound.keyCode, pressed.keyCode);
        EXPECT_EQ(bound.modifiers, pressed.modifiers);
    }
    EXPECT_EQ(bound.shownKeyLabel(), "Space");
    EXPECT_TRUE(state->actionExecutor().variables().empty());

    // Once recording is over the chords fire again.
    press(chord.keyCode, chord.modifiers);
    press(kSpace, kOption);
    executor.advance(1s);
    settle();
    EXPECT_EQ(state->actionExecutor().variables().count("ran"), 1u);
    EXPECT_EQ(state->actionExecutor().variables().count("palette"), 1u);
}

TEST_F(ShortcutCapture, OnlyTheNewestLiveCaptureGetsTheReport) {
    std::vector<KeyboardShortcutSpec> older, newer;
    auto into = [](std::vector<KeyboardShortcutSpec>& list) {
        ShortcutCaptureHandler handler;
        handler.onShortcut = [&list](const KeyboardShortcutSpec& s) { list.push_back(s); };
        return handler;
    };
    ShortcutCaptureToken first = state->beginShortcutCapture(into(older));
    EXPECT_TRUE(tapRecords());
    ShortcutCaptureToken second = state->beginShortcutCapture(into(newer));
    press(kKeyK, kCommand);
    EXPECT_TRUE(older.empty());
    ASSERT_EQ(newer.size(), 1u);
    EXPECT_EQ(newer[0].keyCode, kKeyK);

    // The newer one ends: the older one is the newest live capture, and the tap still records.
    second.end();
    EXPECT_TRUE(tapRecords());
    press(kKeyR, kCommand);
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0].keyCode, kKeyR);
    EXPECT_EQ(newer.size(), 1u);
    first.end();
    EXPECT_FALSE(tapRecords());
    EXPECT_FALSE(first.isActive());
}

TEST_F(ShortcutCapture, TwoRecordersGiveTheChordToTheOneThatListenedLast) {
    KeyboardShortcutSpec other = bound;
    std::vector<bool> otherTold;
    auto first = recorder();
    auto second = std::make_unique<ShortcutRecorderModel>(
        *state, ShortcutBinding{[&] { return other; }, [&](KeyboardShortcutSpec spec) { other = std::move(spec); }},
        [&](bool on) { otherTold.push_back(on); });
    first->click();
    second->click();
    press(kKeyK, kCommand);
    EXPECT_EQ(other.keyCode, kKeyK);
    EXPECT_EQ(bound.keyCode, kKeyG);
    EXPECT_FALSE(second->isRecording());
    EXPECT_TRUE(first->isRecording());
    EXPECT_TRUE(tapRecords());
    press(kKeyR, kControl);
    EXPECT_EQ(bound.keyCode, kKeyR);
    EXPECT_FALSE(tapRecords());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(otherTold, (std::vector<bool>{true, false}));
}

TEST_F(ShortcutCapture, AnExtraMouseButtonWhileListeningIsSwallowedAndChangesNothing) {
    auto control = recorder();
    control->click();
    desktop.input().clickButton(3);
    settle();
    EXPECT_TRUE(control->isRecording());
    EXPECT_EQ(bound.keyCode, kKeyG);
    press(kKeyK, kCommand);
    EXPECT_EQ(bound.keyCode, kKeyK);
}

// ---- every way out turns recording off ----

struct ExitRow {
    const char* name;
    bool listen;  // listening when the way out comes
    std::function<void(ShortcutCapture&, std::unique_ptr<ShortcutRecorderModel>&)> out;
    std::vector<bool> told;
};

TEST_F(ShortcutCapture, EveryWayOutEndsRecordingAndTellsTheOwner) {
    const ExitRow rows[] = {
        {"a second click", true, [](ShortcutCapture&, auto& control) { control->click(); }, {true, false}},
        {"bare Escape", true, [](ShortcutCapture& t, auto&) { t.press(kEscape); }, {true, false}},
        {"the control destroyed at rest", false, [](ShortcutCapture&, auto& control) { control.reset(); }, {false}},
        {"the control destroyed while listening",
         true,
         [](ShortcutCapture&, auto& control) { control.reset(); },
         {true, false}},
        {"the control leaving the screen, then destroyed",
         true,
         [](ShortcutCapture&, auto& control) {
             control->disappear();
             control.reset();
         },
         {true, false}},
        {"the program quitting",
         true,
         [](ShortcutCapture& t, auto&) { t.state->endShortcutCaptures(); },
         {true, false}},
    };
    for (const ExitRow& row : rows) {
        SCOPED_TRACE(row.name);
        told.clear();
        const KeyboardShortcutSpec before = bound;
        auto control = recorder();
        if (row.listen) control->click();
        EXPECT_EQ(tapRecords(), row.listen);
        row.out(*this, control);
        EXPECT_FALSE(tapRecords());
        EXPECT_FALSE(state->shortcutCaptures().isCapturing());
        EXPECT_EQ(told, row.told);
        EXPECT_EQ(bound, before);
        if (control) {
            EXPECT_FALSE(control->isRecording());
        }
        // A key pressed now reaches the desktop and changes nothing.
        desktop.input().takeSystemEvents();
        press(kKeyK, kCommand);
        EXPECT_EQ(bound, before);
        auto events = desktop.input().takeSystemEvents();
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const InputEvent& e) {
            return e.type == InputEventType::keyDown && e.keyCode == kKeyK;
        }));
    }
}

TEST_F(ShortcutCapture, TheStateGoingWhileListeningEndsRecordingAndLeavesTheControlSafe) {
    auto control = recorder();
    control->click();
    std::shared_ptr<CGEventTapManager> tap = state->eventTapManager().shared_from_this();
    ASSERT_TRUE(tapRecords());
    state.reset();
    executor.runUntilIdle();
    auto interest = tap->currentInterest();
    EXPECT_EQ(std::find(interest.begin(), interest.end(), InterestItem::wholeKeyboard()), interest.end());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_FALSE(control->isRecording());
    control.reset();
    // Gone at rest after its stop was told: once more, as leaving always tells.
    EXPECT_EQ(told, (std::vector<bool>{true, false, false}));
}

TEST_F(ShortcutCapture, ATokenOutlivingTheStateEndsQuietly) {
    int ended = 0;
    ShortcutCaptureToken token = state->beginShortcutCapture({{}, {}, [&] { ++ended; }});
    state.reset();
    executor.runUntilIdle();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(token.isActive());
    token.end();
}

// ---- the window's own keys, where no tap sees them ----

TEST_F(ShortcutCapture, TheWindowsOwnKeyPressRecordsThroughTheInstalledTranslation) {
    auto control = recorder();
    control->click();
    // No translation yet: the press is taken and nothing is recorded.
    EXPECT_TRUE(control->handleNativeKey({48, true, false, false, false}));
    EXPECT_TRUE(control->isRecording());

    state->shortcutCaptures().setNativeKeyTranslator([](const NativeKeyPress& press) -> std::optional<NativeChord> {
        if (press.scanCode == 37) return std::nullopt;  // a modifier key alone
        CVNModifierFlags modifiers;
        if (press.control) modifiers |= CVNModifierFlags::command;
        if (press.alt) modifiers |= CVNModifierFlags::option;
        return NativeChord{static_cast<std::uint16_t>(press.scanCode == 45 ? kKeyK : kKeyA), modifiers};
    });
    EXPECT_TRUE(control->handleNativeKey({37, true, false, false, false}));
    EXPECT_TRUE(control->isRecording());
    EXPECT_TRUE(control->handleNativeKey({45, true, true, false, false}));
    EXPECT_FALSE(control->isRecording());
    EXPECT_EQ(bound, (KeyboardShortcutSpec{kKeyK, kCommand | kOption, "K", KeyPressMode::singlePress}));
    EXPECT_FALSE(tapRecords());
    // At rest the window's keys are its own.
    EXPECT_FALSE(control->handleNativeKey({45, true, true, false, false}));
}

}  // namespace
}  // namespace cvn
