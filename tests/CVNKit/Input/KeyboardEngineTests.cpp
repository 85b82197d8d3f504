#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Input/KeyboardEngine.hpp"
#include "InputTestSupport.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::inApp;
using test::keyRule;
using test::kKeyA;
using test::kKeyR;
using test::onlyIn;

using Fire = std::pair<std::string, Duration>;  // rule name, time after the start
using Fires = std::vector<Fire>;

const CVNModifierFlags kCommand = CVNModifierFlags::command;

class KeyboardEngineTest : public ::testing::Test {
protected:
    Duration elapsed() const { return executor.clock().now(ClockKind::monotonic) - start; }
    // Moves virtual time to `t` after the start, running what falls due on the way.
    void at(Duration t) { executor.advance(t - elapsed()); }

    bool down(std::uint16_t key = kKeyR, CVNModifierFlags modifiers = kCommand, bool repeat = false) {
        return engine.handleKeyEvent(InputEventType::keyDown, key, modifiers, repeat, rules, context);
    }
    bool up(std::uint16_t key = kKeyR, CVNModifierFlags modifiers = kCommand) {
        return engine.handleKeyEvent(InputEventType::keyUp, key, modifiers, false, rules, context);
    }
    bool repeat() { return down(kKeyR, kCommand, true); }

    ManualExecutor executor;
    const Duration start = executor.clock().now(ClockKind::monotonic);
    Fires fires;
    KeyboardEngine engine{executor, [this](const TriggerRule& rule) { fires.emplace_back(rule.name, elapsed()); }};
    RuleSet rules;
    ContextSnapshot context = inApp("org.gnome.TextEditor");
};

// Every row of the press-mode table, in the four ways of pressing.
struct PressModeRow {
    const char* name;
    bool single, doubleTap, longPress;
    Fires quick;      // down at 0, up at 50 ms
    Fires twice;      // down 0, up 50, down 150, up 200
    Fires hold;       // down 0, repeats at 200 and 400, up at 600
    Fires twiceHeld;  // down 0, up 50, down 150, repeat 400, up 800
};

class PressModeTable : public KeyboardEngineTest, public ::testing::WithParamInterface<PressModeRow> {
protected:
    void SetUp() override {
        const PressModeRow& row = GetParam();
        std::vector<TriggerRule> list;
        if (row.single) list.push_back(keyRule("S", KeyPressMode::singlePress));
        if (row.doubleTap) list.push_back(keyRule("D", KeyPressMode::doubleTap));
        if (row.longPress) list.push_back(keyRule("L", KeyPressMode::longPress));
        rules = RuleSet(std::move(list));
    }
};

TEST_P(PressModeTable, QuickPress) {
    EXPECT_TRUE(down());
    at(50ms);
    EXPECT_FALSE(up());
    at(2s);
    EXPECT_EQ(fires, GetParam().quick);
}

TEST_P(PressModeTable, TwoQuickPresses) {
    EXPECT_TRUE(down());
    at(50ms);
    EXPECT_FALSE(up());
    at(150ms);
    EXPECT_TRUE(down());
    at(200ms);
    EXPECT_FALSE(up());
    at(2s);
    EXPECT_EQ(fires, GetParam().twice);
}

TEST_P(PressModeTable, HoldWithAutoRepeats) {
    EXPECT_TRUE(down());
    at(200ms);
    EXPECT_TRUE(repeat());
    at(400ms);
    EXPECT_TRUE(repeat());
    at(600ms);
    // The key up is swallowed exactly when the long press fired.
    EXPECT_EQ(up(), GetParam().longPress);
    at(2s);
    EXPECT_EQ(fires, GetParam().hold);
}

TEST_P(PressModeTable, SecondOfTwoPressesHeld) {
    EXPECT_TRUE(down());
    at(50ms);
    EXPECT_FALSE(up());
    at(150ms);
    EXPECT_TRUE(down());
    at(400ms);
    EXPECT_TRUE(repeat());
    at(800ms);
    EXPECT_EQ(up(), GetParam().longPress);
    at(2s);
    EXPECT_EQ(fires, GetParam().twiceHeld);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PressModeTable,
    ::testing::Values(
        PressModeRow{"SingleOnly",
                     true,
                     false,
                     false,
                     {{"S", 0ms}},
                     {{"S", 0ms}, {"S", 150ms}},
                     {{"S", 0ms}},
                     {{"S", 0ms}, {"S", 150ms}}},
        PressModeRow{"DoubleOnly", false, true, false, {}, {{"D", 150ms}}, {}, {{"D", 150ms}}},
        PressModeRow{
            "SingleAndDouble", true, true, false, {{"S", 280ms}}, {{"D", 150ms}}, {{"S", 280ms}}, {{"D", 150ms}}},
        PressModeRow{"LongOnly", false, false, true, {}, {}, {{"L", 450ms}}, {{"L", 600ms}}},
        PressModeRow{"SingleAndLong",
                     true,
                     false,
                     true,
                     {{"S", 0ms}},
                     {{"S", 0ms}, {"S", 150ms}},
                     {{"S", 0ms}, {"L", 450ms}},
                     {{"S", 0ms}, {"S", 150ms}, {"L", 600ms}}},
        PressModeRow{"AllThree",
                     true,
                     true,
                     true,
                     {{"S", 280ms}},
                     {{"D", 150ms}},
                     {{"S", 280ms}, {"L", 450ms}},
                     {{"D", 150ms}, {"L", 600ms}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardEngineTest, ASecondPressAtExactlyTheWindowIsADoubleTapAndOneNanosecondLaterIsNot) {
    rules = RuleSet({keyRule("D", KeyPressMode::doubleTap)});
    down();
    up();
    at(280ms);
    EXPECT_TRUE(down());
    EXPECT_EQ(fires, (Fires{{"D", 280ms}}));

    fires.clear();
    at(1s);
    down();
    at(1s + 281ms);
    EXPECT_TRUE(down());  // a new first press, swallowed
    EXPECT_TRUE(fires.empty());
    at(1s + 281ms + 280ms);
    EXPECT_TRUE(down());
    EXPECT_EQ(fires, (Fires{{"D", 1s + 561ms}}));
}

TEST_F(KeyboardEngineTest, WithASinglePressTooTheFirstPressIsClearedWhenTheSinglePressFires) {
    rules = RuleSet({keyRule("S", KeyPressMode::singlePress), keyRule("D", KeyPressMode::doubleTap)});
    down();
    at(280ms);  // the single press fires now, before a second press at the same instant
    down();
    at(2s);
    EXPECT_EQ(fires, (Fires{{"S", 280ms}, {"S", 560ms}}));
}

TEST_F(KeyboardEngineTest, AThirdQuickPressAfterADoubleTapStartsANewPair) {
    rules = RuleSet({keyRule("D", KeyPressMode::doubleTap)});
    down();
    at(100ms);
    down();
    at(200ms);
    down();
    at(300ms);
    down();
    EXPECT_EQ(fires, (Fires{{"D", 100ms}, {"D", 300ms}}));
}

TEST_F(KeyboardEngineTest, AppSpecificRulesHideGlobalOnesOnTheSameChord) {
    rules = RuleSet({keyRule("global S", KeyPressMode::singlePress),
                     keyRule("editor D", KeyPressMode::doubleTap, kKeyR, kCommand, onlyIn({"org.gnome.TextEditor"}))});
    // In the editor only its double tap applies: a single press fires nothing.
    down();
    up();
    at(1s);
    EXPECT_TRUE(fires.empty());
    down();
    at(1s + 100ms);
    down();
    EXPECT_EQ(fires, (Fires{{"editor D", 1s + 100ms}}));

    fires.clear();
    context = inApp("firefox");
    at(2s);
    down();
    EXPECT_EQ(fires, (Fires{{"global S", 2s}}));
}

TEST_F(KeyboardEngineTest, OfTwoRulesOfOneModeOnAChordOnlyTheFirstFires) {
    rules = RuleSet({keyRule("disabled", KeyPressMode::singlePress), keyRule("first", KeyPressMode::singlePress),
                     keyRule("second", KeyPressMode::singlePress), keyRule("L1", KeyPressMode::longPress),
                     keyRule("L2", KeyPressMode::longPress)});
    auto list = rules.rules();
    list[0].isEnabled = false;
    rules = RuleSet(list);
    down();
    at(1s);
    EXPECT_EQ(fires, (Fires{{"first", 0ms}, {"L1", 450ms}}));
}

TEST_F(KeyboardEngineTest, OnlyTheExactChordMatches) {
    rules = RuleSet({keyRule("S", KeyPressMode::singlePress)});
    EXPECT_FALSE(down(kKeyR, {}));
    EXPECT_FALSE(down(kKeyR, kCommand | CVNModifierFlags::shift));
    EXPECT_FALSE(down(kKeyA, kCommand));
    EXPECT_TRUE(fires.empty());
}

TEST_F(KeyboardEngineTest, RecordingFiresNothingAndSwallowsNothing) {
    rules = RuleSet({keyRule("S", KeyPressMode::singlePress), keyRule("D", KeyPressMode::doubleTap),
                     keyRule("L", KeyPressMode::longPress)});
    engine.setRecordingMode(true);
    EXPECT_TRUE(engine.isRecording());
    EXPECT_FALSE(down());
    EXPECT_FALSE(repeat());
    EXPECT_FALSE(up());
    at(2s);
    EXPECT_TRUE(fires.empty());

    // Fires already timing when recording starts stay silent too.
    engine.setRecordingMode(false);
    down();
    engine.setRecordingMode(true);
    at(4s);
    EXPECT_TRUE(fires.empty());

    engine.setRecordingMode(false);
    up();
    down();
    at(5s);
    EXPECT_EQ(fires, (Fires{{"S", 4s + 280ms}, {"L", 4s + 450ms}}));
}

TEST_F(KeyboardEngineTest, AutoRepeatsOfAMatchedChordAreSwallowedAndOthersAreNot) {
    rules = RuleSet({keyRule("S", KeyPressMode::singlePress)});
    down();
    EXPECT_TRUE(repeat());
    EXPECT_TRUE(repeat());
    EXPECT_FALSE(down(kKeyA, kCommand, true));
    EXPECT_EQ(fires, (Fires{{"S", 0ms}}));
}

TEST_F(KeyboardEngineTest, FlagsChangedEventsNeverFireOrSwallow) {
    rules = RuleSet({keyRule("S", KeyPressMode::singlePress, test::kKeyCommand, kCommand)});
    EXPECT_FALSE(
        engine.handleKeyEvent(InputEventType::flagsChanged, test::kKeyCommand, kCommand, false, rules, context));
    EXPECT_TRUE(fires.empty());
}

TEST_F(KeyboardEngineTest, LongPressReleasedEarlyPassesAndFiresNothing) {
    rules = RuleSet({keyRule("L", KeyPressMode::longPress)});
    down();
    at(200ms);
    EXPECT_FALSE(up());
    at(2s);
    EXPECT_TRUE(fires.empty());

    down();
    at(2s + 500ms);
    EXPECT_TRUE(up());
    at(4s);
    EXPECT_EQ(fires, (Fires{{"L", 2s + 450ms}}));
}

// Releasing the modifier before the key must not leave the long press timing: the key up ends it by key code.
TEST_F(KeyboardEngineTest, ReleasingTheModifierFirstCannotTurnAShortPressIntoALongPress) {
    rules = RuleSet({keyRule("L", KeyPressMode::longPress)});
    down();
    at(100ms);
    engine.handleKeyEvent(InputEventType::flagsChanged, test::kKeyCommand, {}, false, rules, context);
    at(200ms);
    EXPECT_FALSE(up(kKeyR, {}));
    at(2s);
    EXPECT_TRUE(fires.empty());

    // Held past the long press, the same release order swallows the key up whose down was swallowed.
    down();
    at(2s + 500ms);
    EXPECT_TRUE(up(kKeyR, {}));
    EXPECT_EQ(fires, (Fires{{"L", 2s + 450ms}}));
}

TEST_F(KeyboardEngineTest, AnotherKeyKeepsItsOwnTiming) {
    rules = RuleSet({keyRule("R", KeyPressMode::doubleTap), keyRule("A", KeyPressMode::doubleTap, kKeyA)});
    down(kKeyR);
    at(100ms);
    down(kKeyA);
    at(200ms);
    down(kKeyR);
    EXPECT_EQ(fires, (Fires{{"R", 200ms}}));
}

TEST(KeyboardEngineLifetime, AnEngineGoneBeforeItsDelayedFiresFiresNothing) {
    ManualExecutor executor;
    int fired = 0;
    RuleSet rules({keyRule("S", KeyPressMode::singlePress), keyRule("D", KeyPressMode::doubleTap),
                   keyRule("L", KeyPressMode::longPress)});
    auto engine = std::make_unique<KeyboardEngine>(executor, [&](const TriggerRule&) { ++fired; });
    engine->handleKeyEvent(InputEventType::keyDown, kKeyR, kCommand, false, rules, {});
    engine.reset();
    executor.advance(2s);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

// Delayed fires on a real queue while the calling thread keeps pressing: the engine's lock rules under load.
TEST(KeyboardEngineThreads, DelayedFiresRunOnTheExecutorWhileKeysArriveElsewhere) {
    SerialQueue queue("cvn.test.keyboard");
    test::Recorder<std::string> fired;
    RuleSet rules({keyRule("S", KeyPressMode::singlePress, kKeyR), keyRule("D", KeyPressMode::doubleTap, kKeyR),
                   keyRule("L", KeyPressMode::longPress, kKeyA, kCommand)});
    KeyboardEngine engine(queue, [&](const TriggerRule& rule) { fired.add(rule.name); });
    for (int i = 0; i < 20; ++i) {
        engine.handleKeyEvent(InputEventType::keyDown, kKeyA, kCommand, false, rules, {});
        engine.handleKeyEvent(InputEventType::keyUp, kKeyA, kCommand, false, rules, {});
    }
    engine.handleKeyEvent(InputEventType::keyDown, kKeyR, kCommand, false, rules, {});
    ASSERT_TRUE(fired.waitForCount(1));
    EXPECT_EQ(fired.values(), std::vector<std::string>{"S"});
}

TEST(KeyboardMatcher, InterestNamesEachEnabledChordOnce) {
    auto off = keyRule("off", KeyPressMode::singlePress, kKeyA, {});
    off.isEnabled = false;
    RuleSet rules({keyRule("S", KeyPressMode::singlePress), keyRule("D", KeyPressMode::doubleTap),
                   keyRule("hyper", KeyPressMode::singlePress, kKeyA, CVNModifierFlags::hyper), off,
                   test::buttonRule("button", MouseButtonType::middle)});
    EXPECT_EQ(KeyboardMatcher::interest(rules),
              (std::vector<InterestItem>{InterestItem::chord(kKeyR, kCommand),
                                         InterestItem::chord(kKeyA, CVNModifierFlags::hyper)}));
}

// On a shared X11 desktop a chord is held back only when its grab was granted; a chord another program holds still
// fires its rule, and also reaches that program.
class KeyboardOnX11 : public ::testing::Test {
protected:
    void start() {
        auto created = input.createTap(kEveryInputEvent, [this](InputEvent& e) {
            if (!isKeyboardEventType(e.type)) return TapVerdict::pass;
            bool swallow = engine.handleKeyEvent(e.type, e.keyCode, e.modifiers, e.isAutoRepeat, rules, {});
            return swallow ? TapVerdict::swallow : TapVerdict::pass;
        });
        ASSERT_TRUE(created.ok());
        tap = std::move(*created);
        answers = tap->setInterest(KeyboardMatcher::interest(rules));
    }
    std::vector<std::uint16_t> keysReachingTheSystem() {
        std::vector<std::uint16_t> keys;
        for (const auto& e : input.systemEvents())
            if (e.type != InputEventType::flagsChanged) keys.push_back(e.keyCode);
        return keys;
    }

    ManualExecutor executor;
    sim::SimulatedInput input{sim::SimulatedTapMode::x11};
    test::Recorder<std::string> fired;
    KeyboardEngine engine{executor, [this](const TriggerRule& rule) { fired.add(rule.name); }};
    RuleSet rules{{keyRule("S", KeyPressMode::singlePress), keyRule("L", KeyPressMode::longPress, kKeyA, kCommand)}};
    std::vector<InterestAnswer> answers;
    std::unique_ptr<ActiveTap> tap;
};

TEST_F(KeyboardOnX11, GrantedChordsAreHeldBackWithTheirKeyUps) {
    start();
    ASSERT_TRUE(answers[0].granted && answers[1].granted);
    input.holdModifiers(kCommand);
    input.typeKey(kKeyR);
    input.keyDown(kKeyA);
    executor.advance(500ms);
    input.keyUp(kKeyA);  // swallowed after the long press fired: the keyboard is held until this release
    input.holdModifiers({});
    EXPECT_EQ(fired.values(), (std::vector<std::string>{"S", "L"}));
    // Only the single press's key up goes on, as it does everywhere.
    EXPECT_EQ(keysReachingTheSystem(), std::vector<std::uint16_t>{kKeyR});
    EXPECT_EQ(input.refusedSwallowCount(), 0u);
}

TEST_F(KeyboardOnX11, AChordAnotherProgramHoldsFiresItsRuleAndStillReachesTheSystem) {
    input.holdForOtherProgram(InterestItem::chord(kKeyR, kCommand));
    start();
    EXPECT_FALSE(answers[0].granted);
    input.holdModifiers(kCommand);
    input.typeKey(kKeyR);
    input.holdModifiers({});
    EXPECT_EQ(fired.values(), std::vector<std::string>{"S"});
    EXPECT_EQ(keysReachingTheSystem(), (std::vector<std::uint16_t>{kKeyR, kKeyR}));
    EXPECT_EQ(input.refusedSwallowCount(), 1u);
}

}  // namespace
}  // namespace cvn
