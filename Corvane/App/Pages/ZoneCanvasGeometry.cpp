#include "Corvane/App/Pages/ZoneCanvasGeometry.hpp"

#include <algorithm>

#include "CVNKit/Models/CustomSnapZone.hpp"
#include "Corvane/App/Pages/SnapValueText.hpp"

namespace cvn::ZoneCanvasGeometry {

Rect zoneRect(const CustomSnapZone& zone, Size canvas) {
    const double width = std::max(zone.normalizedWidth * canvas.width, kMinimumSide);
    const double height = std::max(zone.normalizedHeight * canvas.height, kMinimumSide);
    return Rect{{zone.normalizedX * canvas.width, zone.normalizedY * canvas.height}, {width, height}};
}

std::optional<std::size_t> zoneAt(const std::vector<CustomSnapZone>& zones, Point point, Size canvas) {
    for (std::size_t i = zones.size(); i-- > 0;) {
        const Rect rect = zoneRect(zones[i], canvas);
        if (point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() && point.y < rect.maxY())
            return i;
    }
    return std::nullopt;
}

std::string sizeLabel(const CustomSnapZone& zone) {
    return SnapValueText::percent(zone.normalizedWidth) + " \xC3\x97 " + SnapValueText::percent(zone.normalizedHeight);
}

bool reachesPastEdge(const CustomSnapZone& zone) {
    // In millionths, so a template's 0.667 + 0.333 meets the edge instead of passing it by a rounding error.
    auto past = [](double origin, double extent) {
        auto end = SnapValueText::ticksOf(origin + extent, 1);
        return !end || *end > 1;
    };
    return past(zone.normalizedX, zone.normalizedWidth) || past(zone.normalizedY, zone.normalizedHeight);
}

}  // namespace cvn::ZoneCanvasGeometry
