#pragma once
// One input event as the input tap hands it over, and the records the program posts. The type numbers, the flag
// masks (EventFlags in ModifierFlags.hpp) and the field meanings keep the numbering the stored configuration was
// written against, so key codes, button numbers and modifiers mean the same on every backend.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn {

enum class InputEventType : std::uint32_t {
    null = 0,
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,  // a modifier key (shift, control, option, command, fn, caps lock) went down or up
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
    // Notifications, not input: the tap was switched off, by the system because its callback was too slow, or by
    // user input. They reach the callback whatever the mask; the tap stays off until it is enabled again.
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};

constexpr bool isKeyboardEventType(InputEventType type) {
    return type == InputEventType::keyDown || type == InputEventType::keyUp || type == InputEventType::flagsChanged;
}
// Buttons, moves and drags.
constexpr bool isMouseEventType(InputEventType type) {
    switch (type) {
        case InputEventType::leftMouseDown:
        case InputEventType::leftMouseUp:
        case InputEventType::rightMouseDown:
        case InputEventType::rightMouseUp:
        case InputEventType::mouseMoved:
        case InputEventType::leftMouseDragged:
        case InputEventType::rightMouseDragged:
        case InputEventType::otherMouseDown:
        case InputEventType::otherMouseUp:
        case InputEventType::otherMouseDragged:
            return true;
        default:
            return false;
    }
}
constexpr bool isTapNotification(InputEventType type) {
    return type == InputEventType::tapDisabledByTimeout || type == InputEventType::tapDisabledByUserInput;
}

// A set of event types, one bit per type number (1 << type). The two notifications have no bit.
using InputEventMask = std::uint64_t;

constexpr InputEventMask eventMaskBit(InputEventType type) {
    auto number = static_cast<std::uint32_t>(type);
    return number < 64 ? InputEventMask{1} << number : 0;
}
constexpr InputEventMask eventMask(std::initializer_list<InputEventType> types) {
    InputEventMask mask = 0;
    for (InputEventType type : types) mask |= eventMaskBit(type);
    return mask;
}
inline constexpr InputEventMask kEveryInputEvent = ~InputEventMask{0};

// Button numbers: left 0, right 1, middle 2, then the extra buttons 3, 4, …
namespace MouseButtonNumber {
inline constexpr std::int64_t left = 0;
inline constexpr std::int64_t right = 1;
inline constexpr std::int64_t middle = 2;
}  // namespace MouseButtonNumber

// The button a mouse event is about: left and right by their types, other buttons by the number given.
constexpr std::int64_t buttonNumberOf(InputEventType type, std::int64_t buttonNumber) {
    switch (type) {
        case InputEventType::leftMouseDown:
        case InputEventType::leftMouseUp:
        case InputEventType::leftMouseDragged:
            return MouseButtonNumber::left;
        case InputEventType::rightMouseDown:
        case InputEventType::rightMouseUp:
        case InputEventType::rightMouseDragged:
            return MouseButtonNumber::right;
        default:
            return buttonNumber;
    }
}

// The type of a press (down) or release of a button: left and right by their own types, every other button by the
// other-button types, which carry the number. buttonNumberOf reads the button back.
constexpr InputEventType buttonEventType(std::int64_t buttonNumber, bool down) {
    if (buttonNumber == MouseButtonNumber::left)
        return down ? InputEventType::leftMouseDown : InputEventType::leftMouseUp;
    if (buttonNumber == MouseButtonNumber::right)
        return down ? InputEventType::rightMouseDown : InputEventType::rightMouseUp;
    return down ? InputEventType::otherMouseDown : InputEventType::otherMouseUp;
}

// Phases of a continuous device's scroll gesture and of the glide after it; both none on a stepped wheel.
enum class ScrollPhase : std::int64_t { none = 0, began = 1, changed = 2, ended = 4, cancelled = 8, mayBegin = 128 };
enum class MomentumPhase : std::int64_t { none = 0, began = 1, continued = 2, ended = 3 };

// Four characters read as one 32-bit big-endian number: "CVNH" is 0x43564E48.
constexpr std::int64_t fourCharCode(const char (&code)[5]) {
    std::int64_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(code[i]);
    return value;
}

// The tags the program writes into the source user data of the events it posts.
namespace EventTags {
inline constexpr std::int64_t hyperKey = fourCharCode("CVNH");      // the Hyper key's own key events
inline constexpr std::int64_t smoothScroll = fourCharCode("CVNS");  // the scroll engine's own scroll events
inline constexpr std::int64_t action = fourCharCode("CVNA");        // keystrokes of action steps
}  // namespace EventTags
static_assert(EventTags::hyperKey == 0x43564E48 && EventTags::smoothScroll == 0x43564E53 &&
              EventTags::action == 0x43564E41);

struct InputEvent {
    InputEventType type = InputEventType::null;
    Point location;  // event coordinates: global, origin at the top left of the primary display
    // The modifiers held, decoded once by the backend; rules and engines read these, never a flag word.
    CVNModifierFlags modifiers;
    bool isCapsLockOn = false;
    bool isNumericPad = false;  // a key of the numeric pad (or an arrow key)

    // Keyboard events.
    std::uint16_t keyCode = 0;  // virtual key code: a key position on a US keyboard (0 A, 53 Escape, 57 Caps Lock)
    bool isAutoRepeat = false;
    std::string text;  // UTF-8: what the key types with the modifiers held (control characters included)

    // Mouse events.
    std::int64_t buttonNumber = 0;

    // Scroll events. Axis 1 is vertical, axis 2 horizontal; both keep the device's sign.
    std::int64_t lineDeltaY = 0;
    std::int64_t lineDeltaX = 0;
    double pointDeltaY = 0;  // the same movement in points (pixels)
    double pointDeltaX = 0;
    bool isContinuous = false;  // a trackpad or another device that scrolls by pixels
    ScrollPhase scrollPhase = ScrollPhase::none;
    MomentumPhase momentumPhase = MomentumPhase::none;

    std::int64_t sourceUserData = 0;  // a tag of EventTags on the program's own events, else 0

    // What the backend can do with this event, set before the callback sees it. An event that cannot be swallowed
    // reaches the system whatever the callback answers; one that cannot be changed reaches it as it came.
    bool canSwallow = true;
    bool canChange = true;

    bool hasTag(std::int64_t tag) const { return sourceUserData == tag; }

    // The EventFlags word of the state above, for posting and the stored format; the one place the two meet.
    constexpr std::uint64_t flags() const {
        return modifiers.cgEventFlags() | (isCapsLockOn ? EventFlags::capsLock : 0) |
               (isNumericPad ? EventFlags::numericPad : 0);
    }
    // Bits of the word that name no state above are dropped.
    constexpr void setFlags(std::uint64_t word) {
        modifiers = CVNModifierFlags::fromCGEventFlags(word);
        isCapsLockOn = (word & EventFlags::capsLock) != 0;
        isNumericPad = (word & EventFlags::numericPad) != 0;
    }

    // The text cut to what fits in `maxUtf16Units` UTF-16 code units; a character that would not fit whole ends it.
    std::string textPrefix(std::size_t maxUtf16Units) const {
        std::size_t units = 0;
        std::size_t end = 0;
        while (end < text.size()) {
            auto lead = static_cast<unsigned char>(text[end]);
            std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            std::size_t needed = length == 4 ? 2 : 1;
            if (units + needed > maxUtf16Units || end + length > text.size()) break;
            units += needed;
            end += length;
        }
        return text.substr(0, end);
    }

    bool operator==(const InputEvent&) const = default;
};

// A keyboard event to post: key down or up of a key code with flags, or a key event that types `text`.
struct KeyboardPost {
    std::uint16_t keyCode = 0;
    bool isKeyDown = true;
    std::uint64_t flags = 0;
    bool isAutoRepeat = false;
    // UTF-8; when not empty the event types this text whatever the key code and layout. A character beyond the
    // Basic Multilingual Plane may also come as two posts, each a UTF-16 surrogate alone in its three-byte form
    // (first half, then second): the backend types the character once both have come.
    std::string text;
    std::int64_t tag = 0;

    bool operator==(const KeyboardPost&) const = default;
};

// A mouse event to post: a button down, up or drag, or a move, at a location.
struct MousePost {
    InputEventType type = InputEventType::mouseMoved;
    Point location;
    std::int64_t buttonNumber = 0;
    std::uint64_t flags = 0;
    std::int64_t tag = 0;

    bool operator==(const MousePost&) const = default;
};

enum class ScrollUnit { line, pixel };

// A scroll event to post at the pointer: wheel 1 vertical, wheel 2 horizontal. A pixel event arrives as a continuous
// one (its point deltas are the amounts); a line event as a stepped wheel's.
struct ScrollPost {
    ScrollUnit unit = ScrollUnit::line;
    std::int32_t deltaY = 0;
    std::int32_t deltaX = 0;
    std::uint64_t flags = 0;
    std::int64_t tag = 0;

    bool operator==(const ScrollPost&) const = default;
};

}  // namespace cvn
