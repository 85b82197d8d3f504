#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/KeyCodeDisplay.hpp"
#include "InputTestSupport.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using sim::SimulatedInput;
using sim::SimulatedTapMode;
using test::buttonRule;
using test::keyRule;
using test::kKeyA;
using test::kKeyCapsLock;
using test::kKeyEscape;
using test::kKeyR;

constexpr std::uint16_t kKeyDelete = 51;
constexpr std::uint16_t kKeyReturn = 36;

// What the callbacks saw, in order, from whatever thread they ran on.
class Log {
public:
    void add(std::string entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(entries_, {});
    }
    std::vector<KeyboardShortcutSpec> specs;
    std::vector<std::pair<MouseButtonType, CVNModifierFlags>> buttons;

private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

CGEventTapManager::Callbacks loggingCallbacks(Log& log) {
    CGEventTapManager::Callbacks cb([&log](const TriggerRule& rule) { log.add("rule " + rule.name); });
    cb.onMouseMoved = [&log](Point, std::uint64_t) { log.add("moved"); };
    cb.onMouseDown = [&log](Point, std::uint64_t) { log.add("down"); };
    cb.onMouseDragged = [&log](InputEventType, Point, std::uint64_t) {
        log.add("dragged");
        return false;
    };
    cb.onMouseUp = [&log](InputEventType type, Point, std::uint64_t) {
        log.add("up " + std::to_string(static_cast<int>(type)));
        return false;
    };
    cb.onRightMouseDrag = [&log](InputEventType type, Point) {
        log.add("right " + std::to_string(static_cast<int>(type)));
        return false;
    };
    cb.onTypedCharacter = [&log](const std::string& text) { log.add("typed " + text); };
    cb.onClearKeySequenceBuffer = [&log] { log.add("clear"); };
    cb.onShortcutRecorded = [&log](const KeyboardShortcutSpec& spec) {
        log.specs.push_back(spec);
        log.add("recorded " + spec.keyLabel);
    };
    cb.onMouseButtonRecorded = [&log](MouseButtonType button, CVNModifierFlags modifiers) {
        log.buttons.emplace_back(button, modifiers);
        log.add("button recorded");
    };
    cb.onEdgeSliderStep = [&log](EdgeSide side, bool increase) {
        log.add(std::string("edge ") + (side == EdgeSide::left ? "left " : "right ") + (increase ? "up" : "down"));
    };
    cb.onTapStatusChanged = [&log](bool running) { log.add(running ? "status true" : "status false"); };
    return cb;
}

class TapManagerTest : public ::testing::TestWithParam<SimulatedTapMode> {
protected:
    TapManagerTest() : input(GetParam()), executor(clock), ticks(clock) {
        manager = CGEventTapManager::create({input, executor, clock, &ticks}, loggingCallbacks(log));
        manager->updateScrollConfig(ScrollConfig{false, false, 36, 140, 1.0, 1.0});
    }
    ~TapManagerTest() override { manager.reset(); }

    void startTap() {
        ASSERT_TRUE(manager->start());
        log.take();
    }
    bool reachedSystem(InputEventType type, std::uint16_t keyCode = 0) {
        auto events = input.systemEvents();
        return std::any_of(events.begin(), events.end(), [&](const InputEvent& e) {
            return e.type == type && (!isKeyboardEventType(type) || e.keyCode == keyCode);
        });
    }
    bool buttonReachedSystem(std::int64_t button) {
        auto events = input.systemEvents();
        return std::any_of(events.begin(), events.end(), [&](const InputEvent& e) {
            return e.type == InputEventType::otherMouseDown && e.buttonNumber == button;
        });
    }
    bool isX11() const { return GetParam() == SimulatedTapMode::x11; }

    SimulatedInput input;
    VirtualClock clock;
    ManualExecutor executor;
    ManualExecutor ticks;
    Log log;
    std::shared_ptr<CGEventTapManager> manager;
};

INSTANTIATE_TEST_SUITE_P(Modes, TapManagerTest, ::testing::Values(SimulatedTapMode::full, SimulatedTapMode::x11),
                         [](const auto& info) { return info.param == SimulatedTapMode::full ? "full" : "x11"; });

// --- Key labels -----------------------------------------------------------------------------------------------

TEST(KeyCodeDisplayTest, LabelsTheSixtyEightKeysAndNamesTheRestByNumber) {
    struct Case {
        std::uint16_t code;
        std::string label;
    };
    const std::vector<Case> cases{
        {0, "A"},    {15, "R"},    {22, "6"},     {23, "5"},      {24, "="},     {27, "-"},      {30, "]"},
        {33, "["},   {36, "⏎"},    {39, "'"},     {42, "\\"},     {48, "⇥"},     {49, "Space"},  {50, "`"},
        {51, "⌫"},   {53, "⎋"},    {99, "F3"},    {103, "F11"},   {122, "F1"},   {123, "←"},     {126, "↑"},
        {10, "Key(10)"}, {52, "Key(52)"}, {54, "Key(54)"}, {102, "Key(102)"}, {127, "Key(127)"},
        {65535, "Key(65535)"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyCodeDisplay::label(c.code), c.label) << c.code;
    int labelled = 0;
    for (int code = 0; code <= 300; ++code) {
        if (KeyCodeDisplay::label(static_cast<std::uint16_t>(code)).rfind("Key(", 0) != 0) ++labelled;
    }
    EXPECT_EQ(labelled, 68);
}

// --- Typed characters -----------------------------------------------------------------------------------------

TEST(ExtractPrintableCharacterTest, KeepsPrintableTextOnly) {
    struct Case {
        std::string text;
        CVNModifierFlags modifiers;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {"a", {}, "a"},
        {"A", CVNModifierFlags::shift, "A"},
        {"å", CVNModifierFlags::option, "å"},
        {"a", CVNModifierFlags::command, std::nullopt},
        {"a", CVNModifierFlags::control, std::nullopt},
        {"a", CVNModifierFlags::hyper, std::nullopt},
        {"", {}, std::nullopt},
        {"\r", {}, std::nullopt},
        {"\x7f", {}, std::nullopt},
        {"ab\x1b", {}, std::nullopt},
        {"123456789", {}, "12345678"},
    };
    for (const auto& c : cases) {
        InputEvent event = test::keyEvent(InputEventType::keyDown, kKeyA);
        event.text = c.text;
        EXPECT_EQ(CGEventTapManager::extractPrintableCharacter(event, c.modifiers), c.expected) << c.text;
    }
}

// --- Start and stop -------------------------------------------------------------------------------------------

TEST_P(TapManagerTest, StartTwiceMakesOneTapAndReportsOnce) {
    EXPECT_TRUE(manager->start());
    EXPECT_TRUE(manager->start());
    EXPECT_TRUE(input.hasTap());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"status true"}));
    EXPECT_TRUE(manager->status().isRunning);
}

TEST_P(TapManagerTest, OverlappingStartsMakeOneTap) {
    std::vector<std::thread> threads;
    std::atomic<int> started{0};
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] { started += manager->start() ? 1 : 0; });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(started.load(), 4);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"status true"}));
}

TEST_P(TapManagerTest, RefusedTapReportsFalseOncePerStartAndTriesAgain) {
    input.setTapPermitted(false);
    EXPECT_FALSE(manager->start());
    EXPECT_FALSE(manager->start());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"status false", "status false"}));
    auto status = manager->status();
    EXPECT_FALSE(status.isRunning);
    ASSERT_TRUE(status.lastError.has_value());
    EXPECT_EQ(status.lastError->domain, kInputTapErrorDomain);

    input.setTapPermitted(true);
    EXPECT_TRUE(manager->start());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"status true"}));
    EXPECT_FALSE(manager->status().lastError.has_value());
}

TEST_P(TapManagerTest, StopRemovesTheTapAndALaterStartMakesANewOne) {
    startTap();
    manager->stop();
    EXPECT_FALSE(input.hasTap());
    EXPECT_FALSE(manager->isRunning());
    input.typeKey(kKeyA);
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(manager->start());
    EXPECT_TRUE(input.hasTap());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"status true"}));
    input.typeKey(kKeyA);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"typed a"}));
}

TEST_P(TapManagerTest, DisabledTapIsEnabledAgainSilently) {
    startTap();
    for (auto notification : {InputEventType::tapDisabledByTimeout, InputEventType::tapDisabledByUserInput}) {
        input.disableTap(notification);
        input.settle();
        EXPECT_TRUE(input.isTapEnabled());
    }
    EXPECT_TRUE(log.take().empty());
    input.typeKey(kKeyA);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"typed a"}));
}

TEST_P(TapManagerTest, DestroyingTheManagerRemovesTheTap) {
    startTap();
    manager.reset();
    EXPECT_FALSE(input.hasTap());
    input.typeKey(kKeyA);  // nothing left to call
}

TEST_P(TapManagerTest, LastReferenceDroppedOnTheTapThreadEndsCleanly) {
    startTap();
    auto holder = std::make_shared<std::shared_ptr<CGEventTapManager>>(manager);
    std::weak_ptr<CGEventTapManager> watch = manager;
    manager->updateCallbacks([holder](CGEventTapManager::Callbacks& cb) {
        cb.onMouseMoved = [holder](Point, std::uint64_t) { holder->reset(); };
    });
    manager.reset();
    input.moveMouse({10, 10});
    input.settle();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(input.hasTap());
}

// --- Recording ------------------------------------------------------------------------------------------------

TEST_P(TapManagerTest, RecordsEscapeAsASinglePressAndSwallowsIt) {
    startTap();
    manager->setShortcutRecording(true);
    input.typeKey(kKeyEscape);
    ASSERT_EQ(log.specs.size(), 1u);
    EXPECT_EQ(log.specs[0], (KeyboardShortcutSpec{53, {}, "⎋", KeyPressMode::singlePress}));
    EXPECT_FALSE(reachedSystem(InputEventType::keyDown, kKeyEscape));
    // The key up goes through normal routing.
    EXPECT_TRUE(reachedSystem(InputEventType::keyUp, kKeyEscape));
}

TEST_P(TapManagerTest, RecordsModifiersAndUnlabelledKeys) {
    startTap();
    manager->setShortcutRecording(true);
    input.holdModifiers(CVNModifierFlags::command | CVNModifierFlags::shift);
    input.typeKey(10);
    input.autoRepeat(10);
    ASSERT_EQ(log.specs.size(), 2u);
    EXPECT_EQ(log.specs[0].keyLabel, "Key(10)");
    EXPECT_EQ(log.specs[0].modifiers, CVNModifierFlags::command | CVNModifierFlags::shift);
    EXPECT_EQ(log.specs[1].keyCode, 10);
}

TEST_P(TapManagerTest, RecordsKnownButtonsAndPassesOthers) {
    startTap();
    manager->setShortcutRecording(true);
    input.clickButton(3);
    input.clickButton(7);
    ASSERT_EQ(log.buttons.size(), 1u);
    EXPECT_EQ(log.buttons[0].first, MouseButtonType::button4);
    EXPECT_FALSE(buttonReachedSystem(3));
    EXPECT_TRUE(buttonReachedSystem(7));
    // Button 7 went on to normal routing: it emptied the typed-sequence buffer.
    auto entries = log.take();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "clear"), 1);
}

TEST_P(TapManagerTest, RecordingWorksWithTheEngineOff) {
    startTap();
    manager->updateEngineEnabled(false);
    input.typeKey(kKeyA);
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(reachedSystem(InputEventType::keyDown, kKeyA));

    manager->setShortcutRecording(true);
    input.typeKey(kKeyR);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"recorded R"}));
    EXPECT_FALSE(reachedSystem(InputEventType::keyDown, kKeyR));
}

TEST_P(TapManagerTest, RecordingFiresNoRuleAndAsksForTheWholeKeyboard) {
    manager->updateRules({keyRule("reload", KeyPressMode::singlePress)});
    startTap();
    manager->setShortcutRecording(true);
    auto interest = manager->currentInterest();
    EXPECT_NE(std::find(interest.begin(), interest.end(), InterestItem::wholeKeyboard()), interest.end());
    for (std::int64_t b = 2; b <= 6; ++b) {
        EXPECT_NE(std::find(interest.begin(), interest.end(), InterestItem::anyMouseButton(b)), interest.end());
    }
    input.holdModifiers(CVNModifierFlags::command);
    input.typeKey(kKeyR);
    executor.advance(1s);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"recorded R"}));

    manager->setShortcutRecording(false);
    interest = manager->currentInterest();
    EXPECT_EQ(std::find(interest.begin(), interest.end(), InterestItem::wholeKeyboard()), interest.end());
    input.typeKey(kKeyR);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rule reload"}));
}

// --- Interest and status --------------------------------------------------------------------------------------

TEST_P(TapManagerTest, InterestFollowsRulesAndSections) {
    startTap();
    manager->updateRules({keyRule("reload", KeyPressMode::singlePress),
                          buttonRule("back", MouseButtonType::button4, CVNModifierFlags::option)});
    manager->updateHyperKeyConfig(HyperKeyConfig{true, kKeyCapsLock, true});
    const std::vector<InterestItem> expected{
        InterestItem::chord(kKeyR, CVNModifierFlags::command),
        InterestItem::mouseButton(3, CVNModifierFlags::option),
        InterestItem::key(kKeyCapsLock),
        InterestItem::scrollWheel(),  // the edge sliders are on by default
    };
    EXPECT_EQ(manager->currentInterest(), expected);
    std::vector<InterestItem> declared;
    for (const auto& answer : input.interest()) declared.push_back(answer.item);
    EXPECT_EQ(declared, expected);
}

TEST_P(TapManagerTest, AChordHeldByAnotherProgramShowsInTheStatus) {
    const auto chord = InterestItem::chord(kKeyR, CVNModifierFlags::command);
    input.holdForOtherProgram(chord);
    startTap();
    manager->updateRules({keyRule("reload", KeyPressMode::singlePress)});
    auto status = manager->status();
    if (isX11()) {
        EXPECT_EQ(status.refused, (std::vector<InterestItem>{chord}));
    } else {
        EXPECT_TRUE(status.refused.empty());
    }
    // The rule still fires; the chord also reaches the other program where it could not be taken.
    input.holdModifiers(CVNModifierFlags::command);
    input.typeKey(kKeyR);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rule reload"}));
    EXPECT_EQ(reachedSystem(InputEventType::keyDown, kKeyR), isX11());
    manager->updateRules({});
    EXPECT_TRUE(manager->status().refused.empty());
}

// --- Routing: mouse -------------------------------------------------------------------------------------------

TEST_P(TapManagerTest, MouseEventsReachTheirCallbacksInOrder) {
    startTap();
    input.moveMouse({5, 5});
    input.buttonDown(MouseButtonNumber::left);
    input.moveMouse({6, 6});
    input.buttonUp(MouseButtonNumber::left);
    input.buttonDown(MouseButtonNumber::right);
    input.moveMouse({7, 7});
    input.buttonUp(MouseButtonNumber::right);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"moved", "clear", "down", "dragged", "up 2", "right 3", "right 7",
                                                    "right 4"}));
}

TEST_P(TapManagerTest, BoolCallbacksThatAnswerTrueSwallow) {
    manager->updateCallbacks([](CGEventTapManager::Callbacks& cb) {
        cb.onMouseUp = [](InputEventType, Point, std::uint64_t) { return true; };
        cb.onRightMouseDrag = [](InputEventType, Point) { return true; };
        cb.onMouseDragged = nullptr;  // absent: the drag passes
    });
    startTap();
    input.buttonDown(MouseButtonNumber::left);
    input.moveMouse({3, 3});
    input.buttonUp(MouseButtonNumber::left);
    input.clickButton(MouseButtonNumber::right);
    EXPECT_TRUE(reachedSystem(InputEventType::leftMouseDown));
    EXPECT_TRUE(reachedSystem(InputEventType::leftMouseDragged));
    // Nothing grabbed the left or right button: X11 cannot hold them back.
    EXPECT_EQ(reachedSystem(InputEventType::leftMouseUp), isX11());
    EXPECT_EQ(reachedSystem(InputEventType::rightMouseDown), isX11());
}

TEST_P(TapManagerTest, OtherMouseButtonsClearTheBufferThenMatchRules) {
    manager->updateRules({buttonRule("back", MouseButtonType::button4)});
    startTap();
    input.clickButton(3);
    input.clickButton(4);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"clear", "rule back", "clear"}));
    EXPECT_FALSE(buttonReachedSystem(3));
    EXPECT_TRUE(buttonReachedSystem(4));
    // The up of the swallowed down still passes.
    auto events = input.systemEvents();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const InputEvent& e) {
        return e.type == InputEventType::otherMouseUp && e.buttonNumber == 3;
    }));
}

TEST_P(TapManagerTest, EngineOffPassesEverythingUntouched) {
    manager->updateRules({buttonRule("back", MouseButtonType::button4)});
    startTap();
    manager->updateEngineEnabled(false);
    input.clickButton(3);
    input.typeKey(kKeyA);
    input.moveMouse({1, 1});
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(buttonReachedSystem(3));
}

// --- Routing: keys --------------------------------------------------------------------------------------------

TEST_P(TapManagerTest, TypedCharactersDeleteAndBufferClearingKeys) {
    startTap();
    input.typeKey(kKeyA);
    input.typeKey(kKeyDelete);
    for (std::uint16_t key : {kKeyReturn, std::uint16_t{48}, kKeyEscape, std::uint16_t{123}, std::uint16_t{126}}) {
        input.typeKey(key);
    }
    input.typeKey(96);  // F5 types nothing and clears nothing
    EXPECT_EQ(log.take(), (std::vector<std::string>{"typed a", "typed \b", "clear", "clear", "clear", "clear",
                                                    "clear"}));
}

TEST_P(TapManagerTest, AutoRepeatTypesNothingButStillReachesTheEngine) {
    manager->updateRules({keyRule("reload", KeyPressMode::singlePress, kKeyR, CVNModifierFlags{})});
    startTap();
    input.keyDown(kKeyR);
    input.autoRepeat(kKeyR);
    input.keyUp(kKeyR);
    input.autoRepeat(kKeyA);
    auto entries = log.take();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "typed r"), 1);  // the first press only
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "typed a"), 0);
    auto events = input.systemEvents();
    EXPECT_FALSE(std::any_of(events.begin(), events.end(), [](const InputEvent& e) {
        return e.type == InputEventType::keyDown && e.keyCode == kKeyR;
    }));
}

TEST_P(TapManagerTest, HyperChordsTypeNothingAndCarryTheHyperModifiers) {
    manager->updateRules({keyRule("hyper a", KeyPressMode::singlePress, kKeyA, CVNModifierFlags::hyper),
                          keyRule("hyper fn a", KeyPressMode::singlePress, kKeyA,
                                  CVNModifierFlags::hyper | CVNModifierFlags::function)});
    manager->updateHyperKeyConfig(HyperKeyConfig{true, kKeyCapsLock, false});
    startTap();
    input.keyDown(kKeyCapsLock);
    input.typeKey(kKeyA);
    InputEvent withFn = test::keyEvent(InputEventType::keyDown, kKeyA, EventFlags::function);
    withFn.text = "a";
    input.inject(withFn);
    withFn.type = InputEventType::keyUp;
    input.inject(withFn);
    input.keyUp(kKeyCapsLock);
    input.settle();
    auto entries = log.take();
    EXPECT_EQ(entries, (std::vector<std::string>{"rule hyper a", "rule hyper fn a"}));
}

TEST_P(TapManagerTest, HyperTapEscapeSkipsTheHyperStepButClearsAndMatches) {
    manager->updateRules({keyRule("escape", KeyPressMode::singlePress, kKeyEscape, CVNModifierFlags{})});
    manager->updateHyperKeyConfig(HyperKeyConfig{true, kKeyCapsLock, true});
    startTap();
    input.typeKey(kKeyCapsLock);
    input.settle();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"clear", "rule escape"}));
    // Exactly one Escape press, down then up, tagged as the Hyper key's own.
    const auto posted = input.postedEvents();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, InputEventType::keyDown);
    EXPECT_EQ(posted[1].type, InputEventType::keyUp);
    for (const InputEvent& event : posted) {
        EXPECT_EQ(event.keyCode, kKeyEscape);
        EXPECT_TRUE(event.hasTag(EventTags::hyperKey));
    }
}

TEST_P(TapManagerTest, ActionKeystrokesNeitherTypeNorFireRules) {
    manager->updateRules({keyRule("loop", KeyPressMode::singlePress, kKeyA, CVNModifierFlags{})});
    startTap();
    ASSERT_TRUE(input.postKeyboard(KeyboardPost{kKeyA, true, 0, false, "a", EventTags::action}).ok());
    ASSERT_TRUE(input.postKeyboard(KeyboardPost{kKeyA, false, 0, false, "a", EventTags::action}).ok());
    ASSERT_TRUE(input.postKeyboard(KeyboardPost{kKeyReturn, true, 0, false, "\r", EventTags::action}).ok());
    input.settle();
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(reachedSystem(InputEventType::keyDown, kKeyA));
    // The user's own press of the same key fires.
    input.typeKey(kKeyA);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"typed a", "rule loop"}));
}

// --- Routing: scrolling ---------------------------------------------------------------------------------------

TEST_P(TapManagerTest, ScrollAtAnEdgeIsSwallowedAndStepsTheSlider) {
    manager->updateEdgeSliders(EdgeSlidersConfig{}, {ScreenEdgeBounds{0, 1000, 0, 800}});
    startTap();
    input.moveMouse({1, 400});
    log.take();
    // Too little for a step: swallowed all the same (X11 cannot hold back a trackpad's scrolling).
    input.scrollContinuous(-3);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(reachedSystem(InputEventType::scrollWheel), isX11());
    input.takeSystemEvents();
    // One notch is a step.
    input.scrollWheel(1);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"edge left up"}));
    EXPECT_FALSE(reachedSystem(InputEventType::scrollWheel));
}

TEST_P(TapManagerTest, TheScrollEnginesOwnScrollingNeverReachesTheSliders) {
    manager->updateEdgeSliders(EdgeSlidersConfig{}, {ScreenEdgeBounds{0, 1000, 0, 800}});
    startTap();
    input.moveMouse({1, 400});
    log.take();
    input.takeSystemEvents();
    // A glide step and a notch of the scroll engine's own at the edge, each enough for a step on its own.
    for (bool continuous : {true, false}) {
        InputEvent own;
        own.type = InputEventType::scrollWheel;
        own.location = {1, 400};
        own.isContinuous = continuous;
        own.pointDeltaY = continuous ? -40 : 0;
        own.lineDeltaY = continuous ? 0 : 1;
        own.sourceUserData = EventTags::smoothScroll;
        input.inject(own);
        input.inject(own);
    }
    input.settle();
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(input.systemEvents().size(), 4u);  // all passed on
    // The user's own notch there is a step.
    input.scrollWheel(1);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"edge left up"}));
}

TEST_P(TapManagerTest, WheelTiltsFireRulesOrGoOnToTheScrollEngine) {
    manager->updateRules({buttonRule("left", MouseButtonType::tiltLeft)});
    startTap();
    input.scrollWheel(0, -1);
    input.scrollWheel(0, -1);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rule left", "rule left"}));
    EXPECT_FALSE(reachedSystem(InputEventType::scrollWheel));

    // A trackpad's horizontal scroll is no tilt.
    input.scrollContinuous(0, -20);
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(reachedSystem(InputEventType::scrollWheel));
    input.takeSystemEvents();

    // No rule for a right tilt: the scroll engine reverses it.
    manager->updateScrollConfig(ScrollConfig{true, false, 36, 140, 1.0, 1.0});
    input.scrollWheel(0, 1);
    input.settle();
    EXPECT_TRUE(log.take().empty());
    auto events = input.systemEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].lineDeltaX, -1);
}

}  // namespace
}  // namespace cvn
