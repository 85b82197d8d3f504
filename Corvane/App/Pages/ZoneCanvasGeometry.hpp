#pragma once
// Where the zone editor's preview draws each zone and which zone a click picks. The canvas is a strip of the card's
// width and a fixed height; the fractions are laid over it as they are (no aspect ratio is kept, nothing clamped or
// clipped), each side at least 30 points so a thin zone can still be seen and clicked. Later zones lie over earlier
// ones, so a click picks the last zone in list order under the pointer.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"

namespace cvn {

struct CustomSnapZone;

namespace ZoneCanvasGeometry {

inline constexpr double kHeight = 240;
inline constexpr double kMinimumSide = 30;

// The zone's rectangle on a canvas of that size, origin at its top-left corner, y growing downward.
Rect zoneRect(const CustomSnapZone& zone, Size canvas);
// The position of the topmost zone under the point; none outside every zone.
std::optional<std::size_t> zoneAt(const std::vector<CustomSnapZone>& zones, Point point, Size canvas);
// "40% × 80%": width and height, each truncated to a whole percent.
std::string sizeLabel(const CustomSnapZone& zone);
// The zone reaches past the right or the bottom edge of the area (x + width or y + height beyond 1).
bool reachesPastEdge(const CustomSnapZone& zone);

}  // namespace ZoneCanvasGeometry
}  // namespace cvn
