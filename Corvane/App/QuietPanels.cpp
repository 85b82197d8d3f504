#include "Corvane/App/QuietPanels.hpp"

#include <cmath>

#include "CVNKit/Actions/Windows/SnapEngine.hpp"

namespace cvn {
namespace {

// Closer points add nothing to a trail and only cost the recogniser.
constexpr double kMinimumTrailStep = 3;

class QuietSnapOverlay final : public SnapOverlayPresenting {
public:
    void showPreview(const Rect&, const std::string&) override {}
    void hidePreview() override {}
};

}  // namespace

void QuietDrawingOverlay::appendPoint(Point point) {
    if (!points_.empty() && std::hypot(point.x - points_.back().x, point.y - points_.back().y) < kMinimumTrailStep)
        return;
    points_.push_back(point);
}

std::unique_ptr<HUDController> QuietPanelFactory::makeHUD() {
    return std::make_unique<QuietHUD>();
}
std::unique_ptr<SnapOverlayPresenting> QuietPanelFactory::makeSnapOverlay() {
    return std::make_unique<QuietSnapOverlay>();
}
std::unique_ptr<FocusDimmerController> QuietPanelFactory::makeFocusDimmer(AXWindowManager&) {
    return std::make_unique<QuietFocusDimmer>();
}
std::unique_ptr<PinnedReferenceController> QuietPanelFactory::makePinnedReferences(ScreenCapture&) {
    return std::make_unique<QuietPinnedReferences>();
}
std::unique_ptr<DrawingOverlayController> QuietPanelFactory::makeDrawingOverlay() {
    return std::make_unique<QuietDrawingOverlay>();
}
std::unique_ptr<QuickPaletteController> QuietPanelFactory::makeQuickPalette(std::weak_ptr<AppState>) {
    return std::make_unique<QuietQuickPalette>();
}
std::unique_ptr<RadialMenuController> QuietPanelFactory::makeRadialMenu(std::weak_ptr<AppState>) {
    return std::make_unique<QuietRadialMenu>();
}
std::unique_ptr<NotchDrawerController> QuietPanelFactory::makeNotchDrawer(std::weak_ptr<AppState>) {
    return std::make_unique<QuietNotchDrawer>();
}
std::unique_ptr<FloatingWidgetController> QuietPanelFactory::makeFloatingWidget(std::weak_ptr<AppState>) {
    return std::make_unique<QuietFloatingWidget>();
}
std::unique_ptr<SelectionActionBarController> QuietPanelFactory::makeSelectionActionBar(std::weak_ptr<AppState>) {
    return std::make_unique<QuietSelectionActionBar>();
}
std::unique_ptr<ContextualAppBarController> QuietPanelFactory::makeContextualAppBar(std::weak_ptr<AppState>) {
    return std::make_unique<QuietContextualAppBar>();
}
std::unique_ptr<AIResultPanelController> QuietPanelFactory::makeAIResultPanel(std::weak_ptr<AppState>) {
    return std::make_unique<QuietAIResultPanel>();
}

}  // namespace cvn
