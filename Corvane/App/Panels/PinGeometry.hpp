#pragma once
// A pin's size and place as pure functions. Sizing: a picture larger than 520 × 420 points is scaled down to fit
// that box, a smaller one is shown at its own size, and no picture area is smaller than 240 × 150; the control row
// adds 34 points above it. Placement: the top right of the main screen's usable frame, 36 points in from its right
// and top edges, 24 points further left and lower for every pin already open. Window-system space.
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn {

namespace PinSizing {

inline constexpr Size kLargestPicture{520, 420};
inline constexpr Size kSmallestPicture{240, 150};
// A picture's sides count as at least these before scaling.
inline constexpr Size kSmallestSides{160, 120};
inline constexpr double kControlRowHeight = 34;
// The pin's window never gets smaller than this when the user resizes it.
inline constexpr Size kMinimumPanel{220, 140};

// The picture's area for a picture of that size in points.
Size pictureArea(Size picture);
// The whole pin: the picture's area with the control row above it.
Size panelSize(Size picture);

}  // namespace PinSizing

namespace PinPlacement {

inline constexpr double kInset = 36;
inline constexpr double kStep = 24;
inline constexpr Rect kFallbackFrame{{0, 0}, {1440, 900}};

// The usable frame pins are placed on: the main screen's, else the first screen's, else 1440 × 900 at the origin.
Rect usableFrame(const std::optional<PanelScreen>& main, const std::vector<PanelScreen>& screens);
// The frame of a pin of that size when `openPins` pins are open already.
Rect frame(const Rect& usableFrame, Size panel, int openPins);

}  // namespace PinPlacement

}  // namespace cvn
