#include "CVNKit/Models/SnapLayout.hpp"

#include <iterator>

namespace cvn {

namespace {

struct Info {
    std::string_view displayName;
    std::string_view symbol;
};

// In case order.
constexpr Info kInfo[] = {
    {"Left Half", "rectangle.lefthalf.filled"},
    {"Right Half", "rectangle.righthalf.filled"},
    {"Top Half", "rectangle.tophalf.filled"},
    {"Bottom Half", "rectangle.bottomhalf.filled"},
    {"Top-Left Quarter", "rectangle.inset.topleft.filled"},
    {"Top-Right Quarter", "rectangle.inset.topright.filled"},
    {"Bottom-Left Quarter", "rectangle.inset.bottomleft.filled"},
    {"Bottom-Right Quarter", "rectangle.inset.bottomright.filled"},
    {"Left Third", "rectangle.split.3x1"},
    {"Center Third", "rectangle.split.3x1"},
    {"Right Third", "rectangle.split.3x1"},
    {"Left Two-Thirds", "rectangle.split.3x1"},
    {"Right Two-Thirds", "rectangle.split.3x1"},
    {"Center Focus (70%)", "rectangle.center.inset.filled"},
    {"Maximize", "rectangle.inset.filled"},
    {"Almost Maximize", "rectangle.inset.filled"},
    {"Move to Next Display", "display.2"},
    {"Move to Previous Display", "display.2"},
    {"Restore Window Size", "arrow.uturn.backward.square"},
};
static_assert(std::size(kInfo) == RawValues<SnapLayout>::table.size());

const Info& infoOf(SnapLayout value) { return kInfo[caseIndex(value)]; }

}  // namespace

std::string_view displayName(SnapLayout value) { return infoOf(value).displayName; }
std::string_view sfSymbol(SnapLayout value) { return infoOf(value).symbol; }

}  // namespace cvn
