#pragma once
// The places a window can be snapped to. Their geometry belongs to window management.

#include <array>
#include <string_view>
#include <utility>

#include "CVNKit/Foundation/RawValues.hpp"

namespace cvn {

enum class SnapLayout {
    leftHalf,
    rightHalf,
    topHalf,
    bottomHalf,
    topLeftQuarter,
    topRightQuarter,
    bottomLeftQuarter,
    bottomRightQuarter,
    leftThird,
    centerThird,
    rightThird,
    leftTwoThirds,
    rightTwoThirds,
    center70,
    maximize,
    almostMaximize,
    nextDisplay,
    previousDisplay,
    restorePrevious,
};

template <>
struct RawValues<SnapLayout> {
    static constexpr std::string_view typeName = "SnapLayout";
    static constexpr std::array table = {
        std::pair{SnapLayout::leftHalf, std::string_view("leftHalf")},
        std::pair{SnapLayout::rightHalf, std::string_view("rightHalf")},
        std::pair{SnapLayout::topHalf, std::string_view("topHalf")},
        std::pair{SnapLayout::bottomHalf, std::string_view("bottomHalf")},
        std::pair{SnapLayout::topLeftQuarter, std::string_view("topLeftQuarter")},
        std::pair{SnapLayout::topRightQuarter, std::string_view("topRightQuarter")},
        std::pair{SnapLayout::bottomLeftQuarter, std::string_view("bottomLeftQuarter")},
        std::pair{SnapLayout::bottomRightQuarter, std::string_view("bottomRightQuarter")},
        std::pair{SnapLayout::leftThird, std::string_view("leftThird")},
        std::pair{SnapLayout::centerThird, std::string_view("centerThird")},
        std::pair{SnapLayout::rightThird, std::string_view("rightThird")},
        std::pair{SnapLayout::leftTwoThirds, std::string_view("leftTwoThirds")},
        std::pair{SnapLayout::rightTwoThirds, std::string_view("rightTwoThirds")},
        std::pair{SnapLayout::center70, std::string_view("center70")},
        std::pair{SnapLayout::maximize, std::string_view("maximize")},
        std::pair{SnapLayout::almostMaximize, std::string_view("almostMaximize")},
        std::pair{SnapLayout::nextDisplay, std::string_view("nextDisplay")},
        std::pair{SnapLayout::previousDisplay, std::string_view("previousDisplay")},
        std::pair{SnapLayout::restorePrevious, std::string_view("restorePrevious")},
    };
};

// The stable identity of a case in lists: its raw value.
constexpr std::string_view id(SnapLayout value) { return rawValue(value); }
// The English name; there is no Turkish one.
std::string_view displayName(SnapLayout value);
// The name of the symbol image shown for it.
std::string_view sfSymbol(SnapLayout value);

}  // namespace cvn
