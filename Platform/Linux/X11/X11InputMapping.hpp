#pragma once
// The X11 side of the input tap's bookkeeping, kept free of any connection so it can be checked on its own: which
// passive grabs an interest item needs (a chord with and without Caps Lock and Num Lock, so the locks do not hide
// it), which X button a stored button number is, what a wheel button scrolls, and the line steps of a smooth
// scroll valuator.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Platform/InputTap.hpp"

namespace cvn::linux_backend {

// Which X modifier bits the Linux modifiers are on this server (Alt, Super and Num Lock live on Mod1…Mod5 as the
// keymap says); the defaults are the usual ones.
struct XModifierMasks {
    std::uint16_t shift = 0x0001;    // ShiftMask
    std::uint16_t lock = 0x0002;     // LockMask
    std::uint16_t control = 0x0004;  // ControlMask
    std::uint16_t alt = 0x0008;      // Mod1
    std::uint16_t numLock = 0x0010;  // Mod2
    std::uint16_t super = 0x0040;    // Mod4

    bool operator==(const XModifierMasks&) const = default;
};

inline constexpr std::uint16_t kXAnyModifier = 0x8000;

// One passive grab of the core protocol.
struct XGrab {
    enum class Kind { key, button };
    Kind kind = Kind::key;
    std::uint8_t detail = 0;  // keycode or button
    std::uint16_t modifiers = 0;

    auto operator<=>(const XGrab&) const = default;
};

namespace X11InputMapping {

// An error of the input tap's domain.
Error tapError(InputTapErrorCode code, std::string description);

// The X mask of ModifierMap's Linux modifiers.
std::uint16_t xMask(std::uint8_t linuxModifiers, const XModifierMasks& masks);

// The mask with every combination of Caps Lock and Num Lock added, the mask itself first.
std::vector<std::uint16_t> lockVariants(std::uint16_t mask, const XModifierMasks& masks);

// The grabs that take an item; empty when X11 has no way to take it (a key with no PC position, a chord with fn,
// a button with no X number, the whole keyboard, which is an active grab of its own).
std::vector<XGrab> grabsFor(const InterestItem& item, const XModifierMasks& masks);

// X keycodes of virtual key codes and back (X keycode = evdev code + 8).
std::optional<std::uint8_t> xKeycodeForVirtualKey(std::uint16_t virtualKey);
std::optional<std::uint16_t> virtualKeyForXKeycode(std::uint8_t keycode);

// Stored button numbers (left 0, right 1, middle 2, extra buttons 3…, tilts 100 and 101) and X buttons. X 4-7 are
// the wheel, 8 and up the extra buttons.
std::optional<std::uint8_t> xButtonForButtonNumber(std::int64_t buttonNumber);
std::optional<std::int64_t> buttonNumberForXButton(std::uint8_t button);

// What one click of a wheel button scrolls, in lines (axis 1 vertical, up positive; axis 2 horizontal, right
// positive, so X button 6 is a tilt to the left).
struct WheelStep {
    std::int64_t lineDeltaY = 0;
    std::int64_t lineDeltaX = 0;
};
std::optional<WheelStep> wheelStepForXButton(std::uint8_t button);

// The wheel clicks that post a line scroll: button and count per axis, at most kMaxWheelClicks each.
inline constexpr std::int32_t kMaxWheelClicks = 200;
struct WheelClicks {
    std::uint8_t button = 0;
    std::int32_t count = 0;
};
std::vector<WheelClicks> wheelClicksForLines(std::int32_t linesY, std::int32_t linesX);

}  // namespace X11InputMapping

// Smooth scrolling (XI 2.1 scroll valuators) turned into whole lines: each valuator's movement is added up and a
// line goes out whenever a whole increment is reached. Valuator values are absolute, so the first value a device
// reports (and the first after a reset) only sets the start.
class ScrollValuatorLines {
public:
    enum class Axis { vertical, horizontal };
    struct Valuator {
        Axis axis = Axis::vertical;
        double increment = 1;  // the valuator distance of one line (may be negative: an inverted axis)
    };

    // The scroll valuators of a device, by valuator number. Replacing them forgets what was added up.
    void setDevice(std::uint16_t deviceId, std::map<std::uint16_t, Valuator> valuators);
    void forgetDevices();
    bool isScrollValuator(std::uint16_t deviceId, std::uint16_t valuator) const;

    // A new absolute value of one valuator; the whole lines it completes, as a wheel step (vertical: a movement
    // down is negative, like X button 5).
    X11InputMapping::WheelStep add(std::uint16_t deviceId, std::uint16_t valuator, double value);
    // The device's next value starts afresh (the server resets the valuators when the pointer enters a window).
    void reset(std::uint16_t deviceId);

private:
    struct Track {
        Valuator valuator;
        std::optional<double> last;
        double pending = 0;
    };
    std::map<std::uint16_t, std::map<std::uint16_t, Track>> devices_;
};

}  // namespace cvn::linux_backend
