#pragma once
// Panel controllers that keep their state and show nothing: what the program runs with while it has no floating
// panels, and the base the tests' recording panels build on.
#include <cstdint>
#include <utility>

#include "Corvane/App/PanelControllers.hpp"

namespace cvn {

class QuietHUD : public HUDController {
public:
    void show(const std::string&, const std::optional<std::string>&, const std::optional<std::string>&, bool) override {
    }
    void dismissNow() override {}
};

class QuietQuickPalette : public QuickPaletteController {
public:
    void show() override { visible_ = true; }
    bool isPanelVisible() const override { return visible_; }
    void removeDismissMonitors() override {}
    void orderOut() override { visible_ = false; }

private:
    bool visible_ = false;
};

class QuietRadialMenu : public RadialMenuController {
public:
    void showAtCursor() override { visible_ = true; }
    bool isPanelVisible() const override { return visible_; }
    void removeDismissMonitors() override {}
    void orderOut() override { visible_ = false; }

private:
    bool visible_ = false;
};

class QuietNotchDrawer : public NotchDrawerController {
public:
    static constexpr std::int64_t kDefaultHoverDelayMs = 220;
    void handleCursorMoved(Point) override {}
    void handleLeftMouseDragged(Point, bool) override {}
    void toggleOnMainScreen() override { open_ = !open_; }
    void hide() override { open_ = false; }
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    std::int64_t hoverDelayMs() const override { return hoverDelayMs_; }
    void setHoverDelayMs(std::int64_t milliseconds) override { hoverDelayMs_ = milliseconds; }
    bool isDrawerOpen() const override { return open_; }

protected:
    bool open_ = false;

private:
    bool enabled_ = true;
    std::int64_t hoverDelayMs_ = kDefaultHoverDelayMs;
};

class QuietFloatingWidget : public FloatingWidgetController {
public:
    void show() override {}
    void hide() override {}
};

class QuietSelectionActionBar : public SelectionActionBarController {
public:
    void handleMouseDown(Point) override {}
    void handleMouseUp(Point) override {}
    void hide() override {}
};

class QuietContextualAppBar : public ContextualAppBarController {
public:
    void update(const ContextSnapshot&, const ContextualBarConfig&) override {}
    void togglePreview() override {}
};

class QuietAIResultPanel : public AIResultPanelController {
public:
    void run(AITaskKind, const std::string&, std::optional<Point>, const AccessibilityElement&) override {}
};

class QuietFocusDimmer : public FocusDimmerController {
public:
    explicit QuietFocusDimmer(const FocusDimmerConfig& config = {}) : config_(config) {}
    const FocusDimmerConfig& config() const override { return config_; }
    void setConfig(const FocusDimmerConfig& config) override { config_ = config; }
    void ensureOverlays() override {}
    void refreshCutout() override {}
    void startPolling() override {}
    void stopAndHide() override {}
    ScopedObserver observeRefusals(std::function<void()> observer) override {
        return refusals_.addScoped(std::move(observer));
    }
    bool canShow() const override { return true; }
    ScopedObserver observeCanShow(std::function<void(bool)> observer) override {
        return canShowObservers_.addScoped(std::move(observer));
    }

private:
    FocusDimmerConfig config_;
    ObserverList<> refusals_;
    ObserverList<bool> canShowObservers_;
};

// No screen picture can be taken without a panel to pin it in: every capture ends as cancelled.
class QuietPinnedReferences : public PinnedReferenceController {
public:
    int activeCount() const override { return 0; }
    ScopedObserver observeActiveCount(std::function<void(int)> observer) override {
        return counts_.addScoped(std::move(observer));
    }
    void captureAndPinInteractive(std::function<void(bool)> onComplete) override {
        if (onComplete) onComplete(false);
    }
    void closeAll() override {}
    void unlockAll() override {}

private:
    ObserverList<int> counts_;
};

class QuietDrawingOverlay : public DrawingOverlayController {
public:
    void beginStroke(Point point) override { points_.assign(1, point); }
    void appendPoint(Point point) override;
    const std::vector<Point>& points() const override { return points_; }
    std::vector<Point> endStroke() override { return std::exchange(points_, {}); }

private:
    std::vector<Point> points_;
};

class QuietPanelFactory : public PanelFactory {
public:
    std::unique_ptr<HUDController> makeHUD() override;
    std::unique_ptr<SnapOverlayPresenting> makeSnapOverlay() override;
    std::unique_ptr<FocusDimmerController> makeFocusDimmer(AXWindowManager& windowManager) override;
    std::unique_ptr<PinnedReferenceController> makePinnedReferences(ScreenCapture& screenCapture) override;
    std::unique_ptr<DrawingOverlayController> makeDrawingOverlay() override;
    std::unique_ptr<QuickPaletteController> makeQuickPalette(std::weak_ptr<AppState>) override;
    std::unique_ptr<RadialMenuController> makeRadialMenu(std::weak_ptr<AppState>) override;
    std::unique_ptr<NotchDrawerController> makeNotchDrawer(std::weak_ptr<AppState>) override;
    std::unique_ptr<FloatingWidgetController> makeFloatingWidget(std::weak_ptr<AppState>) override;
    std::unique_ptr<SelectionActionBarController> makeSelectionActionBar(std::weak_ptr<AppState>) override;
    std::unique_ptr<ContextualAppBarController> makeContextualAppBar(std::weak_ptr<AppState>) override;
    std::unique_ptr<AIResultPanelController> makeAIResultPanel(std::weak_ptr<AppState>) override;
};

}  // namespace cvn
