#pragma once
// Where the quick palette opens: 640 × 420 on the usable frame of the screen under the pointer (else the main
// screen's, else 1200 × 800 at the origin), centred across and with its centre 80 above the frame's centre.
// Window-system space.
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn::PaletteGeometry {

inline constexpr Size kSize{640, 420};
inline constexpr double kRaise = 80;
inline constexpr Size kFallbackScreen{1200, 800};

// The usable frame of the first screen whose full frame holds the point, else of the main screen (asked only
// then), else the fallback rectangle at the origin.
Rect usableFrameByPoint(const ScreenProvider& screens, Point point);

Rect frameIn(const Rect& usableFrame);
// The palette's frame for the pointer now.
Rect frame(const ScreenProvider& screens);

}  // namespace cvn::PaletteGeometry
