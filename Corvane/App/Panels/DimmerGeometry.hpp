#pragma once
// The dimmer's geometry as pure functions: its darkness and corner radius from the settings, and for each screen
// the hole over the focused window that its panel leaves undimmed. The focused window's frame comes in event space
// (y down from the primary screen's top left); screens are in window-system space (y up from its bottom left);
// a panel draws from its own top left, y down, as the toolkit does.
//
// The size test uses the whole hole on a screen: a window narrower or lower than 10 points gets no hole anywhere.
// The drawing and the corners use the hole's part inside the panel.
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Models/FocusDimmerConfig.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn {

// What one screen's panel draws: black at `alpha` over the whole panel, less a hole with rounded corners.
struct DimmerShape {
    double alpha = 0;
    std::optional<Rect> hole;  // inside the panel, from its top left, y down
    double cornerRadius = 0;   // of the hole's corners
    bool operator==(const DimmerShape&) const = default;
};

namespace DimmerGeometry {

inline constexpr double kMinimumAlpha = 0.12;
inline constexpr double kMaximumAlpha = 0.78;
// A hole's width and height must both be larger.
inline constexpr double kMinimumHoleSide = 10;

// The opacity of the black: the setting kept within 0.12 to 0.78.
double clampedAlpha(double dimOpacity);
// The corner radius: the setting, or 0 when it is negative.
double cornerRadius(double configured);

// The focused window's frame (event space) on one screen (window-system space): the whole of it, from the screen's
// top left, y down; nothing when it does not meet the screen.
std::optional<Rect> localHole(const Rect& eventFrame, const Rect& screenFrame, double primaryHeight);
// What a panel of that size draws for the hole it has on its screen.
DimmerShape shape(const std::optional<Rect>& localHole, Size bounds, const FocusDimmerConfig& config);
// Each screen's shape in the screens' order, for the focused window's frame (none: every screen dimmed evenly).
std::vector<DimmerShape> shapes(const std::optional<Rect>& eventFrame, const std::vector<PanelScreen>& screens,
                                double primaryHeight, const FocusDimmerConfig& config);

}  // namespace DimmerGeometry

}  // namespace cvn
