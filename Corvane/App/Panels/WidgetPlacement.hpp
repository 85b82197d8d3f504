#pragma once
// Where the statistics widget goes, as pure functions in window-system space: its default corner, and a saved
// origin brought back onto a screen that is attached now.
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn::WidgetPlacement {

inline constexpr Size kSize{228, 158};
inline constexpr double kCornerInset = 24;
// The default origin where there is no screen.
inline constexpr Point kFallbackOrigin{948, 618};

// The card's top-right corner 24 inside the top-right corner of the main screen's usable frame (else the first
// screen's; else the fixed origin).
Point defaultOrigin(const std::optional<PanelScreen>& main, const std::vector<PanelScreen>& screens);

// A saved origin moved the least distance that puts the whole card inside the usable frame it overlaps most,
// else inside the main screen's (a display no longer attached); unchanged inside a usable frame or without any
// screen. A usable frame smaller than the card keeps its top left corner.
Point clampedOrigin(Point saved, const std::optional<PanelScreen>& main, const std::vector<PanelScreen>& screens);

}  // namespace cvn::WidgetPlacement
