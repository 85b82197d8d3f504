#pragma once
// The radial menu's ring as pure functions, in the coordinates of its 340 × 340 square: origin at the top left,
// y down, angle 0 pointing right and angles growing clockwise on screen, all in radians. The widget draws the
// wedges from the same numbers the hit test reads, so a point is on a wedge exactly where that wedge is drawn.
//
// Sector i of N spans s = 2π / N centred on −π/2 + s·i (sector 0 straight up); its wedge leaves 0.025 free at
// either end, so neighbours are 0.05 apart. With 126 sectors or more the gap is wider than the span: those
// wedges are neither drawn nor hit.
#include <cstddef>
#include <optional>

#include "CVNKit/Foundation/Geometry.hpp"

namespace cvn::RadialGeometry {

inline constexpr double kSide = 340;
inline constexpr double kOuterRadius = 148;
inline constexpr double kInnerRadius = 46;
// The wedges start 4 outside the inner radius; a hovered one reaches 6 further out.
inline constexpr double kWedgeInnerRadius = kInnerRadius + 4;
inline constexpr double kHoveredOuterRadius = kOuterRadius + 6;
inline constexpr double kCentreButtonRadius = kInnerRadius - 2;
inline constexpr double kLabelRadius = (kInnerRadius + kOuterRadius) * 0.52;
inline constexpr double kLabelWidth = 78;
inline constexpr double kGap = 0.05;
inline constexpr double kPi = 3.14159265358979323846;

struct Wedge {
    double startAngle = 0;
    double endAngle = 0;
    double innerRadius = kWedgeInnerRadius;
    double outerRadius = kOuterRadius;
    // False where the gap swallows the whole span.
    bool drawn = false;
    bool operator==(const Wedge&) const = default;
};

enum class HitKind { none, sector, centreButton };

struct Hit {
    HitKind kind = HitKind::none;
    std::size_t index = 0;  // the sector's, for a sector
    bool operator==(const Hit&) const = default;
};

// The middle of the square, which is the pointer.
inline constexpr Point centre() { return {kSide / 2, kSide / 2}; }

// The square centred on the pointer, window-system space.
Rect frameAt(Point pointer);

// Sector i's wedge among `count`; a hovered wedge reaches out to 154.
Wedge wedge(std::size_t index, std::size_t count, bool hovered);
// The angle the sector's label sits at: −π/2 + s·i.
double labelAngle(std::size_t index, std::size_t count);
// The centre of the sector's label, at 100.88 from the middle.
Point labelCentre(std::size_t index, std::size_t count);

// What lies at the point: the centre button, a drawn wedge (the hovered one with its larger radius) or nothing
// (the corners, the gaps, the ring between the button and the wedges).
Hit hitTest(Point point, std::size_t count, std::optional<std::size_t> hovered);

// The one conversion to the toolkit's arcs, which count degrees counter-clockwise on screen.
double toolkitDegrees(double radians);

}  // namespace cvn::RadialGeometry

namespace cvn {

// The hovered sector as the pointer's enters and leaves report it: a leave clears it only while it still names
// that sector, so entering a neighbour before the old one's leave arrives keeps the neighbour.
class HoverState {
public:
    std::optional<std::size_t> hovered() const { return hovered_; }
    // Each answers whether the hovered sector changed.
    bool enter(std::size_t index);
    bool leave(std::size_t index);
    bool clear();

private:
    std::optional<std::size_t> hovered_;
};

}  // namespace cvn
