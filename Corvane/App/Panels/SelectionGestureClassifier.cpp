#include "Corvane/App/Panels/SelectionGestureClassifier.hpp"

#include <cmath>

namespace cvn {

void SelectionGestureClassifier::press(Point point, Duration now) {
    previous_ = last_;
    previousTime_ = lastTime_;
    last_ = point;
    lastTime_ = now;
}

bool SelectionGestureClassifier::endsSelection(Point release, Duration now) const {
    if (!last_) return false;
    const bool doubleClick = previous_ && now - previousTime_ < kDoubleClickWindow &&
                             std::hypot(previous_->x - release.x, previous_->y - release.y) < kDoubleClickReach;
    const bool drag = std::hypot(last_->x - release.x, last_->y - release.y) >= kDragDistance;
    return doubleClick || drag;
}

}  // namespace cvn
