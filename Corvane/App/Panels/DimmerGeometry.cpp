#include "Corvane/App/Panels/DimmerGeometry.hpp"

#include <algorithm>
#include <cmath>

#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn::DimmerGeometry {

double clampedAlpha(double dimOpacity) {
    // A value that is no number at all dims as lightly as allowed.
    if (std::isnan(dimOpacity)) return kMinimumAlpha;
    return std::clamp(dimOpacity, kMinimumAlpha, kMaximumAlpha);
}

double cornerRadius(double configured) {
    return std::isnan(configured) || configured < 0 ? 0 : configured;
}

std::optional<Rect> localHole(const Rect& eventFrame, const Rect& screenFrame, double primaryHeight) {
    const Rect hole = PanelPlacement::flip(eventFrame, primaryHeight);
    const bool meets = hole.minX() < screenFrame.maxX() && hole.maxX() > screenFrame.minX() &&
                       hole.minY() < screenFrame.maxY() && hole.maxY() > screenFrame.minY();
    if (!meets) return std::nullopt;
    // From the screen's bottom left, y up, then from its top left, y down.
    const double x = hole.minX() - screenFrame.minX(), y = hole.minY() - screenFrame.minY();
    return Rect{{x, screenFrame.height() - y - hole.height()}, hole.size};
}

DimmerShape shape(const std::optional<Rect>& localHole, Size bounds, const FocusDimmerConfig& config) {
    DimmerShape drawn{clampedAlpha(config.dimOpacity), std::nullopt, 0};
    if (!localHole || localHole->width() <= kMinimumHoleSide || localHole->height() <= kMinimumHoleSide) return drawn;
    const double left = std::max(localHole->minX(), 0.0), top = std::max(localHole->minY(), 0.0);
    const double right = std::min(localHole->maxX(), bounds.width), bottom = std::min(localHole->maxY(), bounds.height);
    if (right <= left || bottom <= top) return drawn;
    drawn.hole = Rect{{left, top}, {right - left, bottom - top}};
    drawn.cornerRadius = std::min(std::min(right - left, bottom - top) * 0.5, cornerRadius(config.cornerRadius));
    return drawn;
}

std::vector<DimmerShape> shapes(const std::optional<Rect>& eventFrame, const std::vector<PanelScreen>& screens,
                                double primaryHeight, const FocusDimmerConfig& config) {
    std::vector<DimmerShape> all;
    all.reserve(screens.size());
    for (const PanelScreen& screen : screens) {
        std::optional<Rect> hole;
        if (eventFrame) hole = localHole(*eventFrame, screen.frame, primaryHeight);
        all.push_back(shape(hole, screen.frame.size, config));
    }
    return all;
}

}  // namespace cvn::DimmerGeometry
