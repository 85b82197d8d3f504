#pragma once
// What the multitouch visualiser draws of one finger on its canvas, and the canvas's grid. The surface's origin is
// at its bottom left, the canvas's at its top left. Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"

namespace cvn {

// The part of a touch contact the canvas uses: position 0 to 1 from the bottom left, velocity, size.
struct ContactSample {
    std::int32_t id = 0;
    double x = 0, y = 0;
    double velocityX = 0, velocityY = 0;
    double size = 0;
    bool operator==(const ContactSample&) const = default;
};

struct ContactGlyph {
    static constexpr double kCanvasHeight = 155;
    static constexpr double kCanvasCornerRadius = 12;
    static constexpr double kMinimumRadius = 14, kMaximumRadius = 28;
    static constexpr double kHaloScale = 1.4;
    // A velocity component beyond this (either way) draws the motion line, this many points per unit.
    static constexpr double kMotionThreshold = 0.05, kMotionScale = 18;
    // The black of the canvas's background: stronger on the dark scheme.
    static constexpr double kDarkBackgroundOpacity = 0.45, kLightBackgroundOpacity = 0.06;

    Point centre;
    double radius = kMinimumRadius;  // of the core and its ring
    double haloRadius = kMinimumRadius * kHaloScale;
    std::optional<Point> motionEnd;  // the motion line runs from the centre to here
    std::string label;               // "#" and the id

    bool operator==(const ContactGlyph&) const = default;

    // The glyph of a contact on a canvas of that size; none for a position that is not a finite number.
    static std::optional<ContactGlyph> of(const ContactSample& contact, Size canvas);
    // size × 4 + 14, within 14 to 28 (14 for a size that is not a number).
    static double radiusFor(double size);
    // The six grid lines at a quarter, a half and three quarters: for each fraction the horizontal line, then the
    // vertical one.
    static std::vector<std::pair<Point, Point>> gridLines(Size canvas);
};

}  // namespace cvn
