#include "Corvane/App/Panels/OverlaySet.hpp"

namespace cvn {

void DimmerOverlay::setShape(const DimmerShape& shape) {
    if (shape == shape_) return;
    shape_ = shape;
    panel_.contentChanged();
}

bool OverlaySet::ensure(std::size_t screens) {
    CVN_ASSERT_CURRENT(executor_);
    if (screens == overlays_.size()) return false;
    overlays_.clear();
    for (std::size_t i = 0; i < screens; ++i) {
        auto overlay = std::make_unique<DimmerOverlay>(executor_);
        if (maker_) overlay->view_ = maker_(*overlay);
        overlays_.push_back(std::move(overlay));
    }
    ++builds_;
    return true;
}

void OverlaySet::orderOutAll() {
    for (auto& overlay : overlays_)
        if (overlay->panel_.exists()) overlay->panel_.orderOut();
}

}  // namespace cvn
