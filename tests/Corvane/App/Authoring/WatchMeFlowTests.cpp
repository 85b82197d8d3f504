// The Watch Me sheet's twin over the simulated desktop's tap: the three steps from real reports, the rule it saves
// with its notice, the scope of the application the user works in, every way out, and what input does meanwhile.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/MacroRecorder.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Authoring/WatchMeFlow.hpp"

namespace cvn {
namespace {

using Phase = MacroRecorder::Phase;
using Step = ::cvn::WatchMeFlow::Step;
using test::HUDShow;

constexpr std::uint16_t kKeyJ = 38, kKeyK = 40, kEscape = 53;
constexpr std::int64_t kButton4 = 3;
const CVNModifierFlags kCommand = CVNModifierFlags::command, kOption = CVNModifierFlags::option;
const Rect kStartFrame{{300, 200}, {600, 400}};

TriggerRule ruleFor(std::string name, TriggerKind trigger, ActionKind action) {
    TriggerRule made;
    made.id = Uuid::random();
    made.name = std::move(name);
    made.isEnabled = true;
    made.trigger = std::move(trigger);
    made.context = AppContext::global();
    made.showHUDFeedback = false;
    made.steps.push_back(ActionStep{Uuid::random(), true, std::move(action)});
    return made;
}

KeyboardShortcutSpec chord(std::uint16_t key, CVNModifierFlags modifiers, std::string label) {
    return {key, modifiers, std::move(label), KeyPressMode::singlePress};
}

// The suite's fixture hides the twin's name here; the twin is ::cvn::WatchMeFlow.
struct WatchMeFlow : test::AppStateTest {
    ProcessId notes = 0;
    AccessibilityElement window;
    int dismissals = 0;
    std::unique_ptr<::cvn::WatchMeFlow> flow;

    void SetUp() override {
        notes = desktop.launch({ApplicationIdentity{"notes", "Notes"}});
        window = desktop.openWindow(notes, {"Notes", kStartFrame});
    }
    void TearDown() override {
        flow.reset();
        test::AppStateTest::TearDown();
    }
    void start(std::vector<TriggerRule> rules = {}, bool notesInFront = true) {
        makeStore();
        edit([&](CVNConfiguration& c) { c.rules = std::move(rules); });
        makeState();
        state->startServices();
        if (notesInFront) desktop.bringToFront(notes);
        executor.runUntilIdle();
    }
    ::cvn::WatchMeFlow& open() {
        flow = std::make_unique<::cvn::WatchMeFlow>(*state, [this] { ++dismissals; });
        flow->appear();
        return *flow;
    }
    MacroRecorder& recorder() { return state->macroRecorder(); }
    void settle() {
        desktop.input().settle();
        executor.runUntilIdle();
    }
    void clickButton4() {
        desktop.input().buttonDown(kButton4);
        desktop.input().buttonUp(kButton4);
        settle();
    }
    bool snappedLeft() const {
        std::optional<Rect> frame = desktop.windowFrame(window);
        return frame && *frame != kStartFrame && frame->origin.x < 20 && frame->size.width <= 720;
    }
    void twoFingerTap(const MultitouchDeviceHandle& trackpad) {
        desktop.multitouch().play(trackpad, sim::RawFrame::of({{4, 1, 0.4f, 0.5f}, {4, 2, 0.5f, 0.5f}}, 10.0));
        desktop.multitouch().play(trackpad, sim::RawFrame::of({}, 10.1));
        desktop.multitouch().flush();
        executor.runUntilIdle();
    }
    // The sheet's own window in front, as while it shows.
    void ownWindowInFront() {
        desktop.workspace().activate(desktop.workspace().ownIdentity());
        executor.runUntilIdle();
    }
};

// ---- the main path ----

TEST_F(WatchMeFlow, AChordThenAQuickActionThenSaveAppendsTheRuleTellsItAndTheChordSnaps) {
    start();
    ::cvn::WatchMeFlow& sheet = open();
    EXPECT_EQ(recorder().phase(), Phase::recordingTrigger());
    EXPECT_EQ(sheet.step(), Step::trigger);
    EXPECT_TRUE(sheet.isRecording());
    EXPECT_TRUE(tapRecords());
    EXPECT_FALSE(sheet.showsStartOver());
    EXPECT_FALSE(sheet.showsSave());

    const KeyboardShortcutSpec ctrlAltK = chord(kKeyK, kOption | kCommand, "K");
    press(kKeyK, kOption | kCommand);
    EXPECT_EQ(recorder().phase(), Phase::recordingAction(TriggerKind::keyboardShortcut(ctrlAltK)));
    EXPECT_EQ(sheet.step(), Step::action);
    EXPECT_EQ(sheet.capturedTriggerText(), "Ctrl+Alt+K");
    EXPECT_TRUE(sheet.isRecording()) << "a shortcut can still give the action";
    EXPECT_TRUE(sheet.showsStartOver());
    EXPECT_FALSE(snappedLeft());

    ASSERT_EQ(::cvn::WatchMeFlow::quickActions()[0].title, "Sol Yarı");
    sheet.chooseQuickAction(0);
    EXPECT_EQ(sheet.step(), Step::review);
    EXPECT_EQ(sheet.capturedActionText(), "Snap: Left Half");
    EXPECT_FALSE(sheet.isRecording());
    EXPECT_FALSE(tapRecords());
    EXPECT_TRUE(sheet.showsSave());

    const std::size_t before = store->configuration().rules.size();
    sheet.save();
    executor.runUntilIdle();
    const auto& rules = store->configuration().rules;
    ASSERT_EQ(rules.size(), before + 1);
    const TriggerRule& saved = rules.back();
    EXPECT_EQ(saved.name, "Ctrl+Alt+K \u2192 Snap: Left Half");
    EXPECT_TRUE(saved.isEnabled);
    EXPECT_TRUE(saved.showHUDFeedback);
    EXPECT_EQ(saved.trigger, TriggerKind::keyboardShortcut(ctrlAltK));
    EXPECT_EQ(saved.context, AppContext::global());
    ASSERT_EQ(saved.steps.size(), 1u);
    EXPECT_EQ(saved.steps[0].action, ActionKind::snapWindow(SnapLayout::leftHalf));
    ASSERT_FALSE(panels.hud->shows.empty());
    EXPECT_EQ(panels.hud->shows.back(),
              (HUDShow{saved.name, std::string("Ctrl+Alt+K"), std::string("checkmark.circle.fill")}));
    EXPECT_EQ(recorder().phase(), Phase::idle());
    EXPECT_EQ(dismissals, 1);

    // The state follows the store by itself: the chord now fires the new rule.
    flow.reset();
    press(kKeyK, kOption | kCommand);
    executor.runUntilIdle();
    EXPECT_TRUE(snappedLeft());
}

TEST_F(WatchMeFlow, ABlankNameGivesTheDefaultAndATypedOneIsTrimmed) {
    struct Row {
        const char* typed;
        const char* saved;
    };
    const Row rows[] = {
        {"", "Ctrl+Alt+K \u2192 Snap: Left Half"},
        {"  \n\t \r\n ", "Ctrl+Alt+K \u2192 Snap: Left Half"},
        {"  Left please \n", "Left please"},
    };
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.saved);
        ::cvn::WatchMeFlow& sheet = open();
        press(kKeyK, kOption | kCommand);
        sheet.chooseQuickAction(0);
        sheet.editName(row.typed);
        sheet.save();
        EXPECT_EQ(store->configuration().rules.back().name, row.saved);
    }
}

TEST_F(WatchMeFlow, StartOverClearsTheNameAndTheScopeAndRecordsAgain) {
    start();
    ::cvn::WatchMeFlow& sheet = open();
    press(kKeyK, kOption | kCommand);
    sheet.chooseQuickAction(1);
    sheet.editName("Mine");
    sheet.chooseScope(true);
    ASSERT_FALSE(tapRecords());

    sheet.startRecording();
    EXPECT_EQ(sheet.step(), Step::trigger);
    EXPECT_EQ(recorder().phase(), Phase::recordingTrigger());
    EXPECT_EQ(sheet.customName(), "");
    EXPECT_FALSE(sheet.scopeToFrontApp());
    EXPECT_TRUE(tapRecords());

    // From step 2 too, where the capture is still held: one capture, not two.
    press(kKeyK, kOption | kCommand);
    sheet.startRecording();
    EXPECT_EQ(sheet.step(), Step::trigger);
    EXPECT_EQ(state->shortcutCaptures().count(), 1u);
    press(kKeyJ, kCommand);
    EXPECT_EQ(sheet.capturedTriggerText(), "Ctrl+J");
}

TEST_F(WatchMeFlow, ExampleTriggersCountInStepOneAndQuickActionsInStepTwo) {
    start();
    ::cvn::WatchMeFlow sheet(*state, [] {});
    // Not yet on the screen: the recorder is idle and an example does nothing.
    sheet.chooseExampleTrigger(0);
    EXPECT_EQ(recorder().phase(), Phase::idle());
    sheet.appear();
    // A quick action before a trigger is ignored, and still ends the recording.
    sheet.chooseQuickAction(0);
    EXPECT_EQ(recorder().phase(), Phase::recordingTrigger());
    EXPECT_FALSE(tapRecords());

    sheet.startRecording();
    sheet.chooseExampleTrigger(1);
    EXPECT_EQ(recorder().phase(),
              Phase::recordingAction(TriggerKind::mouseButton(MouseButtonType::button4, CVNModifierFlags())));
    EXPECT_EQ(sheet.capturedTriggerText(), ::cvn::WatchMeFlow::exampleTriggers()[1].trigger.summaryTitle());
    EXPECT_TRUE(tapRecords()) << "an example leaves recording on, so a chord can still give the action";
    // A second example is no second trigger.
    sheet.chooseExampleTrigger(0);
    EXPECT_EQ(sheet.step(), Step::action);
    press(kKeyJ, kCommand);
    EXPECT_EQ(recorder().phase(),
              Phase::ready(TriggerKind::mouseButton(MouseButtonType::button4, CVNModifierFlags()),
                           ActionKind::sendShortcut(chord(kKeyJ, kCommand, "J"))));
    EXPECT_FALSE(tapRecords());
    EXPECT_EQ(sheet.capturedActionText(), "Shortcut: Ctrl+J");

    // The tables as they stand.
    std::vector<std::string_view> labels, titles;
    for (const auto& example : ::cvn::WatchMeFlow::exampleTriggers()) labels.push_back(example.label);
    for (const auto& action : ::cvn::WatchMeFlow::quickActions()) titles.push_back(action.title);
    EXPECT_EQ(labels, (std::vector<std::string_view>{"3-Parmak Dokun", "Mouse Yan Tuş 4", "Magic Mouse 2-Parmak"}));
    EXPECT_EQ(titles, (std::vector<std::string_view>{"Sol Yarı", "Sağ Yarı", "Ekranı Döşe", "Referans Sabitle",
                                                     "Pano Geçmişi", "OCR Metin Yakala", "Karanlık Mod",
                                                     "Mission Control"}));
    EXPECT_EQ(::cvn::WatchMeFlow::quickActions()[7].action, ActionKind::systemCommand(SystemCommand::missionControl));
}

// ---- the ways out ----

TEST_F(WatchMeFlow, EveryWayOutLeavesTheRecorderIdleAndTheTapNotRecording) {
    enum class Way { cancel, bareEscapeReport, disappear, destroyed, quit, stateDestroyed };
    struct Row {
        const char* name;
        Way way;
        int dismissals;
    };
    const Row rows[] = {
        {"Cancel or the close symbol", Way::cancel, 1},
        {"bare Escape as the tap's report", Way::bareEscapeReport, 1},
        {"the dialog closed another way", Way::disappear, 0},
        {"the dialog destroyed", Way::destroyed, 0},
        {"the program quitting", Way::quit, 1},
        {"the state destroyed", Way::stateDestroyed, 1},
    };
    for (const Row& row : rows) {
        for (bool inStepTwo : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.name << (inStepTwo ? " in step 2" : " in step 1"));
            dismissals = 0;
            start();
            ::cvn::WatchMeFlow& sheet = open();
            if (inStepTwo) press(kKeyK, kOption | kCommand);
            ASSERT_TRUE(tapRecords());
            const std::size_t rulesBefore = store->configuration().rules.size();
            switch (row.way) {
                case Way::cancel: sheet.cancel(); break;
                case Way::bareEscapeReport: press(kEscape); break;
                case Way::disappear: sheet.disappear(); break;
                case Way::destroyed: flow.reset(); break;
                case Way::quit: state->endShortcutCaptures(); break;
                case Way::stateDestroyed: {
                    // Seen as the state goes: the recorder's last phase and the tap's switch at that moment.
                    CGEventTapManager* tap = &state->eventTapManager();
                    std::optional<Phase> last;
                    bool recordingThen = true;
                    ScopedObserver seen = recorder().addScopedObserver([&, r = &recorder()] {
                        last = r->phase();
                        auto interest = tap->currentInterest();
                        recordingThen = std::find(interest.begin(), interest.end(),
                                                  InterestItem::wholeKeyboard()) != interest.end();
                    });
                    state.reset();
                    executor.runUntilIdle();
                    EXPECT_EQ(last, Phase::idle());
                    EXPECT_FALSE(recordingThen);
                    EXPECT_EQ(dismissals, row.dismissals);
                    // What the sheet shows afterwards reaches nothing of the state.
                    EXPECT_EQ(sheet.step(), Step::trigger);
                    EXPECT_EQ(sheet.capturedTriggerText(), "");
                    flow.reset();
                    continue;
                }
            }
            EXPECT_EQ(recorder().phase(), Phase::idle());
            EXPECT_FALSE(tapRecords());
            EXPECT_FALSE(state->shortcutCaptures().isCapturing());
            EXPECT_EQ(dismissals, row.dismissals);
            EXPECT_EQ(store->configuration().rules.size(), rulesBefore);
            // Once out, a chord acts as usual and reaches the recorder no more.
            press(kKeyK, kOption | kCommand);
            EXPECT_EQ(recorder().phase(), Phase::idle());
            flow.reset();
            state.reset();
            executor.runUntilIdle();
            store.reset();
        }
    }
}

TEST_F(WatchMeFlow, EscapeWithAModifierIsRecordedAsAChord) {
    start();
    ::cvn::WatchMeFlow& sheet = open();
    press(kEscape, kCommand);
    EXPECT_EQ(recorder().phase(), Phase::recordingAction(TriggerKind::keyboardShortcut(chord(kEscape, kCommand, "⎋"))));
    EXPECT_EQ(dismissals, 0);
    // In step 2 too, as the action.
    press(kEscape, kOption);
    EXPECT_EQ(sheet.step(), Step::review);
    EXPECT_EQ(sheet.capturedActionText(), "Shortcut: Alt+Esc");
    EXPECT_EQ(dismissals, 0);
}

TEST_F(WatchMeFlow, SaveOutsideStepThreeStoresNothingButStillCloses) {
    start();
    ::cvn::WatchMeFlow& sheet = open();
    press(kKeyK, kOption | kCommand);
    const std::size_t before = store->configuration().rules.size();
    sheet.save();
    EXPECT_EQ(store->configuration().rules.size(), before);
    EXPECT_TRUE(panels.hud->shows.empty());
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(recorder().phase(), Phase::idle());
    EXPECT_FALSE(tapRecords());
}

// ---- the scope ----

TEST_F(WatchMeFlow, OnlyFrontAppNamesTheApplicationTheUserWorksInNotThisProgram) {
    start();
    ownWindowInFront();
    ::cvn::WatchMeFlow& sheet = open();
    int told = 0;
    ScopedObserver changes = sheet.observeChanges([&] { ++told; });
    EXPECT_EQ(state->activeContext().activeBundleID, desktop.workspace().ownIdentity().bundleIdentifier);
    EXPECT_EQ(sheet.scopeSegments(), (std::vector<std::string>{"Global (All Apps)", "Only Front App (Notes)"}));

    // Another application in front while the sheet stays open: the label follows at once.
    desktop.workspace().activate(ApplicationIdentity{"org.example.editor", "Editor"});
    executor.runUntilIdle();
    EXPECT_GE(told, 1);
    EXPECT_EQ(sheet.scopeSegments()[1], "Only Front App (Editor)");
    desktop.workspace().activate(ApplicationIdentity{"notes", "Notes"});
    ownWindowInFront();
    EXPECT_EQ(sheet.scopeSegments()[1], "Only Front App (Notes)");

    press(kKeyK, kOption | kCommand);
    sheet.chooseQuickAction(0);
    sheet.chooseScope(true);
    sheet.save();
    const AppContext& context = store->configuration().rules.back().context;
    EXPECT_EQ(context.scope, AppContext::Scope::specificApps);
    EXPECT_EQ(context.bundleIdentifiers, std::vector<std::string>{"notes"});
}

TEST_F(WatchMeFlow, WithNoOtherApplicationKnownTheScopeReadsADashAndSavesGlobally) {
    start({}, false);
    ownWindowInFront();
    ::cvn::WatchMeFlow& sheet = open();
    EXPECT_EQ(sheet.scopeSegments()[1], "Only Front App (\u2014)");
    press(kKeyK, kOption | kCommand);
    sheet.chooseQuickAction(0);
    sheet.chooseScope(true);
    sheet.save();
    EXPECT_EQ(store->configuration().rules.back().context, AppContext::global());
}

TEST_F(WatchMeFlow, TheTextsFollowTheLanguage) {
    start();
    ::cvn::WatchMeFlow& sheet = open();
    int told = 0;
    ScopedObserver changes = sheet.observeChanges([&] { ++told; });
    EXPECT_EQ(sheet.title(), "Watch Me — Live Macro & Gesture Recorder");
    EXPECT_EQ(sheet.cancelText(), "Cancel");
    EXPECT_EQ(sheet.closeName(), "Close");
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    executor.runUntilIdle();
    EXPECT_GE(told, 1);
    EXPECT_EQ(sheet.closeName(), "Kapat");
    EXPECT_EQ(sheet.scopeSegments()[1], "Yalnızca Öndeki Uygulama (Notes)");
    EXPECT_EQ(sheet.cancelText(), state->language().t("v2.cancel"));
}

// ---- other input meanwhile ----

TEST_F(WatchMeFlow, InStepTwoASideButtonIsSwallowedAndIgnoredAndAGestureRunsItsRule) {
    const TriggerKind tap = TriggerKind::trackpadGesture(TrackpadGestureType::twoFingerTap);
    auto trackpad = desktop.multitouch().addDevice(sim::SimulatedTouchDevice::builtInTrackpad());
    start({ruleFor("Tap", tap, ActionKind::snapWindow(SnapLayout::leftHalf))});
    ::cvn::WatchMeFlow& sheet = open();
    press(kKeyK, kOption | kCommand);
    ASSERT_EQ(sheet.step(), Step::action);
    const TriggerKind trigger = TriggerKind::keyboardShortcut(chord(kKeyK, kOption | kCommand, "K"));

    desktop.input().takeSystemEvents();
    clickButton4();
    EXPECT_EQ(recorder().phase(), Phase::recordingAction(trigger));
    const auto reached = desktop.input().takeSystemEvents();
    EXPECT_TRUE(std::none_of(reached.begin(), reached.end(),
                             [](const InputEvent& e) { return e.type == InputEventType::otherMouseDown; }))
        << "the press is swallowed";

    twoFingerTap(trackpad);
    EXPECT_EQ(recorder().phase(), Phase::recordingAction(trigger)) << "a gesture is no action";
    EXPECT_TRUE(snappedLeft());
}

TEST_F(WatchMeFlow, InStepOneAGestureOrASideButtonIsTheTriggerAndRunsNothing) {
    const TriggerKind tap = TriggerKind::trackpadGesture(TrackpadGestureType::twoFingerTap);
    auto trackpad = desktop.multitouch().addDevice(sim::SimulatedTouchDevice::builtInTrackpad());
    start({ruleFor("Tap", tap, ActionKind::snapWindow(SnapLayout::leftHalf))});
    ::cvn::WatchMeFlow& sheet = open();
    twoFingerTap(trackpad);
    EXPECT_EQ(recorder().phase(), Phase::recordingAction(tap));
    EXPECT_FALSE(snappedLeft());

    sheet.startRecording();
    desktop.input().holdModifiers(kCommand);
    clickButton4();
    desktop.input().holdModifiers(CVNModifierFlags());
    EXPECT_EQ(recorder().phase(), Phase::recordingAction(TriggerKind::mouseButton(MouseButtonType::button4, kCommand)));
}

TEST_F(WatchMeFlow, InStepThreeChordsAndButtonsActAsUsual) {
    start({ruleFor("Snap", TriggerKind::keyboardShortcut(chord(kKeyJ, kCommand | kOption, "J")),
                   ActionKind::snapWindow(SnapLayout::leftHalf))});
    ::cvn::WatchMeFlow& sheet = open();
    press(kKeyK, kOption | kCommand);
    sheet.chooseQuickAction(1);
    ASSERT_EQ(sheet.step(), Step::review);
    const Phase ready = recorder().phase();
    press(kKeyJ, kCommand | kOption);
    EXPECT_TRUE(snappedLeft());
    clickButton4();
    EXPECT_EQ(recorder().phase(), ready);
}

TEST_F(WatchMeFlow, KeysOfTheSheetsOwnWindowRecordWhereNoTapSeesThem) {
    start();
    state->shortcutCaptures().setNativeKeyTranslator([](const NativeKeyPress& press) -> std::optional<NativeChord> {
        CVNModifierFlags modifiers;
        if (press.control) modifiers.insert(CVNModifierFlags::command);
        if (press.alt) modifiers.insert(CVNModifierFlags::option);
        if (press.scanCode == 45) return NativeChord{kKeyK, modifiers};
        if (press.scanCode == 9) return NativeChord{kEscape, modifiers};
        return std::nullopt;  // a modifier key alone
    });
    ::cvn::WatchMeFlow& sheet = open();
    EXPECT_TRUE(sheet.handleNativeKey({37, true, false, false, false}));
    EXPECT_EQ(sheet.step(), Step::trigger);
    EXPECT_TRUE(sheet.handleNativeKey({45, true, true, false, false}));
    EXPECT_EQ(sheet.capturedTriggerText(), "Ctrl+Alt+K");
    EXPECT_TRUE(sheet.handleNativeKey({9, false, false, false, false}));
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(recorder().phase(), Phase::idle());
    EXPECT_FALSE(sheet.handleNativeKey({45, true, true, false, false})) << "not recording: the key is the window's";
}

}  // namespace
}  // namespace cvn
