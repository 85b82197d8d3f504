#include "CVNKit/Input/EdgeSliderEngine.hpp"

#include <algorithm>
#include <cmath>

namespace cvn {

namespace EdgeSliderMath {

std::optional<EdgeSide> hitTestEdge(Point point, const std::vector<ScreenEdgeBounds>& screens,
                                    const EdgeSlidersConfig& config) {
    if (!config.leftEdgeBrightnessEnabled && !config.rightEdgeVolumeEnabled) return std::nullopt;
    const double width = std::max(config.edgeWidthPixels, kMinimumEdgeWidth);
    auto holds = [&](const ScreenEdgeBounds& s) {
        return s.minX - kEdgeTolerance <= point.x && point.x <= s.maxX + kEdgeTolerance &&
               s.minY - kEdgeTolerance <= point.y && point.y <= s.maxY + kEdgeTolerance;
    };
    auto screen = std::find_if(screens.begin(), screens.end(), holds);
    if (screen == screens.end()) return std::nullopt;
    if (config.leftEdgeBrightnessEnabled && point.x <= screen->minX + width) return EdgeSide::left;
    if (config.rightEdgeVolumeEnabled && point.x >= screen->maxX - width) return EdgeSide::right;
    return std::nullopt;
}

double scrollAmount(const InputEvent& event) {
    if (event.isContinuous) return -event.pointDeltaY;
    return static_cast<double>(event.lineDeltaY) * kLineUnits;
}

}  // namespace EdgeSliderMath

void EdgeSliderEngine::update(const EdgeSlidersConfig& config, std::vector<ScreenEdgeBounds> screens) {
    state_.withLock([&](State& s) {
        s.config = config;
        s.screens = std::move(screens);
    });
}

std::optional<EdgeScrollOutcome> EdgeSliderEngine::handleScrollEvent(const InputEvent& event) {
    const double amount = EdgeSliderMath::scrollAmount(event);
    return state_.withLock([&](State& s) -> std::optional<EdgeScrollOutcome> {
        const std::optional<EdgeSide> side = EdgeSliderMath::hitTestEdge(event.location, s.screens, s.config);
        if (!side) {
            s.accumulatedDelta = 0;
            s.lastSide.reset();
            return std::nullopt;
        }
        if (side != s.lastSide) {
            s.accumulatedDelta = 0;
            s.lastSide = side;
        }
        if (std::abs(amount) < EdgeSliderMath::kDeadBand) return EdgeScrollOutcome{*side, true, false};
        s.accumulatedDelta += amount;
        if (std::abs(s.accumulatedDelta) >= stepThreshold) {
            const bool increase = s.accumulatedDelta > 0;
            s.accumulatedDelta = std::fmod(s.accumulatedDelta, stepThreshold);
            return EdgeScrollOutcome{*side, increase, true};
        }
        return EdgeScrollOutcome{*side, amount > 0, false};
    });
}

std::vector<InterestItem> EdgeSliderEngine::interest() const {
    bool on = state_.withLock(
        [](const State& s) { return s.config.leftEdgeBrightnessEnabled || s.config.rightEdgeVolumeEnabled; });
    if (!on) return {};
    return {InterestItem::scrollWheel()};
}

}  // namespace cvn
