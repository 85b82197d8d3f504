#pragma once
// The input tap over evdev and uinput: while a tap runs, every keyboard and pointer node is taken (grabbed), its
// events go through the tap callback and what passes goes on through one output (uinput) device. So the tap can
// swallow anything, change anything in flight and post pixel scrolls (as high-resolution wheel amounts).
//
// Threads: one tap thread ("com.corvane.eventtap", a SerialQueue watching the device descriptors) reads the
// devices, runs the callback one event at a time and writes the output. The program's posts join the same thread
// with their tags (kept with each post on its way through, so they come back tagged); a post made by the callback
// goes through right after the event being handled.
//
// Devices: nodes that appear while the tap runs are taken, nodes that go are let go and their held keys released.
// A node is taken only once none of its keys is down (taking a key held down would leave its press with the
// desktop and its release with the output), and after lost events its held keys are compared afresh.
//
// Touchpads, tablets and touch screens are read without taking them: the desktop keeps its own reading of them,
// and the tap sees an estimate of their pointer, clicks and scrolling (EvdevObservedPointer) as events it cannot
// swallow or change.
//
// The pointer: inside an X session the X server says where it is (read after motion); otherwise raw motion is
// added up and kept on the screens the program hands over.
//
// Stopping: when the tap goes (its handle destroyed) or fails (the output cannot be written, or the callback
// throws), the output releases every key and button it holds, so nothing stays down, and the devices are let go.
// A failure switches the tap off and tells the callback (tapDisabledByTimeout); enabling it again takes the devices
// again. The output device itself lives until the backend goes, so posts still work without a tap; before the
// first tap there is none and posts fail as unavailable.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Platform/InputTap.hpp"
#include "Platform/Linux/Evdev/EvdevDevices.hpp"
#include "Platform/Linux/Evdev/EvdevKeymap.hpp"

namespace cvn::linux_backend {

struct TranslatedEvent;

struct EvdevInputTapOptions {
    std::shared_ptr<const EvdevKeymap> keymap;  // null: events carry no text and text cannot be posted
    std::optional<Point> pointer;               // where the pointer is taken to start; unset: on the first screen
    std::vector<Rect> pointerScreens;           // the screens the pointer stays on, if known
    // The pointer's true position (the X server's word), read on the tap thread after the pointer moved; null
    // without an X server, and the pointer is then followed from raw motion.
    std::function<std::optional<Point>()> pointerSource;
    bool followSuspend = true;  // after the machine slept, compare every device's held keys
    // Where the watchdog of a late callback runs; null: a queue of the tap's own.
    Executor* watchdog = nullptr;
};

class EvdevInputTap final : public InputTap {
public:
    // A callback that has not answered after this long loses its event: the event goes on as it came, the devices
    // are let go (so a callback that never answers cannot hold the keyboard), and when the callback returns its
    // answer is dropped and it gets tapDisabledByTimeout. Enabling the tap again takes the devices again.
    static constexpr std::chrono::milliseconds kWatchdogLimit{50};

    EvdevInputTap(std::unique_ptr<EvdevDeviceFolder> folder, EvdevInputTapOptions options);
    // Taps made here must be gone first. Releases what the output holds and removes it.
    ~EvdevInputTap() override;
    EvdevInputTap(const EvdevInputTap&) = delete;
    EvdevInputTap& operator=(const EvdevInputTap&) = delete;

    InputTapCapabilities capabilities() const override;
    // permissionDenied when the output cannot be made, or when there are nodes and none of them can be opened.
    Result<std::unique_ptr<ActiveTap>> createTap(InputEventMask mask, TapCallback callback) override;
    Status postKeyboard(const KeyboardPost& post) override;
    Status postMouse(const MousePost& post) override;
    Status postScroll(const ScrollPost& post) override;

    // Compares every taken device's held keys with what the tap announced and releases what went up unseen.
    void resynchronise();
    // Waits until everything queued so far on the tap thread has been through. Does nothing on the tap thread.
    void settle();
    // The devices taken now.
    std::size_t takenDeviceCount() const;
    // Re-seats the pointer estimate (relative motion is added to it).
    void setPointer(Point location);
    // The screens the pointer estimate stays on (the program hands them once the displays are known).
    void setScreens(const std::vector<Rect>& screens) override;

private:
    class Tap;
    struct Core;
    struct TapRecord {
        std::uint64_t id = 0;
        InputEventMask mask = 0;
        std::shared_ptr<TapCallback> callback;
        bool enabled = true;
    };
    struct State {
        std::optional<TapRecord> tap;
        std::uint64_t nextTapId = 1;
        bool outputReady = false;
        std::size_t takenDevices = 0;
    };

    void removeTap(std::uint64_t id);
    Executor& watchdog();
    void setTapEnabled(std::uint64_t id, bool enabled);
    bool tapEnabled(std::uint64_t id) const;
    // The post as an event, made on the tap thread; one the callback makes goes through right after its event.
    Status enqueuePost(std::function<TranslatedEvent(Core&)> make);

    const EvdevInputTapOptions options_;
    Guarded<State> state_;
    std::unique_ptr<Core> core_;                // touched on the tap thread only
    std::unique_ptr<SerialQueue> ownWatchdog_;  // after the core: its thread stops before the core goes
    SerialQueue queue_;                         // last: its thread stops before the rest goes
};

}  // namespace cvn::linux_backend
