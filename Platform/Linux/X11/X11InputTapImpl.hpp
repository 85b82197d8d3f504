#pragma once
// The X11 input tap's insides, shared by its two source files: X11InputTap.cpp (opening, the port, taps, interest,
// the callback and its answers) and X11InputTapEvents.cpp (reading the connection and turning what it says into
// events). Private to the backend.

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "Platform/Linux/X11/X11DeviceFacts.hpp"
#include "Platform/Linux/X11/X11GrabSet.hpp"
#include "Platform/Linux/X11/X11InputMapping.hpp"
#include "Platform/Linux/X11/X11InputPoster.hpp"
#include "Platform/Linux/X11/X11InputTap.hpp"
#include "Platform/Linux/X11/X11PostLedger.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "Platform/Linux/X11/XkbTypedText.hpp"

namespace cvn::linux_backend {

struct X11InputTap::Impl {
    // One event read from the tap connection, with what its raw twin already worked out.
    struct Incoming {
        XcbReply<xcb_generic_event_t> event;
        std::optional<InputEvent> prepared;  // a grabbed event paired with its raw event
        bool quiet = false;                  // answered without the callback (a wheel release, a repeated release)
        bool quietSwallows = false;
        std::shared_ptr<XkbTypedText::Keymap> keymap;  // a keymap change: the keymap as it was when it was read
        std::optional<XModifierMasks> masks;
    };

    struct TapRecord {
        std::uint64_t id = 0;
        InputEventMask mask = 0;
        std::shared_ptr<TapCallback> callback;
        bool enabled = true;
    };

    struct Shared {
        std::optional<TapRecord> tap;
        std::uint64_t nextTapId = 1;
        bool lost = false;
        std::vector<InterestAnswer> answers;  // of the tap's interest, as the grabs stand now
        Cancellable retryTimer;               // the refused grabs are tried again while a tap runs
    };

    // The grabbed event the server holds for an answer: the tap thread and the watchdog race to answer it.
    struct PendingAnswer {
        std::uint64_t serial = 0;
        bool open = false;
        bool keyboard = true;
        bool timedOut = false;
    };

    Impl(const Environment& environment, Executor* retryTimer);
    ~Impl();

    Status connect(const Environment& environment);

    // Tap thread.
    void pump();
    void admit(xcb_generic_event_t* event);
    void handle(Incoming& incoming);
    void handleRawKey(const xcb_input_raw_key_press_event_t* raw, bool press);
    void handleRawButton(const xcb_input_raw_button_press_event_t* raw, bool press);
    void handleRawMotion(const xcb_input_raw_button_press_event_t* raw, bool coalesce);
    void handleCoreKey(Incoming& incoming);
    void handleCoreButton(Incoming& incoming);
    void handleXkb(Incoming& incoming);
    void refreshDevices();
    Incoming* findCore(std::uint8_t type, std::uint8_t detail, xcb_timestamp_t time);
    bool mayBeGrabbed(std::uint8_t type, std::uint8_t detail) const;
    std::optional<X11PostLedger::Mark> markOf(std::uint16_t sourceId, X11PostLedger::Kind kind, std::uint32_t detail);
    InputEvent keyEvent(std::uint8_t keycode, bool press, bool isAutoRepeat, const std::optional<X11PostLedger::Mark>& mark);
    std::uint64_t currentFlags() const;
    Point queryPointer();
    // Event space starts at the primary monitor's top left, wherever it is on the root window; the pointer is kept in
    // root coordinates and converted as an event leaves.
    void readPrimaryOrigin();
    Point eventSpace(Point root) const { return {root.x - primaryOrigin.x, root.y - primaryOrigin.y}; }
    TapVerdict deliver(InputEvent& event);
    // `key`: the grabbed key press, masked for the focused window when it is swallowed (below).
    TapVerdict deliverGrabbed(InputEvent& event, bool keyboard, const xcb_key_press_event_t* key = nullptr);
    void answer(bool keyboard, bool swallow);
    void maskModifierTap(const xcb_key_press_event_t& key);
    void afterKey(std::uint8_t keycode, bool press);
    void watchdogFired(std::uint64_t serial);
    void lose();

    // Grabs (tap thread).
    std::vector<InterestAnswer> applyInterest(std::uint64_t tapId, std::vector<InterestItem> items);
    void retryGrabs();
    void publishAnswers();
    void releaseGrabs();
    void useMasks(const XModifierMasks& now);

    // Taps (any thread).
    void startRetries();
    void removeTap(std::uint64_t id);

    static Error lostError() { return X11InputPoster::lostError(); }

    const std::string locale;
    xcb_connection_t* tapConnection = nullptr;
    xcb_window_t root = 0;
    std::uint8_t xiOpcode = 0;
    std::uint8_t xkbFirstEvent = 0;
    std::uint8_t randrFirstEvent = 0;  // 0: no RandR

    Guarded<Shared> shared;
    Guarded<PendingAnswer> pendingAnswer;

    // Tap-thread state.
    std::deque<Incoming> inbox;
    std::set<std::uint8_t> heldKeys;
    std::set<std::int64_t> heldButtons;
    Point pointer;        // root coordinates
    Point primaryOrigin;  // the primary monitor's top left, root coordinates
    XModifierMasks masks;
    X11DeviceFacts devices;
    ScrollValuatorLines valuatorLines;
    std::unique_ptr<XkbTypedText> typedText;
    std::unique_ptr<X11GrabSet> grabs;
    std::optional<std::uint64_t> interestTap;     // the tap whose interest the grabs hold
    std::optional<std::uint8_t> keyboardGrabKey;  // the key whose press started the passive grab in force
    std::set<std::uint8_t> grabbedButtons;        // buttons down under the passive pointer grab in force
    std::optional<bool> capsLockToRestore;  // a swallowed Caps Lock press: the lock state before it
    std::uint64_t answerSerial = 0;

    std::atomic<bool> closing{false};
    std::unique_ptr<SerialQueue> watchdog;
    std::unique_ptr<SerialQueue> queue;  // the tap thread
    std::unique_ptr<X11InputPoster> poster;  // its spares are restored on the tap thread
    Executor* retryExecutor;             // the refused grabs' timer; null: the tap thread
    Cancellable readWatch;
};

}  // namespace cvn::linux_backend
