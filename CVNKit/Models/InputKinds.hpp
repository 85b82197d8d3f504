#pragma once
// The non-keyboard things that can start a rule: trackpad gestures, Magic Mouse gestures,
// extra mouse buttons and wheel tilts, and system events. Each case's raw value is its
// stable identity; the two gesture kinds also have Turkish names.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "CVNKit/Foundation/RawValues.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

enum class TrackpadGestureType {
    twoFingerSwipeLeft,
    twoFingerSwipeRight,
    twoFingerSwipeUp,
    twoFingerSwipeDown,
    threeFingerSwipeLeft,
    threeFingerSwipeRight,
    threeFingerSwipeUp,
    threeFingerSwipeDown,
    fourFingerSwipeLeft,
    fourFingerSwipeRight,
    fourFingerSwipeUp,
    fourFingerSwipeDown,
    twoFingerTap,
    threeFingerTap,
    fourFingerTap,
    fiveFingerTap,
    tipTapLeft,
    tipTapRight,
    pinchIn,
    pinchOut,
    rotateClockwise,
    rotateCounterClockwise,
    cornerTapBottomLeft,
    cornerTapBottomRight,
    cornerTapTopLeft,
    cornerTapTopRight,
};

template <>
struct RawValues<TrackpadGestureType> {
    static constexpr std::string_view typeName = "TrackpadGestureType";
    static constexpr std::array table = {
        std::pair{TrackpadGestureType::twoFingerSwipeLeft, std::string_view("twoFingerSwipeLeft")},
        std::pair{TrackpadGestureType::twoFingerSwipeRight, std::string_view("twoFingerSwipeRight")},
        std::pair{TrackpadGestureType::twoFingerSwipeUp, std::string_view("twoFingerSwipeUp")},
        std::pair{TrackpadGestureType::twoFingerSwipeDown, std::string_view("twoFingerSwipeDown")},
        std::pair{TrackpadGestureType::threeFingerSwipeLeft, std::string_view("threeFingerSwipeLeft")},
        std::pair{TrackpadGestureType::threeFingerSwipeRight, std::string_view("threeFingerSwipeRight")},
        std::pair{TrackpadGestureType::threeFingerSwipeUp, std::string_view("threeFingerSwipeUp")},
        std::pair{TrackpadGestureType::threeFingerSwipeDown, std::string_view("threeFingerSwipeDown")},
        std::pair{TrackpadGestureType::fourFingerSwipeLeft, std::string_view("fourFingerSwipeLeft")},
        std::pair{TrackpadGestureType::fourFingerSwipeRight, std::string_view("fourFingerSwipeRight")},
        std::pair{TrackpadGestureType::fourFingerSwipeUp, std::string_view("fourFingerSwipeUp")},
        std::pair{TrackpadGestureType::fourFingerSwipeDown, std::string_view("fourFingerSwipeDown")},
        std::pair{TrackpadGestureType::twoFingerTap, std::string_view("twoFingerTap")},
        std::pair{TrackpadGestureType::threeFingerTap, std::string_view("threeFingerTap")},
        std::pair{TrackpadGestureType::fourFingerTap, std::string_view("fourFingerTap")},
        std::pair{TrackpadGestureType::fiveFingerTap, std::string_view("fiveFingerTap")},
        std::pair{TrackpadGestureType::tipTapLeft, std::string_view("tipTapLeft")},
        std::pair{TrackpadGestureType::tipTapRight, std::string_view("tipTapRight")},
        std::pair{TrackpadGestureType::pinchIn, std::string_view("pinchIn")},
        std::pair{TrackpadGestureType::pinchOut, std::string_view("pinchOut")},
        std::pair{TrackpadGestureType::rotateClockwise, std::string_view("rotateClockwise")},
        std::pair{TrackpadGestureType::rotateCounterClockwise, std::string_view("rotateCounterClockwise")},
        std::pair{TrackpadGestureType::cornerTapBottomLeft, std::string_view("cornerTapBottomLeft")},
        std::pair{TrackpadGestureType::cornerTapBottomRight, std::string_view("cornerTapBottomRight")},
        std::pair{TrackpadGestureType::cornerTapTopLeft, std::string_view("cornerTapTopLeft")},
        std::pair{TrackpadGestureType::cornerTapTopRight, std::string_view("cornerTapTopRight")},
    };
};

constexpr std::string_view id(TrackpadGestureType value) { return rawValue(value); }
int fingerCount(TrackpadGestureType value);
std::string_view sfSymbol(TrackpadGestureType value);
std::string_view displayName(TrackpadGestureType value);
// The Turkish name for Turkish, the English name otherwise.
std::string_view localizedName(TrackpadGestureType value, AppLanguage language);

enum class MagicMouseGestureType {
    singleFingerTapCenter,
    twoFingerTap,
    threeFingerTap,
    twoFingerSwipeLeft,
    twoFingerSwipeRight,
    twoFingerSwipeUp,
    twoFingerSwipeDown,
    tipTapLeft,
    tipTapRight,
};

template <>
struct RawValues<MagicMouseGestureType> {
    static constexpr std::string_view typeName = "MagicMouseGestureType";
    static constexpr std::array table = {
        std::pair{MagicMouseGestureType::singleFingerTapCenter, std::string_view("singleFingerTapCenter")},
        std::pair{MagicMouseGestureType::twoFingerTap, std::string_view("twoFingerTap")},
        std::pair{MagicMouseGestureType::threeFingerTap, std::string_view("threeFingerTap")},
        std::pair{MagicMouseGestureType::twoFingerSwipeLeft, std::string_view("twoFingerSwipeLeft")},
        std::pair{MagicMouseGestureType::twoFingerSwipeRight, std::string_view("twoFingerSwipeRight")},
        std::pair{MagicMouseGestureType::twoFingerSwipeUp, std::string_view("twoFingerSwipeUp")},
        std::pair{MagicMouseGestureType::twoFingerSwipeDown, std::string_view("twoFingerSwipeDown")},
        std::pair{MagicMouseGestureType::tipTapLeft, std::string_view("tipTapLeft")},
        std::pair{MagicMouseGestureType::tipTapRight, std::string_view("tipTapRight")},
    };
};

constexpr std::string_view id(MagicMouseGestureType value) { return rawValue(value); }
std::string_view displayName(MagicMouseGestureType value);
std::string_view localizedName(MagicMouseGestureType value, AppLanguage language);

// Integer raw values: 2 to 6 are the event's button numbers (left is 0, right 1); 100 and
// 101 stand for the wheel tilted left and right.
enum class MouseButtonType {
    middle,
    button4,
    button5,
    button6,
    button7,
    tiltLeft,
    tiltRight,
};

template <>
struct RawValues<MouseButtonType> {
    static constexpr std::string_view typeName = "MouseButtonType";
    static constexpr std::array table = {
        std::pair{MouseButtonType::middle, std::int64_t{2}},
        std::pair{MouseButtonType::button4, std::int64_t{3}},
        std::pair{MouseButtonType::button5, std::int64_t{4}},
        std::pair{MouseButtonType::button6, std::int64_t{5}},
        std::pair{MouseButtonType::button7, std::int64_t{6}},
        std::pair{MouseButtonType::tiltLeft, std::int64_t{100}},
        std::pair{MouseButtonType::tiltRight, std::int64_t{101}},
    };
};

constexpr std::int64_t id(MouseButtonType value) { return rawValue(value); }
std::string_view displayName(MouseButtonType value);

enum class AutomationEventType {
    appLaunched,
    appActivated,
    displayConfigurationChanged,
    powerSourceAC,
    powerSourceBattery,
    systemWake,
    periodicTimer,
};

template <>
struct RawValues<AutomationEventType> {
    static constexpr std::string_view typeName = "AutomationEventType";
    static constexpr std::array table = {
        std::pair{AutomationEventType::appLaunched, std::string_view("appLaunched")},
        std::pair{AutomationEventType::appActivated, std::string_view("appActivated")},
        std::pair{AutomationEventType::displayConfigurationChanged, std::string_view("displayConfigurationChanged")},
        std::pair{AutomationEventType::powerSourceAC, std::string_view("powerSourceAC")},
        std::pair{AutomationEventType::powerSourceBattery, std::string_view("powerSourceBattery")},
        std::pair{AutomationEventType::systemWake, std::string_view("systemWake")},
        std::pair{AutomationEventType::periodicTimer, std::string_view("periodicTimer")},
    };
};

constexpr std::string_view id(AutomationEventType value) { return rawValue(value); }
std::string_view displayName(AutomationEventType value);

}  // namespace cvn
