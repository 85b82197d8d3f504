#include "CVNKit/Actions/Windows/SnapGeometry.hpp"

#include <algorithm>
#include <cstddef>

namespace cvn {

std::string SnapPreviewTarget::title() const {
    if (auto* layout = as<Layout>()) return std::string(displayName(layout->layout));
    return std::get<CustomZone>(value_).zone.name;
}

const ScreenDescriptor& SnapPreviewTarget::display() const {
    return std::visit([](const auto& target) -> const ScreenDescriptor& { return target.display; }, value_);
}

namespace SnapGeometry {

namespace {

Rect rect(double x, double y, double width, double height) {
    return {{x, y}, {width, height}};
}

bool onTopBorder(const Rect& frame, Point point) {
    return point.y == frame.maxY() && point.x >= frame.minX() && point.x < frame.maxX();
}

std::optional<SnapLayout> cornerOrEdge(Point p, const ScreenDescriptor& display, const WindowSnapConfig& config) {
    const Rect& v = display.visibleFrame;
    const Rect& f = display.frame;
    const double e = config.edgeHotZoneWidth;
    const double c = config.cornerHotZoneSize;
    const double x = p.x;
    const double y = p.y;

    // The top strip runs along the whole display (menu bar included); everything else is measured from the
    // usable frame.
    const bool topStrip = y >= f.maxY() - e;
    if ((x <= v.minX() + e && y >= v.maxY() - c) || (topStrip && x <= v.minX() + c)) return SnapLayout::topLeftQuarter;
    if ((x >= v.maxX() - e && y >= v.maxY() - c) || (topStrip && x >= v.maxX() - c)) return SnapLayout::topRightQuarter;
    if ((x <= v.minX() + e && y <= v.minY() + c) || (y <= v.minY() + e && x <= v.minX() + c))
        return SnapLayout::bottomLeftQuarter;
    if ((x >= v.maxX() - e && y <= v.minY() + c) || (y <= v.minY() + e && x >= v.maxX() - c))
        return SnapLayout::bottomRightQuarter;

    if (topStrip) return SnapLayout::almostMaximize;
    if (x <= v.minX() + e) return SnapLayout::leftHalf;
    if (x >= v.maxX() - e) return SnapLayout::rightHalf;
    if (y <= v.minY() + e) return SnapLayout::bottomHalf;
    return std::nullopt;
}

std::optional<Rect> moveToDisplay(SnapLayout layout, const ScreenDescriptor& display, const WindowSnapConfig& config,
                                  std::optional<Rect> current, const std::vector<ScreenDescriptor>& allScreens) {
    const std::size_t n = allScreens.size();
    if (n < 2) return std::nullopt;
    auto found = std::find_if(allScreens.begin(), allScreens.end(),
                              [&](const ScreenDescriptor& s) { return s.displayUUID == display.displayUUID; });
    if (found == allScreens.end()) return std::nullopt;
    const std::size_t k = static_cast<std::size_t>(found - allScreens.begin());
    const std::size_t to = layout == SnapLayout::nextDisplay ? (k + 1) % n : (k + n - 1) % n;
    const Rect& t = allScreens[to].visibleFrame;
    const Rect& s = display.visibleFrame;
    if (!current) {
        const double p = config.outerPadding;
        return rect(t.minX() + p, t.minY() + p, t.width() - 2 * p, t.height() - 2 * p);
    }
    const Rect& r = *current;
    const double rw = s.width() >= 1 ? r.width() / s.width() : r.width();
    const double rh = s.height() >= 1 ? r.height() / s.height() : r.height();
    return rect(t.minX() + (r.minX() - s.minX()) / std::max(s.width(), 1.0) * t.width(),
                t.minY() + (r.minY() - s.minY()) / std::max(s.height(), 1.0) * t.height(),
                std::max(kMinimumMovedWidth, std::min(rw, 1.0) * t.width()),
                std::max(kMinimumMovedHeight, std::min(rh, 1.0) * t.height()));
}

}  // namespace

Rect paddedArea(const ScreenDescriptor& display, const WindowSnapConfig& config) {
    const Rect& v = display.visibleFrame;
    const double p = config.outerPadding;
    return rect(v.minX() + p, v.minY() + p, v.width() - 2 * p, v.height() - 2 * p);
}

const ScreenDescriptor* displayForPoint(Point appKitPoint, const std::vector<ScreenDescriptor>& screens) {
    for (const auto& screen : screens)
        if (ScreenCoordinateConverter::contains(screen.frame, appKitPoint)) return &screen;
    // The top border belongs to no frame, yet the pointer stops there at the top of the desktop; a display stacked
    // above has already claimed the point as its own bottom border.
    for (const auto& screen : screens)
        if (onTopBorder(screen.frame, appKitPoint)) return &screen;
    return nullptr;
}

std::optional<SnapPreviewTarget> detectSnapTarget(Point appKitPoint, const std::vector<ScreenDescriptor>& screens,
                                                  const WindowSnapConfig& config,
                                                  const std::vector<CustomSnapZone>& customZones,
                                                  bool activateCustomZones) {
    if (!config.edgeSnappingEnabled) return std::nullopt;
    const ScreenDescriptor* display = displayForPoint(appKitPoint, screens);
    if (!display) return std::nullopt;
    if (activateCustomZones) {
        for (const auto& zone : customZones) {
            if (zone.displayUUID && *zone.displayUUID != display->displayUUID) continue;
            if (ScreenCoordinateConverter::contains(targetAppKitRect(zone, *display, config), appKitPoint))
                return SnapPreviewTarget::customZone(zone, *display);
        }
    }
    if (auto layout = cornerOrEdge(appKitPoint, *display, config)) return SnapPreviewTarget::layout(*layout, *display);
    return std::nullopt;
}

Rect targetAppKitRect(const CustomSnapZone& zone, const ScreenDescriptor& display, const WindowSnapConfig& config) {
    const Rect p = paddedArea(display, config);
    const double w = p.width();
    const double h = p.height();
    return rect(p.minX() + zone.normalizedX * w, p.maxY() - zone.normalizedY * h - zone.normalizedHeight * h,
                std::max(zone.normalizedWidth * w, kMinimumZoneSide),
                std::max(zone.normalizedHeight * h, kMinimumZoneSide));
}

std::optional<Rect> targetAppKitRect(SnapLayout layout, const ScreenDescriptor& display, const WindowSnapConfig& config,
                                     std::optional<Rect> currentAppKitFrame,
                                     const std::vector<ScreenDescriptor>& allScreens) {
    const Rect p = paddedArea(display, config);
    const double x = p.minX();
    const double y = p.minY();
    const double w = p.width();
    const double h = p.height();
    const double g = config.gapPadding;
    const double halfW = (w - g) / 2;
    const double halfH = (h - g) / 2;
    const double thirdW = (w - 2 * g) / 3;
    const double twoThirdsW = 2 * thirdW + g;

    switch (layout) {
        case SnapLayout::leftHalf:
            return rect(x, y, halfW, h);
        case SnapLayout::rightHalf:
            return rect(x + halfW + g, y, halfW, h);
        case SnapLayout::topHalf:
            return rect(x, y + halfH + g, w, halfH);
        case SnapLayout::bottomHalf:
            return rect(x, y, w, halfH);
        case SnapLayout::topLeftQuarter:
            return rect(x, y + halfH + g, halfW, halfH);
        case SnapLayout::topRightQuarter:
            return rect(x + halfW + g, y + halfH + g, halfW, halfH);
        case SnapLayout::bottomLeftQuarter:
            return rect(x, y, halfW, halfH);
        case SnapLayout::bottomRightQuarter:
            return rect(x + halfW + g, y, halfW, halfH);
        case SnapLayout::leftThird:
            return rect(x, y, thirdW, h);
        case SnapLayout::centerThird:
            return rect(x + thirdW + g, y, thirdW, h);
        case SnapLayout::rightThird:
            return rect(x + 2 * (thirdW + g), y, thirdW, h);
        case SnapLayout::leftTwoThirds:
            return rect(x, y, twoThirdsW, h);
        case SnapLayout::rightTwoThirds:
            return rect(x + thirdW + g, y, twoThirdsW, h);
        case SnapLayout::center70:
            return rect(x + w / 2 - 0.35 * w, y + h / 2 - 0.4 * h, 0.7 * w, 0.8 * h);
        case SnapLayout::maximize:
            return display.visibleFrame;
        case SnapLayout::almostMaximize:
            return p;
        case SnapLayout::nextDisplay:
        case SnapLayout::previousDisplay:
            return moveToDisplay(layout, display, config, currentAppKitFrame, allScreens);
        case SnapLayout::restorePrevious:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace SnapGeometry

}  // namespace cvn
