#pragma once
// Where the selection bar opens, as pure functions in window-system space: its size from what its content
// measures, and its frame beside the pointer on the usable frame of the screen under it.
#include <functional>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn::BarPlacement {

inline constexpr Size kFallbackScreen{1440, 900};
inline constexpr double kMinimumWidth = 180;
inline constexpr double kMinimumHeight = 36;
inline constexpr double kSideInset = 10;
inline constexpr double kAbovePointer = 24;
inline constexpr double kBelowPointer = 20;
inline constexpr double kTopRoom = 8;

// The usable frame of the first screen whose frame holds the point, else of the main screen (asked only then),
// else the fallback rectangle at the origin.
Rect usableFrameByPoint(const std::vector<PanelScreen>& screens, Point windowSystemPoint,
                        const std::function<std::optional<PanelScreen>()>& main, Size fallback);

// At least 180 × 36: the content with 8 and 4 to spare, no wider than the usable frame.
Size size(Size fitting, const Rect& usableFrame);

// Centred on the pointer 24 above it, kept 10 inside the sides; below it (its top 20 under the pointer, but 10
// above the bottom at least) when there is no room above. The pointer in window-system space.
Rect frame(Point pointer, Size size, const Rect& usableFrame);

}  // namespace cvn::BarPlacement
