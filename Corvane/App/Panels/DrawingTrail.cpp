#include "Corvane/App/Panels/DrawingTrail.hpp"

#include <cmath>
#include <utility>

#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn {

DrawingTrail::DrawingTrail(Executor& executor, const ScreenProvider& screens)
    : PanelTwin(executor, screens, PanelLevel::screenSaver) {}

DrawingTrail::~DrawingTrail() = default;

void DrawingTrail::beginStroke(Point point) {
    CVN_ASSERT_CURRENT(executor_);
    primaryHeight_ = screens_.primaryScreenHeight();
    activeScreenFrame_ =
        PanelPlacement::frameByPoint(screens_.screens(), PanelPlacement::flip(point, primaryHeight_),
                                     [this] { return screens_.mainScreen(); }, kFallbackScreen);
    points_.assign(1, point);
    panel_.batch([&] {
        panel_.setFrame(screens_.toDesktop(activeScreenFrame_));
        panel_.setAlpha(1);
        panel_.contentChanged();
        panel_.orderFront();
    });
}

void DrawingTrail::appendPoint(Point point) {
    CVN_ASSERT_CURRENT(executor_);
    if (!points_.empty() &&
        std::hypot(point.x - points_.back().x, point.y - points_.back().y) < kMinimumStep)
        return;
    points_.push_back(point);
    if (panel_.exists()) panel_.contentChangedInNextFrame();
}

std::vector<Point> DrawingTrail::endStroke() {
    CVN_ASSERT_CURRENT(executor_);
    std::vector<Point> result = std::exchange(points_, {});
    if (panel_.exists()) panel_.orderOut();
    return result;
}

std::vector<Point> DrawingTrail::drawnPoints() const {
    std::vector<Point> drawn;
    const std::vector<std::size_t> indices = thinnedIndices(points_.size(), kMaximumDrawnPoints);
    drawn.reserve(indices.size());
    for (std::size_t i : indices)
        drawn.push_back(PanelPlacement::pointInPanel(points_[i], activeScreenFrame_, primaryHeight_));
    return drawn;
}

std::vector<std::size_t> thinnedIndices(std::size_t count, std::size_t limit) {
    std::vector<std::size_t> indices;
    if (count == 0 || limit == 0) return indices;
    if (count <= limit || limit == 1) {
        const std::size_t n = count <= limit ? count : 1;
        for (std::size_t i = 0; i < n; ++i) indices.push_back(i);
        return indices;
    }
    indices.reserve(limit);
    for (std::size_t i = 0; i < limit; ++i) indices.push_back(i * (count - 1) / (limit - 1));
    return indices;
}

}  // namespace cvn
