#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "EvdevFixtures.hpp"
#include "Platform/Linux/Evdev/EvdevInputTap.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;
using test::abs;
using test::key;
using test::rel;
using test::syn;

// Polls a condition the tap thread makes true, up to the real deadline of the thread tests.
template <class F>
bool eventually(F condition) {
    return cvn::test::eventually(condition, cvn::test::kRealTimeout);
}

// The key motions of the records, in order: (code, value).
std::vector<std::pair<std::uint16_t, std::int32_t>> keyMotions(const std::vector<input_event>& records) {
    std::vector<std::pair<std::uint16_t, std::int32_t>> out;
    for (const auto& r : records)
        if (r.type == EV_KEY) out.emplace_back(r.code, r.value);
    return out;
}
using Motions = std::vector<std::pair<std::uint16_t, std::int32_t>>;

class EvdevTap : public ::testing::Test {
protected:
    EvdevTap() {
        keyboard = desk.add("/dev/input/event3", test::keyboardCapabilities());
        mouse = desk.add("/dev/input/event4", test::mouseCapabilities());
    }
    ~EvdevTap() override {
        tap.reset();
        input.reset();
    }

    void makeInput(const std::function<void(EvdevInputTapOptions&)>& adjust = {}) {
        EvdevInputTapOptions options;
        options.keymap = EvdevKeymap::compile({"evdev", "pc105", "us", "", ""}, "");
        options.pointer = Point{100, 100};
        options.followSuspend = false;
        if (adjust) adjust(options);
        input = std::make_unique<EvdevInputTap>(desk.folder(), options);
    }
    void startTap(InputEventMask mask = kEveryInputEvent) {
        if (!input) makeInput();
        auto created = input->createTap(mask, [this](InputEvent& event) {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            threads.add(name);
            seen.add(event);
            return answer ? answer(event) : TapVerdict::pass;
        });
        ASSERT_TRUE(created.ok()) << created.error().description;
        tap = std::move(*created);
    }
    std::vector<InputEvent> seenKeys() const {
        std::vector<InputEvent> out;
        for (const auto& e : seen.values())
            if (isKeyboardEventType(e.type)) out.push_back(e);
        return out;
    }

    test::FixtureDesk desk;
    std::shared_ptr<test::FixtureNode> keyboard;
    std::shared_ptr<test::FixtureNode> mouse;
    std::function<TapVerdict(InputEvent&)> answer;
    cvn::test::Recorder<InputEvent> seen;
    cvn::test::Recorder<std::string> threads;
    std::unique_ptr<EvdevInputTap> input;
    std::unique_ptr<ActiveTap> tap;
};

TEST_F(EvdevTap, TakesKeyboardsAndPointersAndCanSwallowPassAndChangeAnything) {
    answer = [](InputEvent& event) {
        if (isKeyboardEventType(event.type) && event.keyCode == 0) return TapVerdict::swallow;  // A, down and up
        if (event.type == InputEventType::keyDown && event.keyCode == 15) {
            event.setFlags(event.flags() | EventFlags::option);
            return TapVerdict::passChanged;
        }
        return TapVerdict::pass;
    };
    startTap();
    EXPECT_EQ(input->capabilities(), InputTapCapabilities{});
    EXPECT_TRUE(keyboard->isGrabbed());
    EXPECT_TRUE(mouse->isGrabbed());
    EXPECT_EQ(input->takenDeviceCount(), 2u);
    auto answers = tap->setInterest({InterestItem::chord(15, CVNModifierFlags::command), InterestItem::scrollWheel()});
    EXPECT_TRUE(answers[0].granted && answers[1].granted);

    keyboard->send(
        {key(KEY_A, 1), syn(), key(KEY_A, 0), syn(), key(KEY_R, 1), syn(), key(KEY_R, 0), syn(), key(KEY_S, 1), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_S, 1));
    // R went on with Alt held for it; its release, unchanged, lets Alt go first.
    EXPECT_EQ(keyMotions(desk.sink().all()),
              (Motions{{KEY_LEFTALT, 1}, {KEY_R, 1}, {KEY_LEFTALT, 0}, {KEY_R, 0}, {KEY_S, 1}}));
    auto keys = seenKeys();
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].text, "a");
    EXPECT_TRUE(keys[0].canSwallow && keys[0].canChange);
    EXPECT_EQ(threads.values().front(), "eventtap");

    mouse->send({rel(REL_X, 4), rel(REL_Y, 2), syn(), key(BTN_SIDE, 1), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(BTN_SIDE, 1));
    auto events = seen.values();
    auto moved = std::find_if(events.begin(), events.end(),
                              [](const InputEvent& e) { return e.type == InputEventType::mouseMoved; });
    ASSERT_NE(moved, events.end());
    EXPECT_EQ(moved->location, (Point{104, 102}));
    EXPECT_EQ(events.back().type, InputEventType::otherMouseDown);
    EXPECT_EQ(events.back().buttonNumber, 3);
}

TEST_F(EvdevTap, OwnPostsComeBackThroughTheTapWithTheirTagsRightAfterTheEventBeingHandled) {
    answer = [this](InputEvent& event) {
        if (event.type == InputEventType::keyDown && event.keyCode == 0 && !event.hasTag(EventTags::action)) {
            KeyboardPost escape{.keyCode = 53,
                                .isKeyDown = true,
                                .flags = 0,
                                .isAutoRepeat = false,
                                .text = {},
                                .tag = EventTags::action};
            EXPECT_TRUE(input->postKeyboard(escape).ok());
            escape.isKeyDown = false;
            EXPECT_TRUE(input->postKeyboard(escape).ok());
        }
        return TapVerdict::pass;
    };
    startTap();
    keyboard->send({key(KEY_A, 1), syn(), key(KEY_A, 0), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_A, 0));
    auto keys = seenKeys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[1].keyCode, 53);
    EXPECT_EQ(keys[1].sourceUserData, EventTags::action);
    EXPECT_EQ(keys[2].type, InputEventType::keyUp);
    EXPECT_TRUE(keys[2].hasTag(EventTags::action));
    EXPECT_EQ(keys[3].sourceUserData, 0);
    EXPECT_EQ(keyMotions(desk.sink().all()), (Motions{{KEY_A, 1}, {KEY_ESC, 1}, {KEY_ESC, 0}, {KEY_A, 0}}));

    // From another thread: a pixel scroll of the glide, tagged, goes out in high resolution.
    ASSERT_TRUE(
        input
            ->postScroll(
                {.unit = ScrollUnit::pixel, .deltaY = 36, .deltaX = 0, .flags = 0, .tag = EventTags::smoothScroll})
            .ok());
    ASSERT_TRUE(desk.sink().waitFor([](const std::vector<input_event>& records) {
        return std::any_of(records.begin(), records.end(),
                           [](const input_event& r) { return r.type == EV_REL && r.code == REL_WHEEL_HI_RES; });
    }));
    auto scroll = seen.values().back();
    EXPECT_EQ(scroll.type, InputEventType::scrollWheel);
    EXPECT_TRUE(scroll.isContinuous);
    EXPECT_TRUE(scroll.hasTag(EventTags::smoothScroll));
    EXPECT_EQ(scroll.pointDeltaY, 36);
}

TEST_F(EvdevTap, APostedChordHasExactlyItsModifiersAndLeavesTheUsersOwnAsTheyWere) {
    startTap();
    keyboard->send({key(KEY_LEFTSHIFT, 1), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_LEFTSHIFT, 1));
    KeyboardPost paste{.keyCode = 9,
                       .isKeyDown = true,
                       .flags = EventFlags::command,
                       .isAutoRepeat = false,
                       .text = {},
                       .tag = EventTags::action};
    ASSERT_TRUE(input->postKeyboard(paste).ok());
    paste.isKeyDown = false;
    ASSERT_TRUE(input->postKeyboard(paste).ok());
    ASSERT_TRUE(desk.sink().waitForKey(KEY_LEFTCTRL, 0));
    // The chord goes without the user's shift; afterwards shift, held all along, is down again.
    EXPECT_EQ(keyMotions(desk.sink().all()), (Motions{{KEY_LEFTSHIFT, 1},
                                                      {KEY_LEFTSHIFT, 0},
                                                      {KEY_LEFTCTRL, 1},
                                                      {KEY_V, 1},
                                                      {KEY_V, 0},
                                                      {KEY_LEFTSHIFT, 1},
                                                      {KEY_LEFTCTRL, 0}}));
}

TEST_F(EvdevTap, PostedMovesAndClicksGoTheWayFromThePointer) {
    startTap();
    MousePost click{.type = InputEventType::leftMouseDown,
                    .location = {130, 90},
                    .buttonNumber = 0,
                    .flags = 0,
                    .tag = EventTags::action};
    ASSERT_TRUE(input->postMouse(click).ok());
    click.type = InputEventType::leftMouseUp;
    ASSERT_TRUE(input->postMouse(click).ok());
    ASSERT_TRUE(input
                    ->postMouse({.type = InputEventType::mouseMoved,
                                 .location = {125, 95},
                                 .buttonNumber = 0,
                                 .flags = 0,
                                 .tag = EventTags::action})
                    .ok());
    ASSERT_TRUE(seen.waitForCount(3));
    input->settle();
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::int32_t>> records;
    for (const auto& r : desk.sink().all())
        if (r.type != EV_SYN) records.emplace_back(r.type, r.code, r.value);
    using T = std::tuple<std::uint16_t, std::uint16_t, std::int32_t>;
    EXPECT_EQ(records, (std::vector<T>{T{EV_REL, REL_X, 30}, T{EV_REL, REL_Y, -10}, T{EV_KEY, BTN_LEFT, 1},
                                       T{EV_KEY, BTN_LEFT, 0}, T{EV_REL, REL_X, -5}, T{EV_REL, REL_Y, 5}}));
    EXPECT_EQ(seen.values()[0].location, (Point{130, 90}));
    EXPECT_EQ(seen.values()[0].sourceUserData, EventTags::action);
}

TEST_F(EvdevTap, PostsThatCannotBeMadeAreRefusedAndPostNothing) {
    makeInput();
    // Before any tap there is no output device.
    auto early = input->postScroll({.unit = ScrollUnit::line, .deltaY = 1, .deltaX = 0, .flags = 0, .tag = 0});
    ASSERT_FALSE(early.ok());
    EXPECT_EQ(early.error().code, static_cast<std::int64_t>(InputTapErrorCode::unavailable));
    startTap();
    struct Case {
        const char* name;
        Status status;
        InputTapErrorCode code;
    };
    MousePost notMouse;
    notMouse.type = InputEventType::keyDown;
    MousePost noButton;
    noButton.type = InputEventType::otherMouseDown;
    noButton.buttonNumber = 12;
    const Case cases[] = {
        {"text the layout cannot type",
         input->postKeyboard(
             {.keyCode = 0, .isKeyDown = true, .flags = 0, .isAutoRepeat = false, .text = "ğ", .tag = 0}),
         InputTapErrorCode::unsupported},
        {"a key code with no key",
         input->postKeyboard(
             {.keyCode = 52, .isKeyDown = true, .flags = 0, .isAutoRepeat = false, .text = {}, .tag = 0}),
         InputTapErrorCode::invalidEvent},
        {"not a mouse event", input->postMouse(notMouse), InputTapErrorCode::invalidEvent},
        {"a button with no number here", input->postMouse(noButton), InputTapErrorCode::invalidEvent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.status.ok());
        EXPECT_EQ(c.status.error().code, static_cast<std::int64_t>(c.code));
    }
    input->settle();
    EXPECT_EQ(seen.count(), 0u);
    EXPECT_TRUE(desk.sink().all().empty());
}

TEST_F(EvdevTap, HeldKeysAreReleasedWhenTheTapStops) {
    startTap();
    keyboard->send({key(KEY_LEFTSHIFT, 1), syn(), key(KEY_A, 1), syn()});
    mouse->send({key(BTN_LEFT, 1), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_A, 1));
    ASSERT_TRUE(desk.sink().waitForKey(BTN_LEFT, 1));
    tap.reset();
    auto motions = keyMotions(desk.sink().all());
    EXPECT_EQ(std::vector(motions.end() - 3, motions.end()), (Motions{{KEY_A, 0}, {KEY_LEFTSHIFT, 0}, {BTN_LEFT, 0}}));
    EXPECT_FALSE(keyboard->isGrabbed());
    EXPECT_FALSE(mouse->isGrabbed());
    EXPECT_EQ(input->takenDeviceCount(), 0u);

    // A later tap takes the devices again, once the keys still down there are up.
    startTap();
    EXPECT_FALSE(keyboard->isGrabbed());
    keyboard->send({key(KEY_A, 0), syn(), key(KEY_LEFTSHIFT, 0), syn()});
    EXPECT_TRUE(eventually([&] { return keyboard->isGrabbed(); }));
}

TEST_F(EvdevTap, ACallbackThatFailsReleasesHeldKeysLetsTheDevicesGoAndSaysSo) {
    answer = [](InputEvent& event) -> TapVerdict {
        if (event.type == InputEventType::keyDown && event.keyCode == 11) throw std::runtime_error("broken");
        return TapVerdict::pass;
    };
    startTap();
    keyboard->send({key(KEY_LEFTCTRL, 1), syn(), key(KEY_B, 1), syn(), key(KEY_C, 1), syn()});
    ASSERT_TRUE(seen.waitForCount(3));
    EXPECT_EQ(seen.values()[2].type, InputEventType::tapDisabledByTimeout);
    // B still reached the desktop, and then everything held was let go; C, read with it, goes nowhere (its
    // release will reach the desktop from the keyboard itself).
    EXPECT_EQ(keyMotions(desk.sink().all()), (Motions{{KEY_LEFTCTRL, 1}, {KEY_B, 1}, {KEY_LEFTCTRL, 0}, {KEY_B, 0}}));
    EXPECT_FALSE(tap->isEnabled());
    EXPECT_FALSE(keyboard->isGrabbed());

    // Enabled again, it takes the devices again (the keyboard once its keys are up).
    tap->setEnabled(true);
    input->settle();
    EXPECT_TRUE(tap->isEnabled());
    EXPECT_TRUE(mouse->isGrabbed());
    keyboard->send({key(KEY_B, 0), syn(), key(KEY_C, 0), syn(), key(KEY_LEFTCTRL, 0), syn()});
    EXPECT_TRUE(eventually([&] { return keyboard->isGrabbed(); }));
}

TEST_F(EvdevTap, AnOutputThatFailsSwitchesTheTapOffSoInputReachesTheDesktopDirectly) {
    startTap();
    {
        std::lock_guard lock(desk.sink().mutex);
        desk.sink().failWrites = true;
    }
    keyboard->send({key(KEY_A, 1), syn()});
    ASSERT_TRUE(seen.waitForCount(2));
    EXPECT_EQ(seen.values()[1].type, InputEventType::tapDisabledByTimeout);
    EXPECT_FALSE(keyboard->isGrabbed());
    EXPECT_FALSE(tap->isEnabled());
    auto post = input->postScroll({.unit = ScrollUnit::line, .deltaY = 1, .deltaX = 0, .flags = 0, .tag = 0});
    ASSERT_FALSE(post.ok());
    EXPECT_EQ(post.error().code, static_cast<std::int64_t>(InputTapErrorCode::unavailable));
}

TEST_F(EvdevTap, DevicesThatAppearAreTakenAndDevicesThatGoReleaseWhatTheyHeld) {
    startTap();
    auto second = desk.plugIn("/dev/input/event7", test::keyboardCapabilities("Second keyboard"));
    auto touchpad = desk.plugIn("/dev/input/event8", test::touchpadCapabilities());
    ASSERT_TRUE(eventually([&] { return input->takenDeviceCount() == 3; }));
    EXPECT_TRUE(second->isGrabbed());
    EXPECT_FALSE(touchpad->isGrabbed());

    second->send({key(KEY_LEFTSHIFT, 1), syn(), key(KEY_K, 1), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_K, 1));
    second->unplug();
    ASSERT_TRUE(desk.sink().waitForKey(KEY_LEFTSHIFT, 0));
    ASSERT_TRUE(eventually([&] { return input->takenDeviceCount() == 2; }));
    auto keys = seenKeys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[2].type, InputEventType::keyUp);
    EXPECT_EQ(keys[2].keyCode, 40);
    EXPECT_EQ(keys[3].type, InputEventType::flagsChanged);
    EXPECT_EQ(keys[3].flags(), 0u);
    // The first keyboard goes on as before.
    keyboard->send({key(KEY_J, 1), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_J, 1));
}

TEST_F(EvdevTap, ADeviceWithAKeyDownIsTakenOnlyOnceTheKeyIsUp) {
    keyboard->setHeld({KEY_ENTER});  // the Return that started the program
    startTap();
    EXPECT_FALSE(keyboard->isGrabbed());
    EXPECT_TRUE(mouse->isGrabbed());
    keyboard->send({key(KEY_ENTER, 0), syn()});  // reaches the desktop directly: its press went there
    ASSERT_TRUE(eventually([&] { return keyboard->isGrabbed(); }));
    keyboard->send({key(KEY_A, 1), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_A, 1));
    EXPECT_EQ(keyMotions(desk.sink().all()), (Motions{{KEY_A, 1}}));
    EXPECT_EQ(seenKeys().size(), 1u);
}

TEST_F(EvdevTap, LostEventsAndASuspendLeaveNoKeyDown) {
    startTap();
    keyboard->send({key(KEY_A, 1), syn(), key(KEY_D, 1), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_D, 1));
    keyboard->loseEvents({KEY_D});  // A went up while events were lost
    ASSERT_TRUE(desk.sink().waitForKey(KEY_A, 0));
    // D went up while the machine slept, and nothing said so.
    keyboard->setHeld({});
    input->resynchronise();
    ASSERT_TRUE(desk.sink().waitForKey(KEY_D, 0));
    auto keys = seenKeys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[2].type, InputEventType::keyUp);
    EXPECT_EQ(keys[2].keyCode, 0);
    EXPECT_EQ(keys[3].keyCode, 2);
}

TEST_F(EvdevTap, CapsLockTurnsOnlyWhenItsPressReachesTheDesktop) {
    bool swallowCaps = true;
    answer = [&swallowCaps](InputEvent& event) {
        return event.keyCode == 57 && swallowCaps ? TapVerdict::swallow : TapVerdict::pass;
    };
    startTap();
    keyboard->send(
        {key(KEY_CAPSLOCK, 1), syn(), key(KEY_CAPSLOCK, 0), syn(), key(KEY_A, 1), syn(), key(KEY_A, 0), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_A, 0));
    input->settle();
    swallowCaps = false;  // read by the tap thread only after the settle
    input->settle();
    keyboard->send({key(KEY_CAPSLOCK, 1), syn(), key(KEY_CAPSLOCK, 0), syn(), key(KEY_A, 1), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_A, 1, 2));
    auto keys = seenKeys();
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys[2].text, "a");
    EXPECT_EQ(keys[2].flags(), 0u);
    EXPECT_EQ(keys[6].text, "A");
    EXPECT_EQ(keys[6].flags(), EventFlags::capsLock);
    EXPECT_EQ(keyMotions(desk.sink().all()),
              (Motions{{KEY_A, 1}, {KEY_A, 0}, {KEY_CAPSLOCK, 1}, {KEY_CAPSLOCK, 0}, {KEY_A, 1}}));
}

TEST_F(EvdevTap, TheDesktopsLightsReachTheKeyboardsItHoldsAndItsCapsLockLightIsTheLock) {
    startTap();
    desk.sink().setLightFromDesktop(LED_CAPSL, true);
    desk.sink().setLightFromDesktop(LED_NUML, true);
    ASSERT_TRUE(eventually([&] { return keyboard->lightsSet().size() == 2; }));
    EXPECT_EQ(keyboard->lightsSet(), (std::map<std::uint16_t, bool>{{LED_NUML, true}, {LED_CAPSL, true}}));
    EXPECT_TRUE(mouse->lightsSet().empty());
    keyboard->send({key(KEY_A, 1), syn()});
    ASSERT_TRUE(seen.waitForCount(1));
    EXPECT_EQ(seen.values()[0].text, "A");
    EXPECT_EQ(seen.values()[0].flags(), EventFlags::capsLock);
}

TEST_F(EvdevTap, ATapDestroyedInsideItsCallbackGoesWhenTheCallReturns) {
    answer = [this](InputEvent&) {
        tap.reset();
        return TapVerdict::swallow;
    };
    startTap();
    keyboard->send({key(KEY_A, 1), syn(), key(KEY_R, 1), syn()});
    ASSERT_TRUE(eventually([&] { return input->takenDeviceCount() == 0; }));
    input->settle();
    EXPECT_EQ(seen.count(), 1u);
    // R, read in the same batch, went on untouched, and was let go when the tap went.
    EXPECT_EQ(keyMotions(desk.sink().all()), (Motions{{KEY_R, 1}, {KEY_R, 0}}));
    EXPECT_FALSE(keyboard->isGrabbed());
}

// The tap holds every keyboard and mouse: a callback that never answers must not freeze them. The watchdog runs on
// virtual time here; the callback blocks on a latch the test opens.
TEST_F(EvdevTap, ACallbackThatDoesNotAnswerWithin50msLosesItsEventAndTheDevicesGo) {
    ManualExecutor watchdog;
    makeInput([&](EvdevInputTapOptions& options) { options.watchdog = &watchdog; });
    std::atomic<int> entered{0};
    std::latch slowAnswered(1), slowerAnswered(1);
    answer = [&](InputEvent& event) {
        if (event.type != InputEventType::keyDown) return TapVerdict::pass;
        ++entered;
        (event.keyCode == 0 ? slowAnswered : slowerAnswered).wait();
        return TapVerdict::swallow;
    };
    startTap();

    // 49 ms: still in time, the swallow holds.
    keyboard->send({key(KEY_A, 1), syn()});
    ASSERT_TRUE(eventually([&] { return entered == 1; }));
    watchdog.advance(49ms);
    EXPECT_TRUE(desk.sink().all().empty());
    slowAnswered.count_down();
    input->settle();
    EXPECT_TRUE(desk.sink().all().empty());
    EXPECT_TRUE(keyboard->isGrabbed());

    // 50 ms: the held event goes on as it came and the devices are let go while the callback still holds on.
    keyboard->send({key(KEY_S, 1), syn(), key(KEY_D, 1), syn()});
    ASSERT_TRUE(eventually([&] { return entered == 2; }));
    watchdog.advance(50ms);
    EXPECT_EQ(keyMotions(desk.sink().all()), (Motions{{KEY_S, 1}, {KEY_S, 0}}));
    EXPECT_FALSE(keyboard->isGrabbed());
    EXPECT_FALSE(mouse->isGrabbed());

    // The late swallow is dropped, and the callback is told the tap went off; D, read behind it, went to the desktop
    // straight from the keyboard.
    slowerAnswered.count_down();
    ASSERT_TRUE(eventually([&] { return tap && !tap->isEnabled(); }));
    input->settle();
    auto events = seen.values();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].type, InputEventType::tapDisabledByTimeout);
    EXPECT_EQ(keyMotions(desk.sink().all()), (Motions{{KEY_S, 1}, {KEY_S, 0}}));
    EXPECT_EQ(input->takenDeviceCount(), 0u);

    // Enabled again, it takes the devices again.
    tap->setEnabled(true);
    input->settle();
    EXPECT_TRUE(mouse->isGrabbed());
    keyboard->send({key(KEY_A, 0), syn(), key(KEY_S, 0), syn(), key(KEY_D, 0), syn()});
    EXPECT_TRUE(eventually([&] { return keyboard->isGrabbed(); }));
}

TEST_F(EvdevTap, AWatchedTouchpadsEventCannotHoldTheKeyboardEither) {
    ManualExecutor watchdog;
    makeInput([&](EvdevInputTapOptions& options) { options.watchdog = &watchdog; });
    auto pad = desk.add("/dev/input/event5", test::touchpadCapabilities());
    std::atomic<bool> entered{false};
    std::latch answered(1);
    answer = [&](InputEvent& event) {
        if (event.type == InputEventType::leftMouseDown) {
            entered = true;
            answered.wait();
        }
        return TapVerdict::pass;
    };
    startTap();
    pad->send({key(BTN_LEFT, 1), syn()});
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    watchdog.advance(50ms);
    EXPECT_FALSE(keyboard->isGrabbed());
    EXPECT_FALSE(mouse->isGrabbed());
    answered.count_down();
    ASSERT_TRUE(seen.waitForCount(2));
    EXPECT_EQ(seen.values()[1].type, InputEventType::tapDisabledByTimeout);
    EXPECT_TRUE(desk.sink().all().empty());
}

TEST_F(EvdevTap, ThePointerStaysOnTheScreensItIsGiven) {
    makeInput();
    startTap();
    // Two screens side by side, the right one shorter: a pointer off them goes to the nearest point of one.
    input->setScreens({Rect{{0, 0}, {1920, 1080}}, Rect{{1920, 0}, {1280, 800}}});
    struct Step {
        std::int32_t dx, dy;
        Point at;
    };
    const Step steps[] = {
        {-500, 0, {0, 100}},        // past the left edge
        {0, 5000, {0, 1079}},       // past the bottom
        {3000, 0, {3000, 799}},     // onto the shorter screen, held at its bottom
        {500, -2000, {3199, 0}},    // past the top right corner
        {-1500, 600, {1699, 600}},  // back on the left screen
    };
    input->settle();
    std::size_t n = 0;
    for (const Step& step : steps) {
        mouse->send({rel(REL_X, step.dx), rel(REL_Y, step.dy), syn()});
        ASSERT_TRUE(seen.waitForCount(++n));
        EXPECT_EQ(seen.values()[n - 1].location, step.at) << step.dx << "," << step.dy;
    }
}

TEST_F(EvdevTap, WithoutAPlaceThePointerStartsInTheMiddleOfTheFirstScreen) {
    makeInput([](EvdevInputTapOptions& options) {
        options.pointer.reset();
        options.pointerScreens = {Rect{{1920, 0}, {1280, 1024}}, Rect{{0, 0}, {1920, 1080}}};
    });
    startTap();
    mouse->send({rel(REL_X, 3), syn()});
    ASSERT_TRUE(seen.waitForCount(1));
    EXPECT_EQ(seen.values()[0].location, (Point{2563, 512}));
}

TEST_F(EvdevTap, WithAnXServerThePointerIsWhereTheServerSaysAfterItMoved) {
    std::mutex mutex;
    Point serverPointer{500, 400};
    int reads = 0;
    makeInput([&](EvdevInputTapOptions& options) {
        options.pointerSource = [&]() -> std::optional<Point> {
            std::lock_guard lock(mutex);
            ++reads;
            return serverPointer;
        };
    });
    startTap();
    mouse->send({rel(REL_X, 4), syn()});
    ASSERT_TRUE(seen.waitForCount(1));
    // The server's word, and this frame's motion on top until the server has seen it.
    EXPECT_EQ(seen.values()[0].location, (Point{504, 400}));
    {
        std::lock_guard lock(mutex);
        serverPointer = {731, 288};  // with the desktop's acceleration
    }
    mouse->send({key(BTN_SIDE, 1), syn()});
    mouse->send({key(BTN_SIDE, 0), syn()});
    ASSERT_TRUE(seen.waitForCount(3));
    EXPECT_EQ(seen.values()[1].location, (Point{731, 288}));
    EXPECT_EQ(seen.values()[2].location, (Point{731, 288}));
    std::lock_guard lock(mutex);
    EXPECT_EQ(reads, 2);  // read again only after motion
}

EvdevCapabilities clickpad() {
    auto c = test::touchpadCapabilities();
    c.keys.insert({BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP});
    c.absoluteAxes = {{ABS_X, {0, 4000, 40}}, {ABS_Y, {0, 2500, 40}}};
    c.properties = {INPUT_PROP_POINTER, INPUT_PROP_BUTTONPAD};
    return c;
}

// Touchpads and touch screens stay with the desktop: never taken, nothing of theirs sent on, and the tap sees what
// they do as events it cannot swallow or change.
TEST_F(EvdevTap, TouchpadsAreReadWithoutTakingThemAndTheirEventsCannotBeSwallowed) {
    auto pad = desk.add("/dev/input/event5", clickpad());
    answer = [](InputEvent&) { return TapVerdict::swallow; };
    startTap();
    EXPECT_FALSE(pad->isGrabbed());
    EXPECT_EQ(input->takenDeviceCount(), 2u);
    pad->send({key(BTN_TOUCH, 1),
               key(BTN_TOOL_FINGER, 1),
               abs(ABS_X, 1000),
               abs(ABS_Y, 1000),
               syn(),
               abs(ABS_X, 1100),
               syn(),  // one finger: 100 units, 25 px
               key(BTN_TOOL_FINGER, 0),
               key(BTN_TOOL_DOUBLETAP, 1),
               syn(),  // a second finger
               abs(ABS_Y, 1080),
               syn(),  // two fingers down: a scroll
               key(BTN_LEFT, 1),
               syn(),  // clicked with two: right
               key(BTN_TOOL_DOUBLETAP, 0),
               key(BTN_TOOL_FINGER, 1),
               syn(),  // one lifts
               abs(ABS_X, 1140),
               abs(ABS_Y, 1120),
               syn(),  // and drags
               key(BTN_LEFT, 0),
               syn(),  //
               key(BTN_TOUCH, 0),
               key(BTN_TOOL_FINGER, 0),
               syn()});
    ASSERT_TRUE(seen.waitForCount(6));
    input->settle();
    using T = InputEventType;
    struct Expected {
        T type;
        Point at;
    };
    const Expected expected[] = {
        {T::mouseMoved, {125, 100}},     {T::scrollWheel, {125, 100}},       {T::scrollWheel, {125, 100}},
        {T::rightMouseDown, {125, 100}}, {T::rightMouseDragged, {135, 110}}, {T::rightMouseUp, {135, 110}},
    };  // the click ends the scroll
    auto events = seen.values();
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, expected[i].type);
        EXPECT_EQ(events[i].location, expected[i].at);
        EXPECT_FALSE(events[i].canSwallow);
        EXPECT_FALSE(events[i].canChange);
    }
    EXPECT_TRUE(events[1].isContinuous);
    EXPECT_EQ(events[1].pointDeltaY, -20);
    EXPECT_EQ(events[1].scrollPhase, ScrollPhase::began);
    EXPECT_EQ(events[2].scrollPhase, ScrollPhase::ended);
    EXPECT_EQ(events[3].buttonNumber, MouseButtonNumber::right);
    // The desktop had them all already: nothing went to the output, whatever the callback answered.
    EXPECT_TRUE(desk.sink().all().empty());
    EXPECT_FALSE(pad->isGrabbed());
}

TEST_F(EvdevTap, ATouchScreenTouchIsALeftClickWhereItTouchesTheScreens) {
    auto screen = test::touchpadCapabilities();
    screen.name = "Fixture touch screen";
    screen.absoluteAxes = {{ABS_X, {0, 4000, 0}}, {ABS_Y, {0, 2000, 0}}};
    screen.properties = {INPUT_PROP_DIRECT};
    auto node = desk.add("/dev/input/event6", screen);
    startTap();
    input->setScreens({Rect{{0, 0}, {1920, 1080}}});
    input->settle();
    node->send({key(BTN_TOUCH, 1), abs(ABS_X, 2000), abs(ABS_Y, 1000), syn(), abs(ABS_X, 3000), syn(),
                key(BTN_TOUCH, 0), syn()});
    ASSERT_TRUE(seen.waitForCount(4));
    using T = InputEventType;
    const std::vector<std::pair<T, Point>> expected = {{T::mouseMoved, {960, 540}},
                                                       {T::leftMouseDown, {960, 540}},
                                                       {T::leftMouseDragged, {1440, 540}},
                                                       {T::leftMouseUp, {1440, 540}}};
    std::vector<std::pair<T, Point>> got;
    for (const auto& e : seen.values()) got.emplace_back(e.type, e.location);
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(node->isGrabbed());
    EXPECT_TRUE(desk.sink().all().empty());
}

TEST(EvdevTapRefusals, RefusalsAreResults) {
    struct Case {
        const char* name;
        bool outputRefused;
        bool readable;
        bool unreadable;
        std::optional<InputTapErrorCode> expected;
        bool touchpad = false;
    };
    const Case cases[] = {
        {"no output device", true, true, false, InputTapErrorCode::permissionDenied},
        {"no node can be opened", false, false, true, InputTapErrorCode::permissionDenied},
        {"one of two can be opened", false, true, true, std::nullopt},
        {"only a touchpad can be opened", false, false, true, InputTapErrorCode::permissionDenied, true},
        {"no nodes yet: they are followed as they come", false, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FixtureDesk desk;
        desk.shared->outputRefused = c.outputRefused;
        if (c.readable) desk.add("/dev/input/event1", test::keyboardCapabilities());
        if (c.unreadable) desk.shared->unreadable.insert("/dev/input/event2");
        if (c.touchpad) desk.add("/dev/input/event3", test::touchpadCapabilities());
        EvdevInputTapOptions options;
        options.followSuspend = false;
        EvdevInputTap input(desk.folder(), options);
        auto created = input.createTap(kEveryInputEvent, [](InputEvent&) { return TapVerdict::pass; });
        if (c.expected) {
            ASSERT_FALSE(created.ok());
            EXPECT_EQ(created.error().domain, kInputTapErrorDomain);
            EXPECT_EQ(created.error().code, static_cast<std::int64_t>(*c.expected));
            EXPECT_FALSE(created.error().description.empty());
        } else {
            ASSERT_TRUE(created.ok()) << created.error().description;
            auto second = input.createTap(kEveryInputEvent, [](InputEvent&) { return TapVerdict::pass; });
            ASSERT_FALSE(second.ok());
            EXPECT_EQ(second.error().code, static_cast<std::int64_t>(InputTapErrorCode::tapExists));
        }
    }
}

TEST(EvdevDeviceKinds, KeyboardsAndRelativePointersAreTakenAndAbsolutePointersWatched) {
    EvdevCapabilities tablet;
    tablet.keys = {BTN_TOOL_PEN, BTN_TOUCH, BTN_STYLUS};
    tablet.hasAbsoluteAxes = true;
    tablet.absoluteAxes = {{ABS_X, {0, 30000, 200}}, {ABS_Y, {0, 20000, 200}}};
    EvdevCapabilities joystick;
    joystick.keys = {BTN_TRIGGER, BTN_THUMB};
    joystick.hasAbsoluteAxes = true;
    joystick.absoluteAxes = {{ABS_X, {-127, 127, 0}}, {ABS_Y, {-127, 127, 0}}};
    EvdevCapabilities powerButton;
    powerButton.keys = {KEY_POWER};
    EvdevCapabilities lid;
    lid.hasSwitches = true;
    EvdevCapabilities wheelOnly;
    wheelOnly.relativeAxes = {REL_WHEEL};
    auto own = test::keyboardCapabilities(kEvdevOutputName);
    auto combo = test::keyboardCapabilities();
    combo.relativeAxes = {REL_X, REL_Y};
    combo.keys.insert(BTN_LEFT);
    struct Case {
        const char* name;
        EvdevCapabilities capabilities;
        EvdevDeviceKind kind;
    };
    const Case cases[] = {
        {"keyboard", test::keyboardCapabilities(), EvdevDeviceKind::keyboard},
        {"mouse", test::mouseCapabilities(), EvdevDeviceKind::pointer},
        {"keyboard with a pointer", combo, EvdevDeviceKind::both},
        {"a wheel alone", wheelOnly, EvdevDeviceKind::pointer},
        {"touchpad", test::touchpadCapabilities(), EvdevDeviceKind::observed},
        {"tablet", tablet, EvdevDeviceKind::observed},
        {"joystick", joystick, EvdevDeviceKind::ignored},
        {"power button", powerButton, EvdevDeviceKind::ignored},
        {"lid switch", lid, EvdevDeviceKind::ignored},
        {"the tap's own output", own, EvdevDeviceKind::ignored},
    };
    for (const Case& c : cases) EXPECT_EQ(classifyEvdevDevice(c.capabilities), c.kind) << c.name;
}

}  // namespace
}  // namespace cvn::linux_backend
