#pragma once
// Turns a touchpad's evdev stream (multitouch protocol B: slots and tracking ids, one frame per SYN_REPORT) into
// frames of decoded contacts, which packRecords turns into the packed contact records where a reader wants those.
//
// Per contact, a frame holds one contact (one record when packed): makeTouch in the frame its tracking id appears, touching while it stays,
// breakTouch in the frame it ends (the bridge keeps only the first two, so a frame whose contacts all ended reads as
// "every finger lifted"). The contact's identifier is its tracking id. Positions are normalised to the axis ranges
// with the origin at the bottom left; velocities are normalised units per second between a contact's successive
// frames; size is the touch's major axis as a fraction of the surface width (else its pressure within the pressure
// range); angle is the orientation in radians from the vertical axis, counter-clockwise positive. Records are in
// slot order, an ended contact before the one that replaced it in the same slot.
//
// Pure: no I/O and no clock. Times are the events' own (the device's monotonic clock once it is set so).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Platform/MultitouchDevices.hpp"

namespace cvn::linux_backend {

// One input event as the kernel reports it.
struct TouchpadEvent {
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;
    Duration time{};

    bool operator==(const TouchpadEvent&) const = default;
};

struct AxisRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t resolution = 0;  // units per millimetre; 0 when the device does not say

    bool operator==(const AxisRange&) const = default;
};

struct TouchpadAxes {
    AxisRange x;                           // ABS_MT_POSITION_X
    AxisRange y;                           // ABS_MT_POSITION_Y, growing downwards as the kernel reports it
    std::optional<AxisRange> pressure;     // ABS_MT_PRESSURE
    std::optional<AxisRange> touchMajor;   // ABS_MT_TOUCH_MAJOR
    std::optional<AxisRange> orientation;  // ABS_MT_ORIENTATION
    int slotCount = 0;                     // ABS_MT_SLOT maximum + 1

    bool operator==(const TouchpadAxes&) const = default;
};

// One slot's values as the device holds them; trackingId -1 is an empty slot.
struct SlotValues {
    std::int32_t trackingId = -1;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t pressure = 0;
    std::int32_t touchMajor = 0;
    std::int32_t orientation = 0;

    bool operator==(const SlotValues&) const = default;
};

// Every slot of a device, and the slot its next events apply to.
struct SlotSnapshot {
    int currentSlot = 0;
    std::vector<SlotValues> slots;

    bool operator==(const SlotSnapshot&) const = default;
};

// One frame's contacts, ended ones included (breakTouch), in slot order.
struct ContactFrame {
    std::vector<TouchContact> contacts;
    Duration time{};
    std::int32_t number = 0;  // counts the translator's frames from 1 (wrapping to 0 past the largest)

    std::int32_t count() const { return static_cast<std::int32_t>(contacts.size()); }
    double seconds() const { return std::chrono::duration<double>(time).count(); }
};

// The frame as count() packed records, kContactRecordStride bytes each (floats rounded to 32 bits).
std::vector<std::byte> packRecords(const ContactFrame& frame);

class EvdevTouchTranslator {
public:
    // `initial` is the device's state when it was opened: contacts already down begin with the first frame.
    explicit EvdevTouchTranslator(TouchpadAxes axes, SlotSnapshot initial = {});

    // The frame a SYN_REPORT completes, when a contact is on the surface or has just left it. After a SYN_DROPPED
    // everything is ignored until resynchronise().
    std::optional<ContactFrame> feed(const TouchpadEvent& event);

    // Events were lost: the changes since the last SYN_REPORT are dropped, and the device's current slots (as read
    // back after the loss) are compared with the contacts last reported. A contact whose tracking id is gone ends,
    // a new tracking id begins, the rest move. When some end and others begin, the ends come in a frame of their
    // own first, so fingers that lifted unseen and fingers that landed unseen never share a frame. Every frame is
    // stamped `time`.
    std::vector<ContactFrame> resynchronise(const SlotSnapshot& now, Duration time);

    // The device went: every contact on the surface ends in one last frame (stamped with the last frame's time, or
    // `fallback` when later). Nothing when no contact is down.
    std::optional<ContactFrame> endAll(Duration fallback = {});

    bool awaitingResynchronisation() const { return awaitingResync_; }
    std::size_t contactsDown() const { return contacts_.size(); }

private:
    struct Contact {
        int slot = 0;
        std::int32_t trackingId = -1;
        double x = 0;
        double y = 0;
        double velocityX = 0;
        double velocityY = 0;
        double size = 0;
        double angle = 0;
        Duration lastTime{};
    };
    void setSlots(const SlotSnapshot& snapshot);
    std::optional<ContactFrame> commit(Duration time);
    ContactFrame emit(std::vector<std::pair<TouchPhase, Contact>> contacts, Duration time);
    void place(Contact& contact, const SlotValues& values) const;

    TouchpadAxes axes_;
    std::vector<SlotValues> slots_;  // the device's slots as the events since the last frame left them
    int currentSlot_ = 0;            // -1 while the device names a slot beyond its range
    std::vector<Contact> contacts_;  // reported in the last frame, in slot order
    bool awaitingResync_ = false;
    Duration lastFrameTime_{};
    std::uint32_t frames_ = 0;
};

}  // namespace cvn::linux_backend
