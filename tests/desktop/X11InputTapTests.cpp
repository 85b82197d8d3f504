// Runs inside tests/desktop/x-session: a private Xvfb with openbox holding no key chords. The user is played by
// xdotool; what the focused application receives is seen by a plain window of the test's own; another program is
// a second connection of the test's own. Tests that kill their X server start one of their own.
#include "Platform/Linux/X11/X11InputTap.hpp"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KeyWatchWindow.hpp"
#include "XSessionSupport.hpp"
#include "XTapFixtures.hpp"
#include "support/ForwardingInputTap.hpp"
#include "support/TestSupport.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/InputTestSupport.hpp"
#include "Platform/Linux/Common/InputBackendSelection.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;
using test::buttonRule;
using test::keyRule;

// Virtual key codes (US positions) and the X keycodes of the same keys (evdev + 8).
struct Key {
    std::uint16_t virtualKey;
    std::uint8_t xKeycode;
    const char* xdotoolName;
};
constexpr Key kA{0, KEY_A + 8, "a"};
constexpr Key kR{15, KEY_R + 8, "r"};
constexpr Key kK{40, KEY_K + 8, "k"};
constexpr Key kJ{38, KEY_J + 8, "j"};
constexpr Key kL{37, KEY_L + 8, "l"};
constexpr Key kM{46, KEY_M + 8, "m"};
constexpr Key kU{32, KEY_U + 8, "u"};
constexpr Key kI{34, KEY_I + 8, "i"};
constexpr Key kP{35, KEY_P + 8, "p"};
constexpr Key kY{16, KEY_Y + 8, "y"};
constexpr Key kX{7, KEY_X + 8, "x"};  // the marker: never bound

using test::eventually;

KeyboardPost keyPost(std::uint16_t keyCode, bool down, std::uint64_t flags, std::int64_t tag) {
    KeyboardPost post;
    post.keyCode = keyCode;
    post.isKeyDown = down;
    post.flags = flags;
    post.tag = tag;
    return post;
}

void xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

using test::TestWindow;

// Another program on the same display, with grabs of its own.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~OtherClient() { xcb_disconnect(connection_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // True when the server let it take the key with exactly these X modifiers.
    bool grabKey(std::uint8_t keycode, std::uint16_t modifiers) {
        return check(
            xcb_grab_key_checked(connection_, 0, root_, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool grabKey(const XGrab& g) { return grabKey(g.detail, g.modifiers); }
    void ungrabKey(std::uint8_t keycode, std::uint16_t modifiers) {
        EXPECT_TRUE(check(xcb_ungrab_key_checked(connection_, keycode, root_, modifiers)));
    }
    void ungrabKey(const XGrab& g) { ungrabKey(g.detail, g.modifiers); }
    bool grabKeyboard() {
        XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
            connection_,
            xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    // Lets go and waits until the server has done so, so a retry right after it finds the keyboard free.
    void ungrabKeyboard() { EXPECT_TRUE(check(xcb_ungrab_keyboard_checked(connection_, XCB_CURRENT_TIME))); }

private:
    bool check(xcb_void_cookie_t cookie) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
        return !error;
    }
    xcb_connection_t* connection_;
    xcb_window_t root_;
};

// Every Caps Lock and Num Lock variant of an X modifier mask (Xvfb's Num Lock is Mod2).
constexpr std::uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// The backend as the manager sees it, with a look at every event its callback gets.
class WatchedTap final : public test::ForwardingInputTap {
public:
    using ForwardingInputTap::ForwardingInputTap;
    Result<std::unique_ptr<ActiveTap>> createTap(InputEventMask mask, TapCallback callback) override {
        return inner().createTap(mask, [this, callback = std::move(callback)](InputEvent& event) {
            seen_.withLock([&](std::vector<InputEvent>& all) { all.push_back(event); });
            return callback(event);
        });
    }

    std::vector<InputEvent> seen() const { return seen_.copy(); }
    void clear() { seen_.set({}); }
    std::size_t count(const std::function<bool(const InputEvent&)>& test) const {
        auto all = seen();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), test));
    }

private:
    Guarded<std::vector<InputEvent>> seen_;
};

// Server autorepeat at a quicker pace for one test (delay and rate in ms and per second), then as it was.
class AutorepeatRate {
public:
    AutorepeatRate(int delay, int rate) {
        run("xset r rate " + std::to_string(delay) + " " + std::to_string(rate));
    }
    ~AutorepeatRate() { run("xset r rate 660 25"); }

private:
    static void run(const std::string& command) { EXPECT_EQ(std::system(command.c_str()), 0) << command; }
};

// One window for the whole run: a new one per test could get the id of the last, and look focused before it is.
TestWindow& sharedWindow() {
    static TestWindow* window = new TestWindow();
    return *window;
}

// The backend wired to the event tap manager, as the application wires it, with rules the tests give.
class X11TapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A locale with compose sequences, whatever the test runner's.
        MapEnvironment environment{{"DISPLAY", Environment::process().get("DISPLAY").value_or("")},
                                   {"LANG", "en_US.UTF-8"}};
        auto opened = X11InputTap::open(environment, &retries);
        ASSERT_TRUE(opened.ok()) << opened.error().description;
        tap = std::move(opened).value();
        watched = std::make_unique<WatchedTap>(*tap);
        CGEventTapManager::Callbacks callbacks([this](const TriggerRule& rule) {
            fired.withLock([&](std::vector<std::string>& names) { names.push_back(rule.name); });
        });
        callbacks.onTypedCharacter = [this](const std::string& text) {
            typed.withLock([&](std::vector<std::string>& all) { all.push_back(text); });
        };
        callbacks.onShortcutRecorded = [this](const KeyboardShortcutSpec& spec) {
            recorded.withLock([&](std::vector<KeyboardShortcutSpec>& all) { all.push_back(spec); });
        };
        manager = CGEventTapManager::create({*watched, executor, clock, &ticks}, callbacks);
        // The wheel as it comes: no scroll adjustment, so nothing takes the wheel unless a rule does.
        manager->updateScrollConfig(ScrollConfig{false, false, 36, 140, 1.0, 1.0});
        ASSERT_TRUE(manager->start());
        window.activate();
        typed.set({});  // the marker of activate()
    }
    void TearDown() override {
        manager.reset();
        watched.reset();
        tap.reset();
    }

    bool hasFired(const std::string& name) const {
        auto names = fired.copy();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    std::size_t firedCount() const { return fired.copy().size(); }
    bool waitFired(const std::string& name) {
        return eventually([&] { return hasFired(name); });
    }

    VirtualClock clock;
    ManualExecutor executor{clock};
    ManualExecutor ticks{clock};
    VirtualClock retryClock;
    ManualExecutor retries{retryClock};  // the tap's retries of refused grabs
    std::unique_ptr<X11InputTap> tap;
    std::unique_ptr<WatchedTap> watched;
    std::shared_ptr<CGEventTapManager> manager;
    Guarded<std::vector<std::string>> fired;
    Guarded<std::vector<std::string>> typed;
    Guarded<std::vector<KeyboardShortcutSpec>> recorded;
    TestWindow& window = sharedWindow();
};

TEST_F(X11TapTest, ABoundChordFiresAndIsKeptFromTheWindowWhileOthersReachIt) {
    manager->updateRules({keyRule("bound", KeyPressMode::singlePress, kK.virtualKey, CVNModifierFlags::command)});
    EXPECT_TRUE(manager->status().refused.empty());

    // The bound chord never reaches the window; the unbound one does, with its modifier.
    window.clear();
    xdotool("key ctrl+k ctrl+m x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_FALSE(window.got(XCB_KEY_PRESS, kK.xKeycode));
    auto m = window.first(XCB_KEY_PRESS, kM.xKeycode);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->state & XCB_MOD_MASK_CONTROL);
    EXPECT_TRUE(hasFired("bound"));
    EXPECT_EQ(firedCount(), 1u);

    // Num Lock on does not hide the chord.
    xdotool("key Num_Lock");
    xdotool("key ctrl+k");
    EXPECT_TRUE(eventually([&] { return firedCount() == 2u; }));
    xdotool("key Num_Lock");
}

// A chord held with Alt or Super whose key is taken leaves the window a lone tap of the modifier (which toolkits
// answer by focusing their menu bar) unless a sent Control press and release comes between its press and release.
TEST_F(X11TapTest, ATakenChordWithAltOrSuperLeavesTheWindowNoLoneModifierTap) {
    constexpr Key kSpace{49, KEY_SPACE + 8, "space"};
    constexpr std::uint8_t kAltKeycode = KEY_LEFTALT + 8, kSuperKeycode = KEY_LEFTMETA + 8;
    constexpr std::uint8_t kCtrlKeycode = KEY_LEFTCTRL + 8;
    struct Case {
        const char* keys;
        Key key;
        CVNModifierFlags flags;
        std::uint8_t modifier;  // the key the window sees go down and up
        bool bound;
        bool masked;
    };
    const Case cases[] = {
        {"alt+space", kSpace, CVNModifierFlags::option, kAltKeycode, true, true},
        {"super+k", kK, CVNModifierFlags::control, kSuperKeycode, true, true},
        {"ctrl+k", kK, CVNModifierFlags::command, kCtrlKeycode, true, false},
        {"alt+m", kM, CVNModifierFlags::option, kAltKeycode, false, false},  // reaches the window: nothing to mask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::vector<TriggerRule> rules;
        if (c.bound) rules.push_back(keyRule("taken", KeyPressMode::singlePress, c.key.virtualKey, c.flags));
        manager->updateRules(rules);
        window.clear();
        xdotool(std::string("key ") + c.keys + " x");
        ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
        EXPECT_EQ(window.got(XCB_KEY_PRESS, c.key.xKeycode), !c.bound);
        // What came between the modifier's press and its release, sent or the server's own.
        std::vector<TestWindow::Received> between;
        bool down = false;
        for (const TestWindow::Received& r : window.received()) {
            if (r.detail == c.modifier && !r.sent) {
                if (r.type == XCB_KEY_RELEASE) break;
                down = r.type == XCB_KEY_PRESS;
                continue;
            }
            if (down) between.push_back(r);
        }
        ASSERT_TRUE(down) << "the window saw the modifier go down";
        const bool maskSent = std::any_of(between.begin(), between.end(), [&](const TestWindow::Received& r) {
            return r.sent && r.type == XCB_KEY_PRESS && r.detail == kCtrlKeycode;
        });
        EXPECT_EQ(maskSent, c.masked);
        if (c.masked) {
            ASSERT_EQ(between.size(), 2u);
            EXPECT_EQ(between[1].type, XCB_KEY_RELEASE);
            EXPECT_TRUE(between[1].sent);
        }
    }
    manager->updateRules({});
}

TEST_F(X11TapTest, AnAppSpecificChordFiresInItsApplicationAndReachesTheWindowInAnother) {
    manager->updateRules({keyRule("editor only", KeyPressMode::singlePress, kJ.virtualKey, CVNModifierFlags::command,
                                  test::onlyIn({"org.example.editor"}))});
    manager->updateContext(test::inApp("org.example.editor"));
    window.clear();
    xdotool("key ctrl+j x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_TRUE(hasFired("editor only"));
    EXPECT_FALSE(window.got(XCB_KEY_PRESS, kJ.xKeycode));

    manager->updateContext(test::inApp("org.example.browser"));
    window.clear();
    xdotool("key ctrl+j x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_TRUE(window.got(XCB_KEY_PRESS, kJ.xKeycode));
    EXPECT_EQ(firedCount(), 1u);
}

TEST_F(X11TapTest, ALongPressFiresAfterItsTimeAndSwallowsItsKeyUp) {
    manager->updateRules({keyRule("held", KeyPressMode::longPress, kL.virtualKey, CVNModifierFlags{})});
    window.clear();
    xdotool("keydown l");
    // The press reached the engine once its timer is set.
    ASSERT_TRUE(executor.runUntil([&] { return executor.activeTimerCount() > 0; }, 5s));
    executor.advance(449ms);
    EXPECT_FALSE(hasFired("held"));
    executor.advance(1ms);
    EXPECT_TRUE(hasFired("held"));
    xdotool("keyup l");
    window.settle();
    window.clear();
    EXPECT_FALSE(window.got(XCB_KEY_PRESS, kL.xKeycode));
    EXPECT_FALSE(window.got(XCB_KEY_RELEASE, kL.xKeycode));
}

TEST_F(X11TapTest, RecordingCapturesAChordAndSwallowsItThenLetsTheKeyboardGo) {
    manager->setShortcutRecording(true);
    EXPECT_TRUE(manager->status().refused.empty());
    window.clear();
    xdotool("key ctrl+shift+p");
    ASSERT_TRUE(eventually([&] { return !recorded.copy().empty(); }));
    KeyboardShortcutSpec spec = recorded.copy().front();
    EXPECT_EQ(spec.keyCode, kP.virtualKey);
    EXPECT_EQ(spec.modifiers, CVNModifierFlags::command | CVNModifierFlags::shift);
    EXPECT_EQ(spec.keyLabel, "P");

    manager->setShortcutRecording(false);
    window.settle();
    EXPECT_FALSE(window.got(XCB_KEY_PRESS, kP.xKeycode));
    window.clear();
    xdotool("key p x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_TRUE(window.got(XCB_KEY_PRESS, kP.xKeycode));
    EXPECT_EQ(recorded.copy().size(), 1u);
}

TEST_F(X11TapTest, RecordedChordsCarryTheStoredModifiersAndReadWithTheLinuxNames) {
    // A swapped modifier mapping gives other stored bits and another shown text.
    struct Case {
        const char* keys;
        std::uint16_t virtualKey;
        CVNModifierFlags modifiers;
        const char* shown;
    };
    const Case cases[] = {
        {"ctrl+alt+k", kK.virtualKey, CVNModifierFlags::option | CVNModifierFlags::command, "Ctrl+Alt+K"},
        {"super+alt+Left", 123, CVNModifierFlags::control | CVNModifierFlags::option, "Super+Alt+←"},
    };
    manager->setShortcutRecording(true);
    for (const Case& c : cases) {
        recorded.set({});
        xdotool(std::string("key ") + c.keys);
        ASSERT_TRUE(eventually([&] { return !recorded.copy().empty(); })) << c.keys;
        const KeyboardShortcutSpec spec = recorded.copy().front();
        EXPECT_EQ(spec.keyCode, c.virtualKey) << c.keys;
        EXPECT_EQ(spec.modifiers, c.modifiers) << c.keys;
        EXPECT_EQ(spec.displayString(), c.shown) << c.keys;
    }
    manager->setShortcutRecording(false);
}

TEST_F(X11TapTest, MouseButtonFiveAndAWheelTiltFireTheirRules) {
    manager->updateRules({buttonRule("button five", MouseButtonType::button5),
                          buttonRule("tilt left", MouseButtonType::tiltLeft)});
    EXPECT_TRUE(manager->status().refused.empty());
    window.clear();
    xdotool("click 9");
    ASSERT_TRUE(waitFired("button five"));
    xdotool("click 6");
    ASSERT_TRUE(waitFired("tilt left"));
    xdotool("click 2");  // middle: not bound, reaches the window
    ASSERT_TRUE(eventually([&] { return window.got(XCB_BUTTON_PRESS, 2); }));
    EXPECT_FALSE(window.got(XCB_BUTTON_PRESS, 9));
    EXPECT_FALSE(window.got(XCB_BUTTON_PRESS, 6));
    EXPECT_EQ(firedCount(), 2u);
}

// Two keys of the live keymap given characters a US keymap lacks, for as long as a test needs them.
class ExtraKeys {
public:
    ExtraKeys(std::vector<std::pair<std::uint8_t, xcb_keysym_t>> keys) : keys_(std::move(keys)) {
        connection_ = xcb_connect(nullptr, nullptr);
        for (auto [keycode, keysym] : keys_) map(keycode, keysym);
    }
    ~ExtraKeys() {
        for (auto [keycode, keysym] : keys_) map(keycode, 0);
        xcb_disconnect(connection_);
    }

private:
    void map(std::uint8_t keycode, xcb_keysym_t keysym) {
        const xcb_keysym_t levels[2] = {keysym, keysym};
        xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_change_keyboard_mapping_checked(connection_, 1, keycode, 2, levels));
        EXPECT_EQ(error, nullptr);
        std::free(error);
    }
    std::vector<std::pair<std::uint8_t, xcb_keysym_t>> keys_;
    xcb_connection_t* connection_;
};

TEST_F(X11TapTest, TypedTextReachesTheTypedCharacterCallbackAndDeleteIsBackspace) {
    ExtraKeys extra({{200, 0xe9 /* eacute */}, {201, 0xfe51 /* dead_acute */}});
    xdotool("type 'h!'");
    xdotool("key eacute dead_acute e BackSpace Return ctrl+a");
    ASSERT_TRUE(eventually([&] { return typed.copy().size() >= 5; })) << ::testing::PrintToString(typed.copy());
    window.settle();
    // The dead key types nothing itself; return and a control chord type nothing at all.
    EXPECT_EQ(typed.copy(), (std::vector<std::string>{"h", "!", "é", "é", "\b", "x"}));
}

TEST_F(X11TapTest, AChordAnotherClientHoldsIsRefusedAndAReleasedChordReachesTheWindowAgain) {
    // Another program holds ⌘I (Control+I) on the root window, whatever the lock keys.
    OtherClient other;
    for (std::uint16_t locks : kLockVariants) ASSERT_TRUE(other.grabKey(kI.xKeycode, XCB_MOD_MASK_CONTROL | locks));

    manager->updateRules({keyRule("held elsewhere", KeyPressMode::singlePress, kI.virtualKey, CVNModifierFlags::command),
                          keyRule("first", KeyPressMode::singlePress, kU.virtualKey, CVNModifierFlags::command)});
    EXPECT_EQ(manager->status().refused,
              (std::vector<InterestItem>{InterestItem::chord(kI.virtualKey, CVNModifierFlags::command)}));
    xdotool("key ctrl+u");
    ASSERT_TRUE(waitFired("first"));

    // The rules change: ⌘U is no longer bound, so it goes to the window again.
    manager->updateRules({keyRule("second", KeyPressMode::singlePress, kY.virtualKey, CVNModifierFlags::command)});
    EXPECT_TRUE(manager->status().refused.empty());
    window.clear();
    xdotool("key ctrl+u x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_TRUE(window.got(XCB_KEY_PRESS, kU.xKeycode));
    EXPECT_EQ(firedCount(), 1u);
}

TEST_F(X11TapTest, AChordAnotherClientLetsGoIsTakenAtTheNextRetryAndReportedGranted) {
    auto other = std::make_unique<OtherClient>();
    for (std::uint16_t locks : kLockVariants) ASSERT_TRUE(other->grabKey(kI.xKeycode, XCB_MOD_MASK_CONTROL | locks));
    manager->updateRules({keyRule("retried", KeyPressMode::singlePress, kI.virtualKey, CVNModifierFlags::command)});
    const InterestItem chord = InterestItem::chord(kI.virtualKey, CVNModifierFlags::command);
    EXPECT_EQ(manager->status().refused, std::vector<InterestItem>{chord});

    // The other program lets go; until the next retry the chord reaches the window.
    other.reset();
    window.clear();
    xdotool("key ctrl+i x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_TRUE(window.got(XCB_KEY_PRESS, kI.xKeycode));
    EXPECT_EQ(manager->status().refused, std::vector<InterestItem>{chord});

    retries.advance(X11InputTap::kGrabRetryInterval);
    ASSERT_TRUE(eventually([&] { return manager->status().refused.empty(); }));
    EXPECT_TRUE(manager->status().partlyRefused.empty());
    window.clear();
    xdotool("key ctrl+i x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_TRUE(waitFired("retried"));
    EXPECT_FALSE(window.got(XCB_KEY_PRESS, kI.xKeycode));
    EXPECT_FALSE(OtherClient().grabKey(kI.xKeycode, XCB_MOD_MASK_CONTROL)) << "the tap holds it now";
}

TEST_F(X11TapTest, AChordWhoseNumLockVariantAnotherClientHoldsIsTakenInTheOtherLockStates) {
    OtherClient other;
    ASSERT_TRUE(other.grabKey(kI.xKeycode, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2));  // before the tap asks
    manager->updateRules({keyRule("ctrl i", KeyPressMode::singlePress, kI.virtualKey, CVNModifierFlags::command)});
    const InterestItem chord = InterestItem::chord(kI.virtualKey, CVNModifierFlags::command);
    auto status = manager->status();
    EXPECT_TRUE(status.refused.empty());
    EXPECT_EQ(status.partlyRefused, (std::vector<InterestAnswer>{{chord, true, {LockKeys::numLock}}}));

    // After the tap took it, the other states are the tap's: the other client cannot have them, and the chord
    // fires without reaching the window.
    for (int locks : {0, int{XCB_MOD_MASK_LOCK}, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2})
        EXPECT_FALSE(other.grabKey(kI.xKeycode, XCB_MOD_MASK_CONTROL | locks)) << locks;
    window.clear();
    xdotool("key ctrl+i x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_TRUE(waitFired("ctrl i"));
    EXPECT_FALSE(window.got(XCB_KEY_PRESS, kI.xKeycode));

    // The other client lets go of its state: the next retry takes that one too.
    other.ungrabKey(kI.xKeycode, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2);
    retries.advance(X11InputTap::kGrabRetryInterval);
    ASSERT_TRUE(eventually([&] { return manager->status().partlyRefused.empty(); }));
    EXPECT_TRUE(manager->status().refused.empty());
    EXPECT_FALSE(other.grabKey(kI.xKeycode, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2));
}

TEST_F(X11TapTest, RecordingWhileAnotherClientHoldsTheKeyboardTakesItOnceItIsLetGo) {
    auto other = std::make_unique<OtherClient>();
    ASSERT_TRUE(other->grabKeyboard());
    manager->setShortcutRecording(true);
    EXPECT_EQ(manager->status().refused, std::vector<InterestItem>{InterestItem::wholeKeyboard()});
    // A disconnect alone frees the keyboard only once the server gets to it, which can be after the retry.
    other->ungrabKeyboard();
    other.reset();
    retries.advance(X11InputTap::kGrabRetryInterval);
    ASSERT_TRUE(eventually([&] { return manager->status().refused.empty(); }));

    window.clear();
    xdotool("key ctrl+shift+p");
    ASSERT_TRUE(eventually([&] { return !recorded.copy().empty(); }));
    EXPECT_EQ(recorded.copy().front().keyCode, kP.virtualKey);
    manager->setShortcutRecording(false);
    window.settle();
    EXPECT_FALSE(window.got(XCB_KEY_PRESS, kP.xKeycode)) << "the recorded chord reached the window";
}

TEST_F(X11TapTest, AHeldChordFiresOnceAndItsRepeatsReachTheEngineFlaggedAndSwallowed) {
    AutorepeatRate quick(150, 40);
    manager->updateRules({keyRule("once", KeyPressMode::singlePress, kK.virtualKey, CVNModifierFlags::command)});
    window.clear();
    watched->clear();
    auto isK = [](const InputEvent& e) { return isKeyboardEventType(e.type) && e.keyCode == kK.virtualKey; };
    xdotool("keydown ctrl keydown k");
    const bool repeated =
        eventually([&] { return watched->count([&](const InputEvent& e) { return isK(e) && e.isAutoRepeat; }) >= 3; });
    xdotool("keyup k keyup ctrl");
    ASSERT_TRUE(repeated) << "no repeats flagged as such";
    window.settle();

    // Press, repeated presses, one release; one fire; nothing reached the window.
    std::vector<InputEvent> keys;
    for (const InputEvent& e : watched->seen())
        if (isK(e)) keys.push_back(e);
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(keys.front().type, InputEventType::keyDown);
    EXPECT_FALSE(keys.front().isAutoRepeat);
    for (std::size_t i = 1; i + 1 < keys.size(); ++i) {
        EXPECT_EQ(keys[i].type, InputEventType::keyDown) << i;
        EXPECT_TRUE(keys[i].isAutoRepeat) << i;
    }
    EXPECT_EQ(keys.back().type, InputEventType::keyUp);
    EXPECT_EQ(firedCount(), 1u);
    EXPECT_FALSE(window.got(XCB_KEY_PRESS, kK.xKeycode));
}

TEST_F(X11TapTest, KeysTheProgramPostsFireNoRulesWhileXdotoolsDo) {
    manager->updateRules({keyRule("paste", KeyPressMode::singlePress, kY.virtualKey, CVNModifierFlags::command)});
    window.clear();
    for (bool down : {true, false})
        ASSERT_TRUE(tap->postKeyboard(keyPost(kY.virtualKey, down, EventFlags::command, EventTags::action)).ok());
    xdotool("key x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    auto y = window.first(XCB_KEY_PRESS, kY.xKeycode);
    ASSERT_TRUE(y) << "the program's own chord reaches the window";
    EXPECT_TRUE(y->state & XCB_MOD_MASK_CONTROL);
    EXPECT_EQ(firedCount(), 0u);

    xdotool("key ctrl+y");
    EXPECT_TRUE(waitFired("paste"));
}

TEST_F(X11TapTest, CapsLockAsHyperFiresTheFourModifierChordAndLeavesTheLockOff) {
    manager->updateHyperKeyConfig(HyperKeyConfig{true, 57, true});
    manager->updateRules({keyRule("hyper r", KeyPressMode::singlePress, kR.virtualKey, CVNModifierFlags::hyper)});
    EXPECT_TRUE(manager->status().refused.empty());
    window.clear();
    xdotool("keydown Caps_Lock");
    xdotool("key r");
    xdotool("keyup Caps_Lock");
    ASSERT_TRUE(waitFired("hyper r"));
    xdotool("key a x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_FALSE(window.got(XCB_KEY_PRESS, kR.xKeycode));
    auto a = window.first(XCB_KEY_PRESS, kA.xKeycode);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->state & XCB_MOD_MASK_LOCK) << "Caps Lock stayed on";

    // Tapped alone it is Escape, and the lock stays off as well.
    window.clear();
    xdotool("key Caps_Lock");
    xdotool("key a x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_TRUE(window.got(XCB_KEY_PRESS, 9)) << "no Escape";
    a = window.first(XCB_KEY_PRESS, kA.xKeycode);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->state & XCB_MOD_MASK_LOCK);
}

TEST_F(X11TapTest, CapsLockHeldByAnotherClientIsRefusedYetItsLockIsStillUndone) {
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owner(xcb_connect(nullptr, nullptr), xcb_disconnect);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(owner.get())).data->root;
    ASSERT_EQ(xcb_request_check(owner.get(), xcb_grab_key_checked(owner.get(), 0, root, XCB_MOD_MASK_ANY,
                                                                  KEY_CAPSLOCK + 8, XCB_GRAB_MODE_ASYNC,
                                                                  XCB_GRAB_MODE_ASYNC)),
              nullptr);
    manager->updateHyperKeyConfig(HyperKeyConfig{true, 57, false});
    manager->updateRules({keyRule("hyper r", KeyPressMode::singlePress, kR.virtualKey, CVNModifierFlags::hyper)});
    EXPECT_EQ(manager->status().refused, (std::vector<InterestItem>{InterestItem::key(57)}));
    xdotool("keydown Caps_Lock");
    xdotool("key r");
    xdotool("keyup Caps_Lock");
    EXPECT_TRUE(waitFired("hyper r"));  // seen, though the key could not be held back
    window.clear();
    xdotool("key a x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    auto a = window.first(XCB_KEY_PRESS, kA.xKeycode);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->state & XCB_MOD_MASK_LOCK) << "Caps Lock stayed on";
}

TEST_F(X11TapTest, AReversedWheelIsTakenAndPostedAgainTheOtherWay) {
    // Reverse and glide, as a fresh configuration has it. X11 has no pixel glide: each notch is swallowed and
    // posted again, reversed, and the program's own notch goes through.
    manager->updateScrollConfig(ScrollConfig{});
    window.clear();
    xdotool("click 4");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_BUTTON_PRESS, 5); }));
    xdotool("click 7");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_BUTTON_PRESS, 6); }));
    EXPECT_FALSE(window.got(XCB_BUTTON_PRESS, 4));
    EXPECT_FALSE(window.got(XCB_BUTTON_PRESS, 7));
    EXPECT_EQ(firedCount(), 0u);
}

// The backend alone, with a callback of the test's own.
class X11TapDirectTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = X11InputTap::open(Environment::process());
        ASSERT_TRUE(opened.ok()) << opened.error().description;
        backend = std::move(opened).value();
        window.activate();
    }
    std::unique_ptr<X11InputTap> backend;
    TestWindow& window = sharedWindow();
};

TEST_F(X11TapDirectTest, PostedTextComesBackTypedAndTaggedWhileXdotoolCountsAsTheUser) {
    Guarded<std::vector<InputEvent>> seen;
    auto created = backend->createTap(eventMask({InputEventType::keyDown}), [&](InputEvent& event) {
        seen.withLock([&](std::vector<InputEvent>& all) { all.push_back(event); });
        return TapVerdict::pass;
    });
    ASSERT_TRUE(created.ok());
    for (bool down : {true, false}) {
        KeyboardPost post = keyPost(0, down, 0, EventTags::action);
        post.text = "ü€";
        ASSERT_TRUE(backend->postKeyboard(post).ok());
    }
    xdotool("key b");
    ASSERT_TRUE(eventually([&] { return seen.copy().size() >= 3; }));
    auto all = seen.copy();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].text, "ü");
    EXPECT_EQ(all[0].sourceUserData, EventTags::action);
    EXPECT_EQ(all[1].text, "€");
    EXPECT_EQ(all[1].sourceUserData, EventTags::action);
    EXPECT_EQ(all[2].text, "b");
    EXPECT_EQ(all[2].sourceUserData, 0);
    EXPECT_FALSE(all[2].canSwallow);

    ScrollPost pixels;
    pixels.unit = ScrollUnit::pixel;
    pixels.deltaY = 5;
    EXPECT_EQ(backend->postScroll(pixels).error().code,
              static_cast<std::int64_t>(InputTapErrorCode::unsupported));
    EXPECT_EQ(backend->postKeyboard(keyPost(63, true, 0, 0)).error().code,  // fn has no key here
              static_cast<std::int64_t>(InputTapErrorCode::invalidEvent));
    EXPECT_EQ(backend->capabilities(), (InputTapCapabilities{false, false, false}));
}

TEST_F(X11TapDirectTest, ACharacterPostedAsItsTwoSurrogateHalvesIsTypedOnce) {
    Guarded<std::vector<InputEvent>> seen;
    auto created = backend->createTap(eventMask({InputEventType::keyDown}), [&](InputEvent& event) {
        seen.withLock([&](std::vector<InputEvent>& all) { all.push_back(event); });
        return TapVerdict::pass;
    });
    ASSERT_TRUE(created.ok());
    // U+1F600 as the surrogates D83D and DE00, one down and up each, as the typing action posts it.
    for (const char* half : {"\xED\xA0\xBD", "\xED\xB8\x80"}) {
        for (bool down : {true, false}) {
            KeyboardPost post = keyPost(0, down, 0, EventTags::action);
            post.text = half;
            ASSERT_TRUE(backend->postKeyboard(post).ok());
        }
    }
    KeyboardPost lone = keyPost(0, true, 0, EventTags::action);
    lone.text = "\xED\xB8\x80";  // a second half with no first half
    EXPECT_EQ(backend->postKeyboard(lone).error().code, static_cast<std::int64_t>(InputTapErrorCode::invalidEvent));
    xdotool("key b");
    ASSERT_TRUE(eventually([&] { return seen.copy().size() >= 2; }));
    auto all = seen.copy();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, "\xF0\x9F\x98\x80");
    EXPECT_EQ(all[0].sourceUserData, EventTags::action);
    EXPECT_EQ(all[1].text, "b");
}

TEST_F(X11TapDirectTest, PointerMovesComeWithWhereThePointerIs) {
    Guarded<std::vector<InputEvent>> moves;
    auto created = backend->createTap(eventMask({InputEventType::mouseMoved}), [&](InputEvent& event) {
        moves.withLock([&](std::vector<InputEvent>& all) { all.push_back(event); });
        return TapVerdict::pass;
    });
    ASSERT_TRUE(created.ok());
    MousePost move;
    move.location = {300, 400};
    move.tag = EventTags::action;
    ASSERT_TRUE(backend->postMouse(move).ok());
    xdotool("mousemove_relative 7 3");
    ASSERT_TRUE(eventually([&] { return moves.copy().size() >= 2; }));
    auto all = moves.copy();
    EXPECT_EQ(all[0].location, (Point{300, 400}));
    EXPECT_EQ(all[0].sourceUserData, EventTags::action);
    EXPECT_EQ(all.back().location, (Point{307, 403}));
    EXPECT_EQ(all.back().sourceUserData, 0);
    MousePost notMouse;
    notMouse.type = InputEventType::keyDown;
    EXPECT_EQ(backend->postMouse(notMouse).error().code, static_cast<std::int64_t>(InputTapErrorCode::invalidEvent));
}

TEST_F(X11TapDirectTest, APressOfAKeyAlreadyDownIsAnAutoRepeatAndModifierKeysChangeTheFlags) {
    Guarded<std::vector<InputEvent>> keys;
    auto created = backend->createTap(kEveryInputEvent, [&](InputEvent& event) {
        if (isKeyboardEventType(event.type)) keys.withLock([&](std::vector<InputEvent>& all) { all.push_back(event); });
        return TapVerdict::pass;
    });
    ASSERT_TRUE(created.ok());
    xdotool("keydown shift keydown k keydown k keyup k keyup shift");
    ASSERT_TRUE(eventually([&] { return keys.copy().size() >= 5; }));
    auto all = keys.copy();
    ASSERT_EQ(all.size(), 5u);
    struct Expected {
        InputEventType type;
        std::uint16_t keyCode;
        bool repeat;
        std::uint64_t flags;
    };
    const Expected expected[] = {
        {InputEventType::flagsChanged, 56, false, EventFlags::shift},
        {InputEventType::keyDown, kK.virtualKey, false, EventFlags::shift},
        {InputEventType::keyDown, kK.virtualKey, true, EventFlags::shift},
        {InputEventType::keyUp, kK.virtualKey, false, EventFlags::shift},
        {InputEventType::flagsChanged, 56, false, 0},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(all[i].type, expected[i].type) << i;
        EXPECT_EQ(all[i].keyCode, expected[i].keyCode) << i;
        EXPECT_EQ(all[i].isAutoRepeat, expected[i].repeat) << i;
        EXPECT_EQ(all[i].flags(), expected[i].flags) << i;
    }
    EXPECT_EQ(all[1].text, "K");
}

TEST_F(X11TapDirectTest, ASlowCallbackIsOverruledByTheWatchdogAndToldSo) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::vector<InputEventType> types;
    std::unique_ptr<ActiveTap> active;
    auto created = backend->createTap(kEveryInputEvent, [&](InputEvent& event) {
        std::unique_lock lock(mutex);
        types.push_back(event.type);
        changed.notify_all();
        if (event.type == InputEventType::keyDown && event.keyCode == kK.virtualKey)
            changed.wait_for(lock, 5s, [&] { return release; });
        return TapVerdict::swallow;
    });
    ASSERT_TRUE(created.ok());
    active = std::move(created).value();
    ASSERT_EQ(active->setInterest({InterestItem::chord(kK.virtualKey, {})}).front().granted, true);
    window.clear();
    xdotool("key k");
    // The callback still holds the press, yet the window gets it.
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_PRESS, kK.xKeycode); }));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return std::count(types.begin(), types.end(), InputEventType::tapDisabledByTimeout) == 1;
    }));
    EXPECT_FALSE(active->isEnabled());
    active.reset();
}

TEST_F(X11TapDirectTest, ATapDestroyedInItsOwnCallbackLetsItsGrabsGo) {
    Guarded<std::unique_ptr<ActiveTap>> active;
    std::atomic<int> calls{0};
    auto created = backend->createTap(kEveryInputEvent, [&](InputEvent& event) {
        if (event.type != InputEventType::keyDown) return TapVerdict::pass;
        ++calls;
        auto self = active.withLock([](std::unique_ptr<ActiveTap>& tap) { return std::move(tap); });
        self.reset();
        return TapVerdict::swallow;
    });
    ASSERT_TRUE(created.ok());
    auto granted = active.withLock([&](std::unique_ptr<ActiveTap>& tap) {
        tap = std::move(created).value();
        return tap->setInterest({InterestItem::chord(kK.virtualKey, {})}).front().granted;
    });
    ASSERT_TRUE(granted);
    xdotool("key k");
    ASSERT_TRUE(eventually([&] { return calls == 1; }));
    window.clear();
    xdotool("key k x");
    ASSERT_TRUE(eventually([&] { return window.got(XCB_KEY_RELEASE, kX.xKeycode); }));
    EXPECT_TRUE(window.got(XCB_KEY_PRESS, kK.xKeycode));
    EXPECT_EQ(calls, 1);
    // A new tap can start once the old one is gone.
    EXPECT_TRUE(backend->createTap(kEveryInputEvent, [](InputEvent&) { return TapVerdict::pass; }).ok());
}

TEST_F(X11TapDirectTest, AThousandChordsAreAllTakenAndAOneChordChangeMovesOnlyThatChord) {
    auto created = backend->createTap(kEveryInputEvent, [](InputEvent&) { return TapVerdict::pass; });
    ASSERT_TRUE(created.ok());
    std::unique_ptr<ActiveTap> active = std::move(created).value();
    std::vector<InterestItem> items = test::manyChords(1000);
    ASSERT_EQ(items.size(), 1000u);
    auto allGranted = [](const std::vector<InterestAnswer>& answers) {
        return std::all_of(answers.begin(), answers.end(),
                           [](const InterestAnswer& a) { return a.granted && a.refusedLockStates.empty(); });
    };
    auto answers = active->setInterest(items);
    ASSERT_EQ(answers.size(), items.size());
    EXPECT_TRUE(allGranted(answers));
    auto variants = [](const InterestItem& item) { return X11InputMapping::grabsFor(item, XModifierMasks{}); };

    // Every lock variant of the first, a middle and the last chord is the tap's.
    OtherClient other;
    for (std::size_t index : {std::size_t{0}, std::size_t{499}, std::size_t{999}})
        for (const XGrab& g : variants(items[index])) EXPECT_FALSE(other.grabKey(g)) << index;

    // One chord changes: the old one is free again, the new one taken, the rest kept.
    const InterestItem replacement =
        InterestItem::chord(kK.virtualKey, CVNModifierFlags::command | CVNModifierFlags::option |
                                               CVNModifierFlags::control | CVNModifierFlags::shift);
    ASSERT_EQ(std::count(items.begin(), items.end(), replacement), 0);
    std::vector<InterestItem> changed = items;
    changed[499] = replacement;
    answers = active->setInterest(changed);
    EXPECT_TRUE(allGranted(answers));
    EXPECT_EQ(answers[499].item, replacement);
    for (const XGrab& g : variants(items[499])) {
        EXPECT_TRUE(other.grabKey(g));
        other.ungrabKey(g);
    }
    for (const XGrab& g : variants(replacement)) EXPECT_FALSE(other.grabKey(g));
    for (const XGrab& g : variants(items[0])) EXPECT_FALSE(other.grabKey(g));
    EXPECT_EQ(active->currentAnswers(), std::optional{answers});
}

TEST_F(X11TapDirectTest, DroppingAChordOrTheWholeKeyOfTheSameKeyLeavesTheOtherWhole) {
    auto created = backend->createTap(kEveryInputEvent, [](InputEvent&) { return TapVerdict::pass; });
    ASSERT_TRUE(created.ok());
    std::unique_ptr<ActiveTap> active = std::move(created).value();
    const InterestItem wholeKey = InterestItem::key(kK.virtualKey);
    const InterestItem chord = InterestItem::chord(kK.virtualKey, CVNModifierFlags::command);
    struct Case {
        const char* name;
        InterestItem kept;
        std::uint16_t freeAfter;  // X modifiers another client may then have K with (0xFFFF: none)
    };
    // The chord's ungrab punches a hole in the any-modifier grab, the any-modifier ungrab takes the chord with it:
    // either way what stays is whole.
    const Case cases[] = {
        {"the chord dropped", wholeKey, 0xFFFF},
        {"the whole key dropped", chord, XCB_MOD_MASK_SHIFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(active->setInterest({wholeKey, chord}).size(), 2u);
        auto answers = active->setInterest({c.kept});
        ASSERT_TRUE(answers.front().granted);
        EXPECT_TRUE(answers.front().refusedLockStates.empty());
        OtherClient other;
        for (std::uint16_t locks : kLockVariants)
            EXPECT_FALSE(other.grabKey(kK.xKeycode, XCB_MOD_MASK_CONTROL | locks)) << "Control+K is not held";
        if (c.freeAfter != 0xFFFF)
            EXPECT_TRUE(other.grabKey(kK.xKeycode, c.freeAfter));
        else
            EXPECT_FALSE(other.grabKey(kK.xKeycode, XCB_MOD_MASK_SHIFT));
    }
}

// A tap on an X server of the test's own, which the test then kills (the shared session lives on).
class X11TapLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.display()) << server.failure();
        auto opened = X11InputTap::open(MapEnvironment{{"DISPLAY", *server.display()}});
        ASSERT_TRUE(opened.ok()) << opened.error().description;
        backend = std::move(opened).value();
    }
    static std::int64_t unavailable() { return static_cast<std::int64_t>(InputTapErrorCode::unavailable); }

    test::PrivateXServer server;
    std::unique_ptr<X11InputTap> backend;
};

TEST_F(X11TapLossTest, TheTapIsSwitchedOffForGoodWithTheReason) {
    Guarded<std::vector<InputEventType>> notices;
    auto created = backend->createTap(kEveryInputEvent, [&](InputEvent& event) {
        if (isTapNotification(event.type)) notices.withLock([&](auto& all) { all.push_back(event.type); });
        return TapVerdict::pass;
    });
    ASSERT_TRUE(created.ok());
    std::unique_ptr<ActiveTap> active = std::move(created).value();
    ASSERT_TRUE(active->setInterest({InterestItem::chord(kK.virtualKey, CVNModifierFlags::command)}).front().granted);
    EXPECT_FALSE(active->failure());

    server.kill();
    ASSERT_TRUE(eventually([&] { return !notices.copy().empty(); })) << "no disabled notification";
    EXPECT_EQ(notices.copy().size(), 1u);
    EXPECT_FALSE(active->isEnabled());
    active->setEnabled(true);
    EXPECT_FALSE(active->isEnabled());
    auto failure = active->failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain, kInputTapErrorDomain);
    EXPECT_EQ(failure->code, unavailable());
    EXPECT_FALSE(active->setInterest({InterestItem::chord(kK.virtualKey, {})}).front().granted);
    EXPECT_EQ(backend->postKeyboard(keyPost(kK.virtualKey, true, 0, 0)).error().code, unavailable());
    active.reset();
}

TEST_F(X11TapLossTest, TheManagerStopsAndReportsTheLossForTheApplicationToShow) {
    Guarded<std::vector<bool>> reports;
    CGEventTapManager::Callbacks callbacks([](const TriggerRule&) {});
    callbacks.onTapStatusChanged = [&](bool running) {
        reports.withLock([&](std::vector<bool>& all) { all.push_back(running); });
    };
    VirtualClock clock;
    ManualExecutor executor{clock};
    ManualExecutor ticks{clock};
    auto manager = CGEventTapManager::create({*backend, executor, clock, &ticks}, callbacks);
    ASSERT_TRUE(manager->start());
    manager->updateRules({keyRule("bound", KeyPressMode::singlePress, kK.virtualKey, CVNModifierFlags::command)});
    EXPECT_TRUE(manager->status().refused.empty());

    server.kill();
    ASSERT_TRUE(eventually([&] { return !manager->status().isRunning; })) << "the manager still reports a tap";
    auto status = manager->status();
    ASSERT_TRUE(status.lastError);
    EXPECT_EQ(status.lastError->code, unavailable());
    EXPECT_FALSE(status.lastError->description.empty());
    EXPECT_EQ(reports.copy(), (std::vector<bool>{true, false}));

    // A new start fails the same way and says so.
    EXPECT_FALSE(manager->start());
    ASSERT_TRUE(manager->status().lastError);
    EXPECT_EQ(manager->status().lastError->code, unavailable());
}

// This machine has no input devices to open, so the session's X server serves, and the choice says so.
TEST(InputBackendChoice, WithoutReadableDevicesTheXServerServesAndTheLogSaysSo) {
    if (probeEvdevAccess().usable()) GTEST_SKIP() << "this machine lets the evdev backend run";
    std::vector<std::string> lines;
    auto choice =
        chooseLinuxInputBackend(Environment::process(), [&](const std::string& line) { lines.push_back(line); });
    ASSERT_NE(choice.tap, nullptr) << choice.reason;
    EXPECT_EQ(choice.name, kX11BackendName);
    EXPECT_FALSE(choice.tap->capabilities().swallowAny);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Input backend: X11 (", 0), 0u) << lines.back();
}

}  // namespace
}  // namespace cvn::linux_backend
