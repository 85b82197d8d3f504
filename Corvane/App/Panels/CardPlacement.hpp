#pragma once
// Where the AI card opens, in window-system space: 420 × 250, centred on the anchor with its bottom 28 above it,
// kept 12 inside the usable frame of the screen that holds the anchor (the main screen's without one, or when no
// screen holds it); where the frame is too small the top and right limits win.
#include <functional>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn::CardPlacement {

inline constexpr Size kCardSize{420, 250};
inline constexpr Size kFallbackScreen{1440, 900};
inline constexpr double kAboveAnchor = 28;
inline constexpr double kInset = 12;

// Without an anchor, the centre of the main screen's usable frame.
Rect frame(const std::vector<PanelScreen>& screens, const std::optional<PanelScreen>& main,
           std::optional<Point> anchor);

}  // namespace cvn::CardPlacement
