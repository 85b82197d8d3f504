#pragma once
// Port: the session's keyboard, mouse and scroll input. A tap sees each event before the system does and answers
// pass, pass changed or swallow; the program posts events of its own, tagged, and they come back through the tap.
//
// Not every backend can do everything (on a shared X11 desktop only grabbed input can be held back, and nothing can
// be changed in flight): capabilities() says what it can honour, each event says what can be done with it
// (InputEvent::canSwallow, canChange), and the tap's interest names the input the owner may need to swallow so
// that the backend can arrange to take it, answering item by item whether it could.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "CVNKit/Platform/InputEvent.hpp"

namespace cvn {

inline constexpr const char* kInputTapErrorDomain = "CVNInputTap";

enum class InputTapErrorCode : std::int64_t {
    permissionDenied = 1,  // the session does not let this program see or hold back input
    tapExists = 2,         // the backend runs one tap at a time
    unsupported = 3,       // a post the backend cannot make (pixel scrolls on X11)
    invalidEvent = 4,      // a post record that describes no event of its kind
    unavailable = 5,       // the backend lost its connection to the desktop
};

enum class TapVerdict {
    pass,         // the event goes on as it came (changes the callback made to it are dropped)
    passChanged,  // the event goes on as the callback left it
    swallow,      // the event goes no further
};

// Called for each event of the mask and for the two notifications, on the backend's tap thread, one event at a
// time. It must be quick: every key press of the session waits for it.
using TapCallback = std::function<TapVerdict(InputEvent& event)>;

struct InputTapCapabilities {
    bool swallowAny = true;        // false: only input named by the interest can be swallowed
    bool changeInFlight = true;    // false: no event can be changed on its way
    bool postPixelScrolls = true;  // false: postScroll takes line amounts only

    bool operator==(const InputTapCapabilities&) const = default;
};

// Input the owner may need to swallow.
struct InterestItem {
    enum class Kind {
        keyChord,       // a key with exactly these modifiers, or with any (no modifiers given)
        mouseButton,    // a button number (100 and 101 for the wheel tilted left and right) with exactly these
                        // modifiers, or with any
        scrollWheel,    // stepped wheel scrolling, both axes
        wholeKeyboard,  // every key event, while a shortcut is being recorded
    };

    Kind kind = Kind::keyChord;
    std::uint16_t keyCode = 0;
    std::int64_t buttonNumber = 0;
    std::optional<CVNModifierFlags> modifiers;

    static InterestItem chord(std::uint16_t keyCode, CVNModifierFlags modifiers) {
        return {Kind::keyChord, keyCode, 0, modifiers};
    }
    // The key whatever the modifiers (the Hyper key's source key). Taking it also takes every key event from its
    // press to its release, so the keys pressed while it is held can be swallowed too.
    static InterestItem key(std::uint16_t keyCode) { return {Kind::keyChord, keyCode, 0, std::nullopt}; }
    // A button with exactly these modifiers; taking it also takes the mouse until the button is released.
    static InterestItem mouseButton(std::int64_t buttonNumber, CVNModifierFlags modifiers) {
        return {Kind::mouseButton, 0, buttonNumber, modifiers};
    }
    static InterestItem anyMouseButton(std::int64_t buttonNumber) {
        return {Kind::mouseButton, 0, buttonNumber, std::nullopt};
    }
    static InterestItem scrollWheel() { return {Kind::scrollWheel, 0, 0, std::nullopt}; }
    static InterestItem wholeKeyboard() { return {Kind::wholeKeyboard, 0, 0, std::nullopt}; }

    bool operator==(const InterestItem&) const = default;
};

// States of the lock keys, as a combination (0: both off). A backend that takes a chord in each lock state apart
// (X11) may be refused some states and not others.
namespace LockKeys {
inline constexpr std::uint8_t capsLock = 1;
inline constexpr std::uint8_t numLock = 2;
}  // namespace LockKeys

struct InterestAnswer {
    InterestItem item;
    bool granted = false;  // false: the backend cannot take it (another program holds it); the input is still seen
    // Granted, but not while the lock keys are in these states: another program holds the chord then.
    std::vector<std::uint8_t> refusedLockStates = {};

    bool operator==(const InterestAnswer&) const = default;
};

// A running tap. Destroying it removes the tap: once the destructor returns the callback is not running and is
// never called again. Destroyed inside its own callback, the tap goes when that call returns. It must not outlive
// the InputTap that made it.
class ActiveTap {
public:
    virtual ~ActiveTap() = default;

    // A tap starts enabled. After a disabled notification it is off, and every event goes on untouched without
    // reaching the callback, until it is enabled again (the callback itself may do that). Any thread.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;

    // Replaces the whole interest and answers for each item, in the order given. Applies from the next event on.
    // Any thread. A backend that can swallow anything grants everything.
    virtual std::vector<InterestAnswer> setInterest(std::vector<InterestItem> items) = 0;

    // The answers for the interest in force as they stand now, for a backend that keeps trying what it was refused
    // and may since have taken it; none: the answers of setInterest stand. Any thread.
    virtual std::optional<std::vector<InterestAnswer>> currentAnswers() const { return std::nullopt; }

    // Why the tap stopped for good (the backend lost its connection to the desktop), else none. Such a tap has sent
    // one disabled notification; enabling it again does nothing, and the owner should let it go. Any thread.
    virtual std::optional<Error> failure() const { return std::nullopt; }
};

class InputTap {
public:
    virtual ~InputTap() = default;

    virtual InputTapCapabilities capabilities() const = 0;

    // Starts a tap for the event types of `mask` (see eventMaskBit); the two notifications come whatever the mask.
    // Fails with permissionDenied when the session refuses, tapExists while another tap of this backend runs.
    virtual Result<std::unique_ptr<ActiveTap>> createTap(InputEventMask mask, TapCallback callback) = 0;

    // Post events as if the user made them, from any thread. They go through the tap (with their tag in the source
    // user data) before they reach the system, after the event being handled when the tap itself posts. A failed
    // post has posted nothing.
    virtual Status postKeyboard(const KeyboardPost& post) = 0;
    virtual Status postMouse(const MousePost& post) = 0;
    virtual Status postScroll(const ScrollPost& post) = 0;

    // The screens' frames in event coordinates, once the displays are known and whenever they change. A backend
    // that cannot read the pointer's position keeps its estimate on them; the others need nothing.
    virtual void setScreens(const std::vector<Rect>& screens) { (void)screens; }
};

}  // namespace cvn
