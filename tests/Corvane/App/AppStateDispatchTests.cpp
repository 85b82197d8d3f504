// From input to rules and commands: deck strings, URLs, typed sequences, gestures, drawings, voice and
// automations, each ending in what the user would see.
#include <cmath>

#include "AppStateTestSupport.hpp"
#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/DrawingRecognizer.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"
#include "CVNKit/Input/MacroRecorder.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::AppStateTest;
using test::HUDShow;

constexpr std::uint16_t kKeyA = 0, kKeyS = 1, kKeyD = 2, kKeyR = 15, kKeyK = 40, kKeyDelete = 51;
constexpr std::int64_t kRightButton = 1;
const Rect kStartFrame{{300, 200}, {600, 400}};

TriggerRule rule(std::string name, TriggerKind trigger, std::vector<ActionKind> actions = {}, bool enabled = true) {
    TriggerRule made;
    made.id = Uuid::random();
    made.name = std::move(name);
    made.isEnabled = enabled;
    made.trigger = std::move(trigger);
    made.context = AppContext::global();
    made.showHUDFeedback = false;
    for (auto& action : actions) made.steps.push_back(ActionStep{Uuid::random(), true, std::move(action)});
    return made;
}

ActionKind snapLeft() {
    return ActionKind::snapWindow(SnapLayout::leftHalf);
}

struct DispatchTest : AppStateTest {
    ProcessId editor = 0;
    AccessibilityElement window;

    void SetUp() override {
        editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
        window = desktop.openWindow(editor, {"Notes", kStartFrame});
        desktop.bringToFront(editor);
        executor.runUntilIdle();
    }
    void withRules(std::vector<TriggerRule> rules) {
        if (!store) makeStore();
        edit([&](CVNConfiguration& c) { c.rules = std::move(rules); });
    }
    void start() {
        if (!state) makeState();
        state->startServices();
        executor.runUntilIdle();
    }
    void settle() {
        desktop.input().settle();
        executor.runUntilIdle();
    }
    bool snappedLeft() const {
        std::optional<Rect> frame = desktop.windowFrame(window);
        return frame && *frame != kStartFrame && frame->origin.x < 20 && frame->size.width <= 720;
    }
    std::int64_t uses(AnalyticsEventCategory category) const {
        const auto& counts = state->usageAnalyticsStore().snapshot().categoryCounts;
        auto found = counts.find(std::string(rawValue(category)));
        return found == counts.end() ? 0 : found->second;
    }
    void press(const KeyboardShortcutSpec& chord) {
        desktop.input().holdModifiers(chord.modifiers);
        desktop.input().typeKey(chord.keyCode);
        desktop.input().holdModifiers(CVNModifierFlags());
    }
    void drawCircle(Point centre, double radius) {
        desktop.input().moveMouse({centre.x + radius, centre.y});
        desktop.input().buttonDown(kRightButton);
        for (int i = 1; i <= 48; ++i) {
            double angle = 2 * M_PI * i / 48;
            desktop.input().moveMouse({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
        }
        desktop.input().buttonUp(kRightButton);
    }
    // The trackpad must be there before the services start the touch devices.
    void twoFingerTap(const MultitouchDeviceHandle& trackpad) {
        desktop.multitouch().play(trackpad, sim::RawFrame::of({{4, 1, 0.4f, 0.5f}, {4, 2, 0.5f, 0.5f}}, 10.0));
        desktop.multitouch().play(trackpad, sim::RawFrame::of({}, 10.1));
        desktop.multitouch().flush();
        executor.runUntilIdle();
    }
};

// ---- deck strings and URLs ----

TEST_F(DispatchTest, DeckStringsSplitAtTheFirstColonAfterTheVerbAndOnlyKnownVerbsAct) {
    withRules({rule("Work:Setup", TriggerKind::keySequence(";ws"), {ActionKind::setVariable("ran", "yes")})});
    start();
    for (std::string ignored : {"Snap:left", "rule:", ":left", "snap", "", "volume:up"}) {
        state->handleCompanionDeckCommand(ignored);
        executor.runUntilIdle();
    }
    EXPECT_FALSE(snappedLeft());
    EXPECT_TRUE(panels.hud->shows.empty());

    state->handleCompanionDeckCommand(":snap:left");
    executor.runUntilIdle();
    EXPECT_TRUE(snappedLeft());
    ASSERT_EQ(panels.hud->shows.size(), 1u);
    EXPECT_EQ(panels.hud->shows[0], (HUDShow{"Left Half", "CLI / URL", std::string(sfSymbol(SnapLayout::leftHalf))}));
    EXPECT_EQ(uses(AnalyticsEventCategory::windowSnap), 1);

    state->handleCompanionDeckCommand("rule:Work:Setup");
    executor.runUntilIdle();
    EXPECT_EQ(state->actionExecutor().variables().at("ran"), "yes");
}

TEST_F(DispatchTest, TheDeckTileVerbKeepsTheModeWhileTheTileUrlStoresIt) {
    desktop.openWindow(editor, {"Second", {{50, 60}, {500, 300}}});
    makeStore();
    edit([](CVNConfiguration& c) { c.autoTilingConfig.mode = TilingLayoutMode::masterStack; });
    start();
    state->handleCompanionDeckCommand("tile:grid");
    executor.runUntilIdle();
    EXPECT_EQ(store->configuration().autoTilingConfig.mode, TilingLayoutMode::masterStack);
    ASSERT_EQ(panels.hud->shows.size(), 1u);
    EXPECT_EQ(panels.hud->shows[0].subtitle,
              "2 \xC2\xB7 " + std::string(localizedTitle(TilingLayoutMode::masterStack, AppLanguage::en)));

    state->handleIncomingURL("corvane://tile?mode=grid");
    executor.runUntilIdle();
    EXPECT_EQ(store->configuration().autoTilingConfig.mode, TilingLayoutMode::grid);
    ASSERT_EQ(panels.hud->shows.size(), 2u);
    EXPECT_EQ(panels.hud->shows[1].symbol, "rectangle.split.2x2.fill");
}

TEST_F(DispatchTest, UrlRulesMatchIgnoringCaseEvenWhenDisabled) {
    withRules({rule("Morning", TriggerKind::keySequence(";m"), {snapLeft()}, false)});
    start();
    state->handleIncomingURL("corvane://rule?name=MORNING");
    executor.runUntilIdle();
    EXPECT_TRUE(snappedLeft());
    EXPECT_EQ(uses(AnalyticsEventCategory::shortcut), 1);
}

// Such links still end without a notice or a count; one log line says what each named.
TEST_F(DispatchTest, ALinkNamingNothingLogsOneLineSayingWhatItNamed) {
    withRules({rule("Morning", TriggerKind::keySequence(";m"), {snapLeft()})});
    std::vector<std::string> logged;
    AppStateOptions options;
    options.log = [&](std::string_view component, std::string_view line) {
        logged.push_back(std::string(component) + ": " + std::string(line));
    };
    makeState(std::move(options));
    start();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"corvane://rule?name=Nobody", "url: corvane://rule?name=Nobody: no rule is named \"Nobody\""},
        {"corvane://workspace?name=Desk", "url: corvane://workspace?name=Desk: no workspace is named \"Desk\""},
        {"corvane://snap?layout=middle", "url: corvane://snap?layout=middle: no layout \"middle\""},
        {"corvane://bogus", "url: corvane://bogus: no command \"bogus\""},
    };
    for (const auto& [url, line] : cases) {
        logged.clear();
        state->handleIncomingURL(url);
        executor.runUntilIdle();
        EXPECT_EQ(logged, std::vector<std::string>{line}) << url;
    }
    EXPECT_TRUE(panels.hud->shows.empty());
    EXPECT_EQ(uses(AnalyticsEventCategory::shortcut), 0);
    EXPECT_EQ(uses(AnalyticsEventCategory::windowSnap), 0);

    // A link that does name something logs nothing.
    logged.clear();
    state->handleIncomingURL("corvane://rule?name=morning");
    executor.runUntilIdle();
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(snappedLeft());
}

TEST_F(DispatchTest, TheDimmerTogglesBackAndForthWithItsNotice) {
    start();
    state->toggleFocusDimmerNow(std::nullopt);
    state->toggleFocusDimmerNow(std::nullopt);
    ASSERT_EQ(panels.hud->shows.size(), 2u);
    EXPECT_EQ(panels.hud->shows[0].subtitle, "ON");
    EXPECT_EQ(panels.hud->shows[1].subtitle, "OFF");
    EXPECT_FALSE(store->configuration().focusDimmerConfig.isEnabled);
    EXPECT_EQ(uses(AnalyticsEventCategory::floatingUI), 2);
}

// ---- typed sequences ----

TEST_F(DispatchTest, AThreeCharacterSequenceErasesItselfBeforeItsSteps) {
    withRules({rule("asd", TriggerKind::keySequence("asd"), {ActionKind::typeText("X")})});
    start();
    for (std::uint16_t key : {kKeyA, kKeyS, kKeyD}) desktop.input().typeKey(key);
    settle();
    std::vector<std::uint16_t> keys;
    for (const InputEvent& event : desktop.input().postedEvents())
        if (event.type == InputEventType::keyDown) keys.push_back(event.keyCode);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(std::vector<std::uint16_t>(keys.begin(), keys.begin() + 3), (std::vector<std::uint16_t>(3, kKeyDelete)));
    EXPECT_EQ(uses(AnalyticsEventCategory::shortcut), 1);
}

TEST_F(DispatchTest, ASnippetCountsAsClipboardOrSnippetNeverAsShortcut) {
    makeStore();
    edit([](CVNConfiguration& c) { c.snippets = {SnippetItem{Uuid::random(), "asd", "Test", "expanded", true}}; });
    start();
    for (std::uint16_t key : {kKeyA, kKeyS, kKeyD}) desktop.input().typeKey(key);
    settle();
    EXPECT_EQ(uses(AnalyticsEventCategory::clipboardOrSnippet), 1);
    EXPECT_EQ(uses(AnalyticsEventCategory::shortcut), 0);
}

TEST_F(DispatchTest, APasswordFieldHoldsSnippetsBackAndSwitchingApplicationsClearsTheBuffer) {
    makeStore();
    edit([](CVNConfiguration& c) { c.snippets = {SnippetItem{Uuid::random(), "asd", "Test", "expanded", true}}; });
    start();
    sim::SimulatedFocus password;
    password.role = std::string(AXNames::secureTextFieldRole);
    desktop.focus(editor, password);
    executor.runUntilIdle();
    EXPECT_TRUE(state->isSecureInputFocused());
    for (std::uint16_t key : {kKeyA, kKeyS, kKeyD}) desktop.input().typeKey(key);
    settle();
    EXPECT_EQ(uses(AnalyticsEventCategory::clipboardOrSnippet), 0);

    desktop.focus(editor, sim::SimulatedFocus{});
    executor.runUntilIdle();
    EXPECT_FALSE(state->isSecureInputFocused());
    desktop.input().typeKey(kKeyA);
    desktop.input().typeKey(kKeyS);
    settle();
    ProcessId other = desktop.launch({ApplicationIdentity{"org.example.Other", "Other"}});
    desktop.openWindow(other, {"Other", {{0, 0}, {300, 300}}});
    desktop.bringToFront(other);
    executor.runUntilIdle();
    EXPECT_EQ(state->keySequenceDetector().buffer(), "");
    desktop.input().typeKey(kKeyD);
    settle();
    EXPECT_EQ(uses(AnalyticsEventCategory::clipboardOrSnippet), 0);
}

TEST_F(DispatchTest, NothingTypedIntoTheProgramsOwnTextFieldFiresASequenceOrASnippet) {
    makeStore();
    edit([](CVNConfiguration& c) { c.snippets = {SnippetItem{Uuid::random(), "dd", "Test", "expanded", true}}; });
    withRules({rule("asd", TriggerKind::keySequence("asd"), {ActionKind::setVariable("ran", "yes")})});
    start();
    desktop.input().typeKey(kKeyA);
    settle();
    // Focus on one of the program's own fields empties what was typed before it and holds everything meanwhile.
    state->setOwnTextFieldFocused(true);
    EXPECT_EQ(state->keySequenceDetector().buffer(), "");
    for (std::uint16_t key : {kKeyA, kKeyS, kKeyD, kKeyD}) desktop.input().typeKey(key);
    settle();
    EXPECT_TRUE(state->actionExecutor().variables().empty());
    EXPECT_EQ(uses(AnalyticsEventCategory::clipboardOrSnippet), 0);

    state->setOwnTextFieldFocused(false);
    for (std::uint16_t key : {kKeyA, kKeyS, kKeyD}) desktop.input().typeKey(key);
    settle();
    EXPECT_EQ(state->actionExecutor().variables().count("ran"), 1u);
}

// ---- gestures and drawings ----

TEST_F(DispatchTest, AGestureFiresTheFirstEnabledMatchingRuleOnly) {
    auto tap = TriggerKind::trackpadGesture(TrackpadGestureType::twoFingerTap);
    AppContext elsewhere;
    elsewhere.scope = AppContext::Scope::specificApps;
    elsewhere.bundleIdentifiers = {"org.example.Other"};
    TriggerRule restricted = rule("Elsewhere", tap, {ActionKind::setVariable("which", "elsewhere")});
    restricted.context = elsewhere;
    withRules({rule("Off", tap, {ActionKind::setVariable("which", "off")}, false), restricted,
               rule("First", tap, {ActionKind::setVariable("which", "first")}),
               rule("Second", tap, {ActionKind::setVariable("which", "second")})});
    start();
    state->dispatchRecognizedGesture(RecognizedGesture::trackpad(TrackpadGestureType::twoFingerTap), false);
    executor.runUntilIdle();
    EXPECT_EQ(state->actionExecutor().variables().at("which"), "first");
    EXPECT_EQ(uses(AnalyticsEventCategory::gesture), 1);
    EXPECT_TRUE(panels.hud->shows.empty());
}

TEST_F(DispatchTest, AGestureWithoutARuleShowsItsNoticeOnlyWhenAskedOrSimulated) {
    makeStore();
    edit([](CVNConfiguration& c) { c.preferences.showLiveGestureHUD = false; });
    start();
    state->dispatchRecognizedGesture(RecognizedGesture::trackpad(TrackpadGestureType::twoFingerTap), false);
    EXPECT_TRUE(panels.hud->shows.empty());
    state->dispatchRecognizedGesture(RecognizedGesture::magicMouse(MagicMouseGestureType::twoFingerTap), true);
    ASSERT_EQ(panels.hud->shows.size(), 1u);
    EXPECT_EQ(panels.hud->shows[0].subtitle, "Simulated");
    EXPECT_EQ(panels.hud->shows[0].symbol, "computermouse.fill");
}

TEST_F(DispatchTest, ARightButtonCircleIsRecognisedAndFiresItsDrawingRule) {
    withRules({rule("Draw", TriggerKind::drawingGesture("circle"), {snapLeft()})});
    start();
    drawCircle({700, 450}, 120);
    settle();
    EXPECT_EQ(state->lastRecognizedGestureLabel(), "Draw: Circle");
    EXPECT_TRUE(snappedLeft());
    EXPECT_EQ(uses(AnalyticsEventCategory::gesture), 1);
    EXPECT_TRUE(panels.drawing->points().empty());
}

TEST_F(DispatchTest, WithoutDrawingRulesAStrokeNeverReachesTheMainExecutor) {
    start();
    std::vector<AppStateField> heard;
    ScopedObserver observer = state->observe([&](AppStateField field) { heard.push_back(field); });
    drawCircle({700, 450}, 120);
    settle();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), AppStateField::isDrawingStrokeActive), 0);
    EXPECT_EQ(state->lastRecognizedGestureLabel(), std::nullopt);
}

// ---- what lets input through: the engine switch, the recorder, the drawing minimum, the added rules ----

// A stroke between a circle and a zig-zag: `share` of the way to the zig-zag, its points 3 or more apart as the trail
// keeps them.
std::vector<Point> circleTowardsZigZag(double share) {
    std::vector<Point> circle, zigZag = {{20, 20}, {180, 20}, {20, 100}, {180, 100}, {20, 180}, {180, 180}};
    for (int i = 0; i <= 24; ++i)
        circle.push_back({100 + 80 * std::cos(i / 24.0 * 2 * M_PI), 100 + 80 * std::sin(i / 24.0 * 2 * M_PI)});
    const auto from = DrawingMath::resample(circle, 64), to = DrawingMath::resample(zigZag, 64);
    std::vector<Point> stroke;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const Point p{600 + 1.5 * ((1 - share) * from[i].x + share * to[i].x),
                      300 + 1.5 * ((1 - share) * from[i].y + share * to[i].y)};
        if (stroke.empty() || std::hypot(p.x - stroke.back().x, p.y - stroke.back().y) >= 3) stroke.push_back(p);
    }
    return stroke;
}

TEST_F(DispatchTest, ADrawingRunsItsRuleFromAScoreOf072AndNotBelow) {
    withRules({rule("Draw", TriggerKind::drawingGesture("Circle"), {snapLeft()})});
    start();
    auto draw = [&](const std::vector<Point>& stroke) {
        desktop.input().moveMouse(stroke.front());
        desktop.input().buttonDown(kRightButton);
        for (std::size_t i = 1; i < stroke.size(); ++i) desktop.input().moveMouse(stroke[i]);
        desktop.input().buttonUp(kRightButton);
        settle();
    };
    const DrawingRecognizer recognizer;
    const std::vector<Point> below = circleTowardsZigZag(0.322), above = circleTowardsZigZag(0.314);
    auto nearest = recognizer.recognize(below, 0);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->templateName, "Circle");
    EXPECT_GT(nearest->score, 0.70);
    EXPECT_LT(nearest->score, 0.72);
    nearest = recognizer.recognize(above, 0);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->templateName, "Circle");
    EXPECT_GE(nearest->score, 0.72);
    EXPECT_LT(nearest->score, 0.74);

    draw(below);
    EXPECT_EQ(state->lastRecognizedGestureLabel(), std::nullopt);
    EXPECT_FALSE(snappedLeft());
    draw(above);
    EXPECT_EQ(state->lastRecognizedGestureLabel(), "Draw: Circle");
    EXPECT_TRUE(snappedLeft());
}

TEST_F(DispatchTest, TheWatchMeRecorderTakesButtonsChordsAndGesturesOnlyInTheirPhase) {
    using Phase = MacroRecorder::Phase;
    const KeyboardShortcutSpec chord{kKeyK, CVNModifierFlags::option | CVNModifierFlags::command, "K",
                                     KeyPressMode::singlePress};
    const TriggerKind tap = TriggerKind::trackpadGesture(TrackpadGestureType::twoFingerTap);
    withRules({rule("Tap", tap, {snapLeft()})});
    auto trackpad = desktop.multitouch().addDevice(sim::SimulatedTouchDevice::builtInTrackpad());
    start();
    MacroRecorder& recorder = state->macroRecorder();
    auto clickButton4 = [&] {
        desktop.input().buttonDown(3);
        desktop.input().buttonUp(3);
        settle();
    };

    // A side button while the recorder waits for a trigger becomes the trigger.
    recorder.startRecording();
    state->eventTapManager().setShortcutRecording(true);
    clickButton4();
    const TriggerKind button = TriggerKind::mouseButton(MouseButtonType::button4, CVNModifierFlags());
    ASSERT_EQ(recorder.phase(), Phase::recordingAction(button));
    // While it waits for the action a button is never one; a chord is, and ends the shortcut recording.
    clickButton4();
    EXPECT_EQ(recorder.phase(), Phase::recordingAction(button));
    auto takesTheKeyboard = [&] {
        auto interest = state->eventTapManager().currentInterest();
        return std::find(interest.begin(), interest.end(), InterestItem::wholeKeyboard()) != interest.end();
    };
    EXPECT_TRUE(takesTheKeyboard());
    press(chord);
    settle();
    EXPECT_EQ(recorder.phase(), Phase::ready(button, ActionKind::sendShortcut(chord)));
    EXPECT_FALSE(takesTheKeyboard());
    clickButton4();
    EXPECT_EQ(recorder.phase(), Phase::ready(button, ActionKind::sendShortcut(chord)));

    // A gesture while it waits for a trigger is taken, and runs no rule.
    recorder.startRecording();
    twoFingerTap(trackpad);
    EXPECT_EQ(recorder.phase(), Phase::recordingAction(tap));
    EXPECT_EQ(state->lastRecognizedGestureLabel(), std::nullopt);
    EXPECT_FALSE(snappedLeft());
    EXPECT_EQ(uses(AnalyticsEventCategory::gesture), 0);
}

TEST_F(DispatchTest, WithTheEngineOffTouchesShowButNoGestureRuns) {
    withRules({rule("Tap", TriggerKind::trackpadGesture(TrackpadGestureType::twoFingerTap), {snapLeft()})});
    edit([](CVNConfiguration& c) {
        c.preferences.isEngineEnabled = false;
        c.preferences.showLiveGestureHUD = true;
    });
    auto trackpad = desktop.multitouch().addDevice(sim::SimulatedTouchDevice::builtInTrackpad());
    start();
    desktop.multitouch().play(trackpad, sim::RawFrame::of({{4, 1, 0.4f, 0.5f}, {4, 2, 0.5f, 0.5f}}, 10.0));
    desktop.multitouch().flush();
    executor.runUntilIdle();
    EXPECT_EQ(state->liveTouchContacts().size(), 2u);
    desktop.multitouch().play(trackpad, sim::RawFrame::of({}, 10.1));
    desktop.multitouch().flush();
    executor.runUntilIdle();
    EXPECT_TRUE(state->liveTouchContacts().empty());
    EXPECT_EQ(state->lastRecognizedGestureLabel(), std::nullopt);
    EXPECT_FALSE(snappedLeft());
    EXPECT_TRUE(panels.hud->shows.empty());

    // The switch holds back touches only: the visualiser's simulate buttons still run the rule.
    state->dispatchRecognizedGesture(RecognizedGesture::trackpad(TrackpadGestureType::twoFingerTap), true);
    executor.runUntilIdle();
    EXPECT_TRUE(snappedLeft());
}

TEST_F(DispatchTest, AnEdgeScrollStepsUpOrDownAndShowsItsNoticeOnceTheChangeIsMade) {
    start();
    std::vector<std::size_t> performedAtNotice;
    panels.hud->onShow = [&](const HUDShow&) {
        performedAtNotice.push_back(desktop.systemControls().performed().size());
    };
    struct Case {
        double x;
        std::int64_t lines;
        SystemControl control;
        HUDShow notice;
    };
    const std::string plus = "\xEF\xBC\x8B", minus = "\xEF\xBC\x8D";  // full-width plus and hyphen-minus
    const Case cases[] = {
        {1, 1, SystemControl::brightnessUp, {"Brightness", plus, std::string("sun.max.fill")}},
        {1, -1, SystemControl::brightnessDown, {"Brightness", minus, std::string("sun.min.fill")}},
        {1439, 1, SystemControl::volumeUp, {"Volume", plus, std::string("speaker.wave.3.fill")}},
        {1439, -1, SystemControl::volumeDown, {"Volume", minus, std::string("speaker.wave.1.fill")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice.symbol.value_or(""));
        (void)desktop.systemControls().takePerformed();
        panels.hud->shows.clear();
        performedAtNotice.clear();
        desktop.input().moveMouse({c.x, 400});
        desktop.input().scrollWheel(c.lines);
        settle();
        EXPECT_EQ(desktop.systemControls().performed(), std::vector<SystemControl>{c.control});
        ASSERT_EQ(panels.hud->shows.size(), 1u);
        EXPECT_EQ(panels.hud->shows[0], c.notice);
        EXPECT_EQ(performedAtNotice, std::vector<std::size_t>{1});
    }
    EXPECT_EQ(uses(AnalyticsEventCategory::edgeSlider), 4);
}

TEST_F(DispatchTest, TheRadialMenuAndVoiceShortcutsReachTheTap) {
    makeStore();
    edit([](CVNConfiguration& c) {
        c.floatingMenuConfig.radialMenuEnabled = true;
        c.voiceConfig.isEnabled = true;
    });
    start();
    ASSERT_TRUE(state->eventTapManager().isRunning());
    press(store->configuration().floatingMenuConfig.radialMenuShortcut);
    settle();
    EXPECT_TRUE(panels.radial->isPanelVisible());

    EXPECT_FALSE(state->voiceCommandController().isListening());
    press(store->configuration().voiceConfig.pushToTalkShortcut);
    settle();
    EXPECT_TRUE(state->voiceCommandController().isListening());
}

// ---- chords as the user reads them, through the real tap and the callers that show them ----

struct ChordDisplay : DispatchTest {
    // ⌥⌘K as stored: Ctrl+Alt+K on this desktop.
    const KeyboardShortcutSpec chord{kKeyK, CVNModifierFlags::option | CVNModifierFlags::command, "K",
                                     KeyPressMode::singlePress};
};

TEST_F(ChordDisplay, AFiredChordRuleShowsTheChordWithLinuxNamesInItsNotice) {
    TriggerRule fired = rule("Halve", TriggerKind::keyboardShortcut(chord), {snapLeft()});
    fired.showHUDFeedback = true;
    withRules({fired});
    start();
    press(chord);
    settle();
    executor.advance(KeyboardEngine::kSinglePressDelay);
    settle();
    ASSERT_TRUE(snappedLeft());
    auto notice = std::find_if(panels.hud->shows.begin(), panels.hud->shows.end(),
                               [](const HUDShow& show) { return show.title == "Halve"; });
    ASSERT_NE(notice, panels.hud->shows.end());
    EXPECT_EQ(notice->subtitle, "Ctrl+Alt+K");
}

TEST_F(ChordDisplay, AWatchMeRecordingNamesItsRuleWithTheChordsLinuxNames) {
    start();
    state->macroRecorder().startRecording();
    state->eventTapManager().setShortcutRecording(true);
    press(chord);
    settle();
    state->eventTapManager().setShortcutRecording(false);
    ASSERT_TRUE(state->macroRecorder().isListeningForActionShortcut());
    state->macroRecorder().captureAction(snapLeft());
    std::optional<TriggerRule> made = state->macroRecorder().buildRule();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Ctrl+Alt+K \u2192 Snap: Left Half");
    // What is stored is the chord as recorded: the stored modifiers and the key's own label.
    EXPECT_EQ(made->trigger, TriggerKind::keyboardShortcut(chord));
}

TEST_F(ChordDisplay, TwoRulesOnOneChordWarnWithTheChordsLinuxNames) {
    withRules({rule("One", TriggerKind::keyboardShortcut(chord)), rule("Two", TriggerKind::keyboardShortcut(chord))});
    start();
    std::vector<std::string> titles;
    for (const ConflictWarning& warning : state->conflictWarnings()) titles.push_back(warning.title);
    EXPECT_EQ(titles, std::vector<std::string>{"Duplicate Trigger: Ctrl+Alt+K"});
}

TEST_F(ChordDisplay, ConflictWarningsSpeakTheChosenLanguageAndFollowAChange) {
    withRules({rule("One", TriggerKind::keyboardShortcut(chord)), rule("Two", TriggerKind::keyboardShortcut(chord))});
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    start();
    auto title = [&] { return state->conflictWarnings().empty() ? std::string() : state->conflictWarnings()[0].title; };
    EXPECT_EQ(title(), "Yinelenen Tetikleyici: Ctrl+Alt+K");
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::en; });
    executor.runUntilIdle();
    EXPECT_EQ(title(), "Duplicate Trigger: Ctrl+Alt+K");
}

// ---- end to end: one trigger of each kind moves the window ----

struct EndToEnd : DispatchTest {
    void expectSnapped(const char* kind) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(snappedLeft());
    }
};

TEST_F(EndToEnd, AChordThroughTheRealTap) {
    KeyboardShortcutSpec chord{kKeyR, CVNModifierFlags::control | CVNModifierFlags::option, "R",
                               KeyPressMode::singlePress};
    withRules({rule("Chord", TriggerKind::keyboardShortcut(chord), {snapLeft()})});
    start();
    press(chord);
    settle();
    executor.advance(KeyboardEngine::kSinglePressDelay);
    settle();
    expectSnapped("chord");
}

TEST_F(EndToEnd, ADoublePress) {
    KeyboardShortcutSpec chord{kKeyR, CVNModifierFlags::control, "R", KeyPressMode::doubleTap};
    withRules({rule("Double", TriggerKind::keyboardShortcut(chord), {snapLeft()})});
    start();
    press(chord);
    settle();
    executor.advance(100ms);
    press(chord);
    settle();
    expectSnapped("double press");
}

TEST_F(EndToEnd, ALongPress) {
    KeyboardShortcutSpec chord{kKeyR, CVNModifierFlags::control, "R", KeyPressMode::longPress};
    withRules({rule("Long", TriggerKind::keyboardShortcut(chord), {snapLeft()})});
    start();
    desktop.input().holdModifiers(chord.modifiers);
    desktop.input().keyDown(kKeyR);
    settle();
    executor.advance(KeyboardEngine::kLongPressDuration + 10ms);
    desktop.input().keyUp(kKeyR);
    desktop.input().holdModifiers(CVNModifierFlags());
    settle();
    expectSnapped("long press");
}

TEST_F(EndToEnd, ATypedSequence) {
    withRules({rule("Seq", TriggerKind::keySequence("asd"), {snapLeft()})});
    start();
    for (std::uint16_t key : {kKeyA, kKeyS, kKeyD}) desktop.input().typeKey(key);
    settle();
    expectSnapped("sequence");
}

TEST_F(EndToEnd, ATrackpadGesture) {
    withRules({rule("Tap", TriggerKind::trackpadGesture(TrackpadGestureType::twoFingerTap), {snapLeft()})});
    auto trackpad = desktop.multitouch().addDevice(sim::SimulatedTouchDevice::builtInTrackpad());
    start();
    twoFingerTap(trackpad);
    EXPECT_EQ(state->lastRecognizedGestureLabel(),
              std::string(localizedName(TrackpadGestureType::twoFingerTap, AppLanguage::en)));
    expectSnapped("gesture");
}

TEST_F(EndToEnd, ADrawing) {
    withRules({rule("Draw", TriggerKind::drawingGesture("Circle"), {snapLeft()})});
    start();
    drawCircle({700, 450}, 150);
    settle();
    expectSnapped("drawing");
}

TEST_F(EndToEnd, AUrlADeckTileAndVoiceText) {
    withRules({rule("Go", TriggerKind::keySequence(";go"), {snapLeft()})});
    start();
    state->handleIncomingURL("corvane://rule?name=Go");
    executor.runUntilIdle();
    expectSnapped("url");

    desktop.moveWindow(window, kStartFrame);
    state->handleCompanionDeckCommand("rule:Go");
    executor.runUntilIdle();
    expectSnapped("deck");

    desktop.moveWindow(window, kStartFrame);
    state->runVoiceTextCommand("left half please");
    executor.runUntilIdle();
    expectSnapped("voice text");
    EXPECT_EQ(panels.hud->shows.back().title, "\xF0\x9F\x8E\x99 Sol Yar\xC4\xB1");
}

TEST_F(EndToEnd, AnAutomation) {
    withRules({rule("Launch", TriggerKind::automationEvent(AutomationEventType::appLaunched), {snapLeft()})});
    start();
    desktop.launch({ApplicationIdentity{"org.example.Later", "Later"}});
    executor.runUntilIdle();
    expectSnapped("automation");
    EXPECT_EQ(uses(AnalyticsEventCategory::shortcut), 1);
}

}  // namespace
}  // namespace cvn
