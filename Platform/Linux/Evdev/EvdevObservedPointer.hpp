#pragma once
// The tap's reading of a device it watches without taking it (a touchpad, a tablet, a touch screen): the desktop
// gets such a device's events directly and makes its own pointer, clicks and scrolling of them, so what comes out
// here is an estimate of that, for the tap's callback to see. Each event is marked as one that cannot be swallowed
// or changed.
//
// Touchpads (relative): one finger moving moves the pointer (kTouchpadPixelsPerMillimetre, without the desktop's
// acceleration), two fingers moving scroll (continuous, in points, the fingers' way as a wheel's: fingers moving
// down scroll down); a physical button press is a click, on a button pad (a clickpad, one button under the whole
// surface) of the right button with two fingers down and of the middle one with three. Taps on the surface are
// not clicks here.
// Touch screens and tablets (absolute): the position maps onto the bounds of the screens; a touch (or the pen
// touching) is the left button, a pen's first and second buttons the middle and right ones.
//
// Pure: no I/O. Not thread-safe: one belongs to the tap thread.

#include <linux/input.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Platform/InputEvent.hpp"
#include "Platform/Linux/Evdev/EvdevDevices.hpp"

namespace cvn::linux_backend {

class EvdevObservedPointer {
public:
    static constexpr double kTouchpadPixelsPerMillimetre = 10;
    // Without a resolution, a touchpad is taken to be this wide.
    static constexpr double kAssumedTouchpadWidthMillimetres = 100;

    explicit EvdevObservedPointer(const EvdevCapabilities& capabilities);

    // One record; events come out when its frame ends. `pointer` is the shared pointer estimate, moved here;
    // `screens` the bounds absolute devices map onto (empty: they do not move the pointer); `flags` the modifiers
    // held now.
    std::vector<InputEvent> feed(const input_event& record, Point& pointer, const std::optional<Rect>& screens,
                                 std::uint64_t flags);

private:
    enum class Kind { touchpad, absolute };

    std::vector<InputEvent> finishFrame(Point& pointer, const std::optional<Rect>& screens, std::uint64_t flags);
    InputEvent event(InputEventType type, Point location, std::uint64_t flags, std::int64_t button = 0) const;
    std::optional<std::int64_t> heldButton() const;

    Kind kind_;
    bool buttonPad_ = false;
    EvdevAbsoluteAxis xAxis_, yAxis_;
    double pixelsPerUnitX_ = 1, pixelsPerUnitY_ = 1;

    // The device as the frames left it.
    std::optional<std::int32_t> x_, y_;
    int fingers_ = 0;
    bool touching_ = false;
    bool scrolling_ = false;
    std::vector<std::int64_t> held_;  // buttons down, as their numbers

    // The frame being gathered.
    std::optional<std::int32_t> nextX_, nextY_;
    std::optional<int> nextFingers_;
    std::optional<bool> nextTouching_;
    std::vector<std::pair<std::uint16_t, bool>> buttonRecords_;
    bool dropping_ = false;
    std::vector<std::pair<std::uint16_t, std::int64_t>> pressedAs_;  // button-pad presses: the button they became
};

}  // namespace cvn::linux_backend
