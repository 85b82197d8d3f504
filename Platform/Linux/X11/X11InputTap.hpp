#pragma once
// The input tap on an X11 desktop, through XCB alone.
//
// X11 lets a program hold back only what it grabbed, and change nothing in flight, so the tap works in two ways:
// - The interest (chords, buttons, the Hyper key's source key, the wheel) is taken with synchronous passive grabs
//   on the root window, chords with every Caps Lock and Num Lock variant, each granted on its own (X11GrabSet).
//   What another client holds is tried again every kGrabRetryInterval, as nothing tells us when it lets go; the
//   tap's current answers say what is taken. A grabbed event waits in the server
//   while the callback decides; pass replays it to the window it was meant for, swallow drops it. A grab holds the
//   keyboard (or the pointer) from the press to the release, so what comes in between is grabbed too. If the
//   callback has not answered after kWatchdogLimit the event is replayed and the callback, once it returns, gets
//   tapDisabledByTimeout. While a shortcut is recorded (wholeKeyboard) the keyboard is grabbed outright: every key
//   event is swallowed, whatever the callback answers.
// - Everything else is watched through XInput2 raw events on the root window and cannot be swallowed. A grabbed
//   event shows up as a raw event too; each physical event reaches the callback once. Server autorepeat is made
//   detectable on the tap's connection, so a held key comes as press, repeated presses (flagged), release.
// - A lost connection (the X server went away) switches the tap off for good: the callback gets one disabled
//   notification and the tap's failure() says why.
// Key codes come from the positional table (X keycode = evdev + 8), modifiers from ModifierMap, typed text from
// xkbcommon with the live keymap and compose. A swallowed Caps Lock press leaves the lock as it was. Locations are
// in event space, from the primary monitor's top left (followed through RandR as monitors change), as the windows
// and the displays have them; posted mouse events are placed the same way.
//
// Posting goes through XTest on a second connection (X11InputPoster). Its ledger of what was posted gives the
// program's own events their tags when they come back; events of other XTest clients (xdotool) count as the user's.
//
// Threads: the tap thread ("com.corvane.eventtap") owns the tap connection and runs the callback; setInterest and
// the posts may be called from any thread. One tap at a time; taps must be gone before the backend.

#include <chrono>
#include <memory>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Platform/InputTap.hpp"
#include "Platform/Linux/X11/X11InputPoster.hpp"

namespace cvn {
class Environment;
class Executor;
}

namespace cvn::linux_backend {

class X11InputTap final : public InputTap {
public:
    static constexpr std::chrono::milliseconds kWatchdogLimit{50};
    static constexpr std::chrono::milliseconds kSpareKeyHold = X11InputPoster::kSpareKeyHold;
    // How often grabs another client held are tried again.
    static constexpr std::chrono::seconds kGrabRetryInterval{3};

    // Connects to $DISPLAY (through the environment, which also names the locale for compose sequences). Fails
    // with `unavailable` without a display, XInput 2.2, XTest or XKB. `grabRetryTimer` runs the retry ticks (a
    // test's executor); none: the tap thread's own timer.
    static Result<std::unique_ptr<X11InputTap>> open(const Environment& environment,
                                                     Executor* grabRetryTimer = nullptr);
    ~X11InputTap() override;
    X11InputTap(const X11InputTap&) = delete;
    X11InputTap& operator=(const X11InputTap&) = delete;

    InputTapCapabilities capabilities() const override;
    Result<std::unique_ptr<ActiveTap>> createTap(InputEventMask mask, TapCallback callback) override;
    Status postKeyboard(const KeyboardPost& post) override;
    Status postMouse(const MousePost& post) override;
    Status postScroll(const ScrollPost& post) override;

    struct Impl;

private:
    explicit X11InputTap(std::shared_ptr<Impl> impl);
    class Tap;

    std::shared_ptr<Impl> impl_;
};

}  // namespace cvn::linux_backend
