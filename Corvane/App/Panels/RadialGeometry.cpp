#include "Corvane/App/Panels/RadialGeometry.hpp"

#include <cmath>

namespace cvn::RadialGeometry {

namespace {

double span(std::size_t count) { return 2 * kPi / static_cast<double>(count); }

}  // namespace

Rect frameAt(Point pointer) {
    return {{pointer.x - kSide / 2, pointer.y - kSide / 2}, {kSide, kSide}};
}

Wedge wedge(std::size_t index, std::size_t count, bool hovered) {
    if (count == 0) return {};
    const double s = span(count);
    const double nominalStart = -kPi / 2 + s * static_cast<double>(index) - s / 2;
    Wedge w;
    w.startAngle = nominalStart + kGap / 2;
    w.endAngle = nominalStart + s - kGap / 2;
    w.outerRadius = hovered ? kHoveredOuterRadius : kOuterRadius;
    w.drawn = w.endAngle > w.startAngle;
    return w;
}

double labelAngle(std::size_t index, std::size_t count) {
    if (count == 0) return -kPi / 2;
    return -kPi / 2 + span(count) * static_cast<double>(index);
}

Point labelCentre(std::size_t index, std::size_t count) {
    const double m = labelAngle(index, count);
    const Point c = centre();
    return {c.x + std::cos(m) * kLabelRadius, c.y + std::sin(m) * kLabelRadius};
}

Hit hitTest(Point point, std::size_t count, std::optional<std::size_t> hovered) {
    const Point c = centre();
    const double dx = point.x - c.x, dy = point.y - c.y;
    const double distance = std::hypot(dx, dy);
    if (distance <= kCentreButtonRadius) return {HitKind::centreButton, 0};
    if (distance < kWedgeInnerRadius || count == 0) return {};
    const double angle = std::atan2(dy, dx);
    for (std::size_t i = 0; i < count; ++i) {
        const Wedge w = wedge(i, count, hovered == i);
        if (!w.drawn || distance > w.outerRadius) continue;
        // How far past the wedge's start the point lies, going clockwise, whatever turn the angles are on.
        double past = std::fmod(angle - w.startAngle, 2 * kPi);
        if (past < 0) past += 2 * kPi;
        if (past <= w.endAngle - w.startAngle) return {HitKind::sector, i};
    }
    return {};
}

double toolkitDegrees(double radians) {
    return -radians * 180 / kPi;
}

}  // namespace cvn::RadialGeometry

namespace cvn {

bool HoverState::enter(std::size_t index) {
    if (hovered_ == index) return false;
    hovered_ = index;
    return true;
}

bool HoverState::leave(std::size_t index) {
    if (hovered_ != index) return false;
    hovered_.reset();
    return true;
}

bool HoverState::clear() {
    if (!hovered_) return false;
    hovered_.reset();
    return true;
}

}  // namespace cvn
