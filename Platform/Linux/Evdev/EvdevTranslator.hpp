#pragma once
// From evdev event streams to the input tap's events. Each device's records are gathered into frames (up to
// SYN_REPORT); a frame becomes, in this order, one pointer motion, one event per key or button record, and one
// scroll event. Keys take their virtual key code from the one key position table and their text from xkbcommon;
// modifier keys (and caps lock) become flags-changed events and set the flags of every later event, across devices.
//
// Lost events (SYN_DROPPED): the rest of that frame is dropped, and the caller hands the device's held keys to
// resync(). Keys announced down that are up by then get their release, so nothing stays down; keys that went down
// while events were lost count for nothing until they are released and pressed again, so no event is made up.
//
// Scrolling: REL_WHEEL and REL_HWHEEL are notches (lines; horizontal is a wheel tilt). REL_*_HI_RES come in 120ths
// of a notch: a frame whose high-resolution amounts are whole notches matching its line amounts (a plain wheel, to
// which the kernel adds the high-resolution values) is a stepped wheel event; any other is continuous, its point
// deltas the high-resolution amounts. One notch is kPointsPerNotch points.
//
// Not thread-safe: one translator belongs to the tap thread.

#include <linux/input.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Platform/InputEvent.hpp"
#include "Platform/Linux/Evdev/EvdevKeymap.hpp"

namespace cvn::linux_backend {

// One evdev record with no time (the kernel stamps what a device emits).
inline input_event evdevRecord(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

using EvdevDeviceId = std::uint32_t;

inline constexpr double kPointsPerNotch = 36;  // a notch scrolls as far as one smoothed wheel step
inline constexpr std::int32_t kHighResolutionPerNotch = 120;

// The stored button number of an evdev button (left 0, right 1, middle 2, side 3, extra 4, forward 5, back 6,
// task 7), and back.
std::optional<std::int64_t> buttonNumberForEvdev(std::uint16_t code);
std::optional<std::uint16_t> evdevForButtonNumber(std::int64_t buttonNumber);

// What an event came from, so that it can go on as it came or be rebuilt after a change.
struct EvdevOrigin {
    enum class Kind { key, button, motion, scroll, raw };
    Kind kind = Kind::raw;
    std::vector<input_event> records;  // the device's records for this event, without SYN_REPORT
    std::uint16_t code = 0;            // key or button: its evdev code
    std::int32_t value = 0;            // key or button: 0 release, 1 press, 2 repeat
    std::int32_t dx = 0;               // motion: the relative movement
    std::int32_t dy = 0;
    bool posted = false;  // the program's own event: always rebuilt, and its text typed
};

struct TranslatedEvent {
    InputEvent event;
    EvdevOrigin origin;
    // False for records with no place in the tap's events (keys with no virtual key code, other event types):
    // they go straight on.
    bool tappable = true;
};

class EvdevTranslator {
public:
    // A null keymap types no text.
    explicit EvdevTranslator(std::shared_ptr<const EvdevKeymap> keymap);

    struct FeedResult {
        std::vector<TranslatedEvent> events;
        bool needsResync = false;  // a frame was lost: call resync() with the device's held keys
    };
    // One record of a device's stream; events come out when its frame ends.
    FeedResult feed(EvdevDeviceId device, const input_event& record);
    // After lost events: the keys and buttons (evdev codes) the device holds now.
    std::vector<TranslatedEvent> resync(EvdevDeviceId device, const std::set<std::uint16_t>& heldNow);
    // The device went away: the release of everything it held.
    std::vector<TranslatedEvent> removeDevice(EvdevDeviceId device);
    // Keys and buttons announced down on the device.
    std::set<std::uint16_t> heldBy(EvdevDeviceId device) const;

    // The caps lock state the desktop has; the tap sets it when a caps lock press reaches the desktop or not.
    bool capsLockOn() const { return capsLockOn_; }
    void setCapsLockOn(bool on) { capsLockOn_ = on; }

    // Where the pointer is. With a source (the X server's word) it is read from there at the start of a frame
    // after the pointer moved; otherwise it is followed by adding relative motion (the desktop's acceleration is not
    // known here) and kept on the screens, when they are known.
    void setPointer(Point location);
    // The screens the pointer stays on: a pointer off them goes to the nearest point of the nearest one. Until the
    // pointer is first placed, the first screen's centre is taken (where desktops start it).
    void setPointerScreens(std::vector<Rect> screens);
    void setPointerSource(std::function<std::optional<Point>()> source) { source_ = std::move(source); }
    // The bounding box of the screens, if any.
    std::optional<Rect> screenBounds() const;
    Point pointer() const { return pointer_; }
    // Reads the source when the pointer moved since it was last read.
    void refreshPointer();
    // The pointer moved by other means (a device the desktop reads itself): the source is read again next time.
    void pointerMoved() { stale_ = true; }

    std::uint64_t currentFlags() const;

private:
    struct DeviceState {
        std::vector<input_event> frame;
        bool dropping = false;
        std::set<std::uint16_t> held;  // keys and buttons announced down
    };

    std::vector<TranslatedEvent> finishFrame(DeviceState& device);
    std::optional<TranslatedEvent> keyEvent(DeviceState& device, const input_event& record);
    std::optional<TranslatedEvent> buttonEvent(DeviceState& device, const input_event& record);
    TranslatedEvent release(DeviceState& device, std::uint16_t code);
    InputEvent baseEvent(InputEventType type) const;
    bool anyHeld(std::uint16_t code) const;

    std::map<EvdevDeviceId, DeviceState> devices_;
    EvdevKeyboardState keyboard_;
    bool capsLockOn_ = false;
    Point pointer_;
    bool placed_ = false;
    bool stale_ = true;
    std::vector<Rect> screens_;
    std::function<std::optional<Point>()> source_;
};

}  // namespace cvn::linux_backend
