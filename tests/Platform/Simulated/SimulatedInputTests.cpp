#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Simulated/SimulatedInput.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn::sim {
namespace {

constexpr std::uint16_t kKeyA = 0;
constexpr std::uint16_t kKeyR = 15;
constexpr std::uint16_t kKeyShift = 56;
constexpr std::uint16_t kKeyCommand = 55;
constexpr std::uint16_t kKeyCapsLock = 57;

std::vector<InputEventType> types(const std::vector<InputEvent>& events) {
    std::vector<InputEventType> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
}

// A tap whose answers the test chooses; it records what it saw.
class TapFixture : public ::testing::Test {
protected:
    void startTap(InputEventMask mask = kEveryInputEvent) {
        auto created = input->createTap(mask, [this](InputEvent& event) {
            seen.add(event);
            return answer ? answer(event) : TapVerdict::pass;
        });
        ASSERT_TRUE(created.ok()) << created.error().description;
        tap = std::move(*created);
    }

    std::unique_ptr<SimulatedInput> input = std::make_unique<SimulatedInput>();
    std::function<TapVerdict(InputEvent&)> answer;
    test::Recorder<InputEvent> seen;
    std::unique_ptr<ActiveTap> tap;
};

TEST_F(TapFixture, ARefusedTapIsAResultAndALaterOneSucceeds) {
    input->setTapPermitted(false);
    auto refused = input->createTap(kEveryInputEvent, [](InputEvent&) { return TapVerdict::pass; });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().domain, kInputTapErrorDomain);
    EXPECT_EQ(refused.error().code, static_cast<std::int64_t>(InputTapErrorCode::permissionDenied));
    EXPECT_FALSE(input->hasTap());

    input->setTapPermitted(true);
    startTap();
    auto second = input->createTap(kEveryInputEvent, [](InputEvent&) { return TapVerdict::pass; });
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, static_cast<std::int64_t>(InputTapErrorCode::tapExists));
    tap.reset();
    EXPECT_FALSE(input->hasTap());
}

TEST_F(TapFixture, VerdictsDecideWhatReachesTheSystem) {
    answer = [](InputEvent& event) {
        if (event.keyCode == kKeyA) return TapVerdict::swallow;
        event.setFlags(event.flags() | EventFlags::option);
        return event.keyCode == kKeyR ? TapVerdict::passChanged : TapVerdict::pass;
    };
    startTap();
    input->keyDown(kKeyA);
    input->keyDown(kKeyR);
    input->keyDown(1);
    auto system = input->systemEvents();
    ASSERT_EQ(system.size(), 2u);
    EXPECT_EQ(system[0].keyCode, kKeyR);
    EXPECT_EQ(system[0].flags(), EventFlags::option);  // changed and said so
    EXPECT_EQ(system[1].keyCode, 1);
    EXPECT_EQ(system[1].flags(), 0u);  // changed, but answered pass: the change is dropped
    EXPECT_EQ(input->refusedSwallowCount(), 0u);
}

TEST_F(TapFixture, TheMaskFiltersEventsButNotTheNotifications) {
    startTap(eventMask({InputEventType::keyDown}));
    input->keyDown(kKeyA);
    input->keyUp(kKeyA);
    input->moveMouse({5, 5});
    EXPECT_EQ(types(seen.values()), std::vector<InputEventType>{InputEventType::keyDown});
    EXPECT_EQ(input->systemEvents().size(), 3u);

    input->disableTap(InputEventType::tapDisabledByTimeout);
    EXPECT_EQ(seen.values().back().type, InputEventType::tapDisabledByTimeout);
    EXPECT_FALSE(tap->isEnabled());
    // Off, the tap sees nothing and everything goes on.
    input->keyDown(kKeyR);
    EXPECT_EQ(seen.count(), 2u);
    EXPECT_EQ(input->systemEvents().back().keyCode, kKeyR);
    tap->setEnabled(true);
    input->keyDown(kKeyR);
    EXPECT_EQ(seen.count(), 3u);
}

TEST_F(TapFixture, TheCallbackMayEnableTheTapAgainFromTheNotification) {
    answer = [this](InputEvent& event) {
        if (isTapNotification(event.type)) tap->setEnabled(true);
        return TapVerdict::pass;
    };
    startTap();
    input->disableTap(InputEventType::tapDisabledByUserInput);
    EXPECT_TRUE(input->isTapEnabled());
    EXPECT_TRUE(input->systemEvents().empty());  // notifications are not input
}

TEST_F(TapFixture, PostedEventsComeBackThroughTheTapWithTheirTagAfterTheEventBeingHandled) {
    answer = [this](InputEvent& event) {
        if (event.type == InputEventType::keyDown && event.keyCode == kKeyA && !event.hasTag(EventTags::action)) {
            EXPECT_TRUE(input
                            ->postKeyboard({.keyCode = 53,
                                            .isKeyDown = true,
                                            .flags = 0,
                                            .isAutoRepeat = false,
                                            .text = {},
                                            .tag = EventTags::action})
                            .ok());
            seen.add(InputEvent{});  // marks where the callback returned
        }
        return TapVerdict::pass;
    };
    startTap();
    input->keyDown(kKeyA);
    // keyDown returns once the posted Escape has been through too.
    auto tapSaw = seen.values();
    ASSERT_EQ(tapSaw.size(), 3u);
    EXPECT_EQ(tapSaw[1].type, InputEventType::null);
    EXPECT_EQ(tapSaw[2].keyCode, 53);
    EXPECT_EQ(tapSaw[2].sourceUserData, fourCharCode("CVNA"));
    EXPECT_EQ(input->postedEvents().size(), 1u);
    EXPECT_EQ(input->systemEvents().size(), 2u);
}

TEST_F(TapFixture, PostsFromOtherThreadsArriveInOrderAfterSettle) {
    startTap();
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(
            input
                ->postScroll(
                    {.unit = ScrollUnit::pixel, .deltaY = i, .deltaX = 0, .flags = 0, .tag = EventTags::smoothScroll})
                .ok());
    input->settle();
    auto system = input->systemEvents();
    ASSERT_EQ(system.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(system[i].pointDeltaY, i);
        EXPECT_TRUE(system[i].isContinuous);
        EXPECT_TRUE(system[i].hasTag(EventTags::smoothScroll));
    }
}

TEST_F(TapFixture, TheCallbackRunsOnTheBackendsTapThreadOneEventAtATime) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    test::Recorder<std::string> threadNames;
    answer = [&](InputEvent&) {
        if (inside.fetch_add(1) != 0) overlapped = true;
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadNames.add(name);
        inside.fetch_sub(1);
        return TapVerdict::pass;
    };
    startTap();
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 100; ++i) (void)input->postMouse(MousePost{});
        });
    for (auto& p : posters) p.join();
    input->settle();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(threadNames.count(), 300u);
    EXPECT_EQ(threadNames.values().front(), "eventtap");
}

TEST_F(TapFixture, ATapDestroyedInsideItsCallbackSeesNothingMore) {
    answer = [this](InputEvent&) {
        tap.reset();
        return TapVerdict::swallow;
    };
    startTap();
    input->keyDown(kKeyA);
    input->keyDown(kKeyR);
    EXPECT_EQ(seen.count(), 1u);
    EXPECT_FALSE(input->hasTap());
    ASSERT_EQ(input->systemEvents().size(), 1u);
    EXPECT_EQ(input->systemEvents()[0].keyCode, kKeyR);
}

TEST_F(TapFixture, ModifierKeysBecomeFlagsAndKeysCarryTheirText) {
    startTap();
    input->keyDown(kKeyShift);
    input->typeKey(kKeyA);
    input->keyUp(kKeyShift);
    input->typeKey(kKeyCapsLock);  // caps lock on
    input->autoRepeat(kKeyA);
    input->holdModifiers(CVNModifierFlags::control | CVNModifierFlags::command);
    input->keyDown(kKeyA);
    input->holdModifiers({});
    auto events = seen.values();
    std::vector<InputEventType> expected = {
        InputEventType::flagsChanged, InputEventType::keyDown,      InputEventType::keyUp,
        InputEventType::flagsChanged, InputEventType::flagsChanged, InputEventType::flagsChanged,
        InputEventType::keyDown,      InputEventType::flagsChanged, InputEventType::flagsChanged,
        InputEventType::keyDown,      InputEventType::flagsChanged, InputEventType::flagsChanged,
    };
    ASSERT_EQ(types(events), expected);
    EXPECT_EQ(events[0].flags(), EventFlags::shift);
    EXPECT_EQ(events[1].text, "A");
    EXPECT_EQ(events[3].flags(), 0u);
    EXPECT_EQ(events[4].keyCode, kKeyCapsLock);
    EXPECT_EQ(events[4].flags(), EventFlags::capsLock);
    EXPECT_EQ(events[5].flags(), EventFlags::capsLock);  // its release keeps the lock on
    EXPECT_TRUE(events[6].isAutoRepeat);
    EXPECT_EQ(events[6].text, "A");
    EXPECT_EQ(events[9].flags(), EventFlags::capsLock | EventFlags::command | EventFlags::control);
    EXPECT_EQ(events[9].text, "\x01");
    EXPECT_EQ(input->currentFlags(), EventFlags::capsLock);
}

TEST_F(TapFixture, MouseButtonsDragsAndScrolling) {
    startTap();
    input->moveMouse({10, 20});
    input->buttonDown(MouseButtonNumber::left);
    input->moveMouse({12, 22});
    input->buttonUp(MouseButtonNumber::left);
    input->buttonDown(3);
    input->moveMouse({13, 22});
    input->buttonUp(3);
    input->scrollWheel(-2, 1);
    input->scrollContinuous(-25, 0, ScrollPhase::began);
    auto events = seen.values();
    std::vector<InputEventType> expected = {
        InputEventType::mouseMoved,   InputEventType::leftMouseDown,  InputEventType::leftMouseDragged,
        InputEventType::leftMouseUp,  InputEventType::otherMouseDown, InputEventType::otherMouseDragged,
        InputEventType::otherMouseUp, InputEventType::scrollWheel,    InputEventType::scrollWheel,
    };
    ASSERT_EQ(types(events), expected);
    EXPECT_EQ(events[2].location, (Point{12, 22}));
    EXPECT_EQ(events[4].buttonNumber, 3);
    EXPECT_EQ(events[5].buttonNumber, 3);
    EXPECT_EQ(events[7].lineDeltaY, -2);
    EXPECT_EQ(events[7].lineDeltaX, 1);
    EXPECT_EQ(events[7].pointDeltaY, -20);
    EXPECT_FALSE(events[7].isContinuous);
    EXPECT_TRUE(events[8].isContinuous);
    EXPECT_EQ(events[8].pointDeltaY, -25);
    EXPECT_EQ(events[8].lineDeltaY, -2);
    EXPECT_EQ(events[8].scrollPhase, ScrollPhase::began);
    EXPECT_EQ(events[8].location, (Point{13, 22}));
}

TEST_F(TapFixture, AFullDesktopGrantsEverythingAndCanSwallowAndChangeAnything) {
    input->holdForOtherProgram(InterestItem::chord(kKeyR, CVNModifierFlags::command));
    startTap();
    auto answers =
        tap->setInterest({InterestItem::chord(kKeyR, CVNModifierFlags::command), InterestItem::scrollWheel()});
    EXPECT_TRUE(answers[0].granted && answers[1].granted);
    EXPECT_EQ(input->capabilities(), InputTapCapabilities{});
    input->scrollContinuous(3);
    EXPECT_TRUE(seen.values()[0].canSwallow);
    EXPECT_TRUE(seen.values()[0].canChange);
}

class X11TapFixture : public TapFixture {
protected:
    X11TapFixture() { input = std::make_unique<SimulatedInput>(SimulatedTapMode::x11); }
};

TEST_F(X11TapFixture, SaysWhatItCannotDo) {
    EXPECT_EQ(input->capabilities(), (InputTapCapabilities{false, false, false}));
    auto pixels = input->postScroll({.unit = ScrollUnit::pixel, .deltaY = 5, .deltaX = 0, .flags = 0, .tag = 0});
    ASSERT_FALSE(pixels.ok());
    EXPECT_EQ(pixels.error().code, static_cast<std::int64_t>(InputTapErrorCode::unsupported));
    EXPECT_TRUE(input->postScroll({.unit = ScrollUnit::line, .deltaY = 1, .deltaX = 0, .flags = 0, .tag = 0}).ok());
    MousePost notMouse;
    notMouse.type = InputEventType::keyDown;
    EXPECT_FALSE(input->postMouse(notMouse).ok());
}

TEST_F(X11TapFixture, OnlyTakenInputCanBeSwallowedAndNothingChanged) {
    answer = [](InputEvent& event) {
        event.setFlags(event.flags() | EventFlags::option);
        return event.type == InputEventType::keyDown && event.keyCode == 1 ? TapVerdict::passChanged
                                                                           : TapVerdict::swallow;
    };
    startTap();
    input->holdForOtherProgram(InterestItem::chord(kKeyA, {}));
    auto answers =
        tap->setInterest({InterestItem::chord(kKeyR, CVNModifierFlags::command), InterestItem::chord(kKeyA, {})});
    EXPECT_TRUE(answers[0].granted);
    EXPECT_FALSE(answers[1].granted);

    input->holdModifiers(CVNModifierFlags::command);
    input->typeKey(kKeyR);  // taken: the chord and its key up
    input->holdModifiers({});
    input->typeKey(kKeyR);  // not this chord
    input->typeKey(kKeyA);  // held by another program
    input->keyDown(1);      // a change that cannot be made
    auto system = input->systemEvents();
    std::vector<std::uint16_t> keys;
    for (const auto& e : system)
        if (e.type != InputEventType::flagsChanged) keys.push_back(e.keyCode);
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{kKeyR, kKeyR, kKeyA, kKeyA, 1}));
    EXPECT_EQ(system.back().flags(), 0u);
    EXPECT_EQ(input->refusedChangeCount(), 1u);
    EXPECT_GE(input->refusedSwallowCount(), 6u);
}

TEST_F(X11TapFixture, ATakenKeyHoldsTheKeyboardUntilItsRelease) {
    answer = [](InputEvent&) { return TapVerdict::swallow; };
    startTap();
    tap->setInterest({InterestItem::key(kKeyCapsLock)});
    input->keyDown(kKeyCapsLock);
    input->holdModifiers(CVNModifierFlags::shift);
    input->typeKey(kKeyA);
    input->autoRepeat(kKeyA);
    input->holdModifiers({});
    input->keyUp(kKeyCapsLock);
    EXPECT_TRUE(input->systemEvents().empty());
    input->typeKey(kKeyA);  // after the release the keyboard is free again
    EXPECT_EQ(input->systemEvents().size(), 2u);
}

TEST_F(X11TapFixture, ButtonsTiltsAndTheWheelOnlyWhenTaken) {
    answer = [](InputEvent&) { return TapVerdict::swallow; };
    startTap();
    tap->setInterest({InterestItem::mouseButton(3, {}), InterestItem::mouseButton(101, {})});
    input->buttonDown(3);
    input->moveMouse({1, 1});  // the mouse is held until the button goes up
    input->buttonUp(3);
    input->scrollWheel(0, 1);  // tilt right: taken
    EXPECT_TRUE(input->systemEvents().empty());
    input->moveMouse({2, 2});
    input->scrollWheel(0, -1);  // tilt left: not taken
    input->scrollWheel(1);
    input->buttonDown(4);
    EXPECT_EQ(input->systemEvents().size(), 4u);

    tap->setInterest({InterestItem::scrollWheel(), InterestItem::wholeKeyboard()});
    input->takeSystemEvents();
    input->scrollWheel(1);
    input->typeKey(kKeyA);
    input->scrollContinuous(5);  // continuous scrolling can never be held back
    ASSERT_EQ(input->systemEvents().size(), 1u);
    EXPECT_TRUE(input->systemEvents()[0].isContinuous);
}

TEST(SimulatedInput, EventsReachTheSystemSinkOnTheTapThread) {
    SimulatedInput input;
    test::Recorder<InputEventType> sunk;
    input.setSystemSink([&](const InputEvent& e) { sunk.add(e.type); });
    input.typeKey(kKeyCommand);
    EXPECT_EQ(sunk.values(), (std::vector<InputEventType>{InputEventType::flagsChanged, InputEventType::flagsChanged}));
}

}  // namespace
}  // namespace cvn::sim
