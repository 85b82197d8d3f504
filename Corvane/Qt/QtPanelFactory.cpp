#include "Corvane/Qt/QtPanelFactory.hpp"

#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Panels/AIResultPanel.hpp"
#include "Corvane/App/Panels/ContextualAppBar.hpp"
#include "Corvane/App/Panels/DrawingTrail.hpp"
#include "Corvane/App/Panels/FloatingWidget.hpp"
#include "Corvane/App/Panels/FocusDimmer.hpp"
#include "Corvane/App/Panels/HudNotice.hpp"
#include "Corvane/App/Panels/PanelStack.hpp"
#include "Corvane/App/Panels/PinCapture.hpp"
#include "Corvane/App/Panels/PinSet.hpp"
#include "Corvane/App/Panels/QuickPalette.hpp"
#include "Corvane/App/Panels/RadialMenu.hpp"
#include "Corvane/App/Panels/SelectionActionBar.hpp"
#include "Corvane/App/Panels/SnapPreview.hpp"
#include "Corvane/App/Panels/TopEdgeDrawer.hpp"
#include "Corvane/Panels/AiResultCardView.hpp"
#include "Corvane/Panels/ContextualAppBarView.hpp"
#include "Corvane/Panels/DimmerOverlayView.hpp"
#include "Corvane/Panels/DrawerView.hpp"
#include "Corvane/Panels/DrawingTrailView.hpp"
#include "Corvane/Panels/FloatingWidgetView.hpp"
#include "Corvane/Panels/HudPillView.hpp"
#include "Corvane/Panels/PinPanelView.hpp"
#include "Corvane/Panels/QuickPaletteView.hpp"
#include "Corvane/Panels/RadialMenuView.hpp"
#include "Corvane/Panels/SelectionBarView.hpp"
#include "Corvane/Panels/SnapPreviewOverlayView.hpp"
#include "Corvane/Qt/PlainPanelWindowSystem.hpp"
#include "Corvane/Qt/QtScreenProvider.hpp"
#include "Corvane/Qt/X11PanelWindowSystem.hpp"

namespace cvn {

struct QtPanelFactory::Shared {
    std::unique_ptr<PanelWindowSystem> windowSystem;
    std::unique_ptr<QtScreenProvider> screens;
    PanelStack stack;
};

namespace {

// A twin with the widget that draws it.
template <class Twin, class View>
struct Made {
    explicit Made(Executor& executor, QtPanelFactory& factory)
        : twin(executor, factory.screens()), view(twin, factory.windowSystem(), factory.stack()) {}
    Twin twin;
    View view;
};

class Notice final : public HUDController {
public:
    Notice(Executor& executor, QtPanelFactory& factory) : made_(executor, factory) {}
    void show(const std::string& title, const std::optional<std::string>& subtitle,
              const std::optional<std::string>& symbol, bool centered) override {
        made_.twin.show(title, subtitle, symbol, centered);
    }
    void dismissNow() override { made_.twin.dismissNow(); }

private:
    Made<HudNotice, HudPillView> made_;
};

class Preview final : public SnapOverlayPresenting {
public:
    Preview(Executor& executor, QtPanelFactory& factory) : made_(executor, factory) {}
    void showPreview(const Rect& windowSystemRect, const std::string& title) override {
        made_.twin.showPreview(windowSystemRect, title);
    }
    void hidePreview() override { made_.twin.hidePreview(); }

private:
    Made<SnapPreview, SnapPreviewOverlayView> made_;
};

class Trail final : public DrawingOverlayController {
public:
    Trail(Executor& executor, QtPanelFactory& factory) : made_(executor, factory) {}
    void beginStroke(Point point) override { made_.twin.beginStroke(point); }
    void appendPoint(Point point) override { made_.twin.appendPoint(point); }
    const std::vector<Point>& points() const override { return made_.twin.points(); }
    std::vector<Point> endStroke() override { return made_.twin.endStroke(); }

private:
    Made<DrawingTrail, DrawingTrailView> made_;
};

class Palette final : public QuickPaletteController {
public:
    Palette(Executor& executor, QtPanelFactory& factory, std::weak_ptr<AppState> state)
        : twin_(executor, factory.screens(), std::move(state)),
          view_(twin_, factory.windowSystem(), factory.stack()) {}
    void show() override { twin_.show(); }
    bool isPanelVisible() const override { return twin_.isPanelVisible(); }
    void removeDismissMonitors() override { twin_.removeDismissMonitors(); }
    void orderOut() override { twin_.orderOut(); }

private:
    QuickPalette twin_;
    QuickPaletteView view_;
};

class Radial final : public RadialMenuController {
public:
    Radial(Executor& executor, QtPanelFactory& factory, std::weak_ptr<AppState> state)
        : twin_(executor, factory.screens(), std::move(state)),
          view_(twin_, factory.windowSystem(), factory.stack()) {}
    void showAtCursor() override { twin_.showAtCursor(); }
    bool isPanelVisible() const override { return twin_.isPanelVisible(); }
    void removeDismissMonitors() override { twin_.removeDismissMonitors(); }
    void orderOut() override { twin_.orderOut(); }

private:
    RadialMenu twin_;
    RadialMenuView view_;
};

class StatsWidget final : public FloatingWidgetController {
public:
    StatsWidget(Executor& executor, QtPanelFactory& factory, std::weak_ptr<AppState> state)
        : twin_(executor, factory.screens(), std::move(state)),
          view_(twin_, factory.windowSystem(), factory.stack()) {}
    void show() override { twin_.show(); }
    void hide() override { twin_.hide(); }

private:
    FloatingWidget twin_;
    FloatingWidgetView view_;
};

// The drawer's twin samples the host's counters and speaks the state's language.
class Drawer final : public NotchDrawerController {
public:
    Drawer(Executor& executor, QtPanelFactory& factory, const std::shared_ptr<AppState>& state)
        : twin_(executor, factory.screens(), state, state->ports().hostStatistics, state->language()),
          view_(twin_, factory.windowSystem(), factory.stack()) {}
    void handleCursorMoved(Point point) override { twin_.handleCursorMoved(point); }
    void handleLeftMouseDragged(Point point, bool movingWindow) override {
        twin_.handleLeftMouseDragged(point, movingWindow);
    }
    void toggleOnMainScreen() override { twin_.toggleOnMainScreen(); }
    void hide() override { twin_.hide(); }
    bool isEnabled() const override { return twin_.isEnabled(); }
    void setEnabled(bool enabled) override { twin_.setEnabled(enabled); }
    std::int64_t hoverDelayMs() const override { return twin_.hoverDelayMs(); }
    void setHoverDelayMs(std::int64_t milliseconds) override { twin_.setHoverDelayMs(milliseconds); }
    bool isDrawerOpen() const override { return twin_.isDrawerOpen(); }

private:
    TopEdgeDrawer twin_;
    DrawerView view_;
};

class SelectionBar final : public SelectionActionBarController {
public:
    SelectionBar(Executor& executor, QtPanelFactory& factory, std::weak_ptr<AppState> state)
        : twin_(executor, factory.screens(), std::move(state)),
          view_(twin_, factory.windowSystem(), factory.stack()) {}
    void handleMouseDown(Point point) override { twin_.handleMouseDown(point); }
    void handleMouseUp(Point point) override { twin_.handleMouseUp(point); }
    void hide() override { twin_.hide(); }

private:
    SelectionActionBar twin_;
    SelectionBarView view_;
};

class AppBar final : public ContextualAppBarController {
public:
    AppBar(Executor& executor, QtPanelFactory& factory, std::weak_ptr<AppState> state)
        : twin_(executor, factory.screens(), std::move(state)),
          view_(twin_, factory.windowSystem(), factory.stack()) {}
    void update(const ContextSnapshot& context, const ContextualBarConfig& config) override {
        twin_.update(context, config);
    }
    void togglePreview() override { twin_.togglePreview(); }

private:
    ContextualAppBar twin_;
    ContextualAppBarView view_;
};

class AiCard final : public AIResultPanelController {
public:
    AiCard(Executor& executor, QtPanelFactory& factory, std::weak_ptr<AppState> state)
        : twin_(executor, factory.screens(), std::move(state)),
          view_(twin_, factory.windowSystem(), factory.stack()) {}
    void run(AITaskKind task, const std::string& text, std::optional<Point> near,
             const AccessibilityElement& pasteTarget) override {
        twin_.run(task, text, near, pasteTarget);
    }

private:
    AIResultPanel twin_;
    AiResultCardView view_;
};

}  // namespace

QtPanelFactory::QtPanelFactory(Executor& mainExecutor, Displays& displays, const Environment& environment)
    : mainExecutor_(mainExecutor), environment_(environment), shared_(std::make_unique<Shared>()) {
    std::unique_ptr<X11PanelWindowSystem> x11 = X11PanelWindowSystem::create(environment);
    QtScreenProvider::ActiveWindowCentre activeWindow;
    if (x11) activeWindow = [x = x11.get()] { return x->activeWindowCentre(); };
    shared_->windowSystem = x11 ? std::unique_ptr<PanelWindowSystem>(std::move(x11))
                                : std::make_unique<PlainPanelWindowSystem>();
    shared_->screens = std::make_unique<QtScreenProvider>(displays, std::move(activeWindow));
}

QtPanelFactory::~QtPanelFactory() = default;

std::unique_ptr<HUDController> QtPanelFactory::makeHUD() {
    return std::make_unique<Notice>(mainExecutor_, *this);
}

std::unique_ptr<SnapOverlayPresenting> QtPanelFactory::makeSnapOverlay() {
    return std::make_unique<Preview>(mainExecutor_, *this);
}

std::unique_ptr<DrawingOverlayController> QtPanelFactory::makeDrawingOverlay() {
    return std::make_unique<Trail>(mainExecutor_, *this);
}

std::unique_ptr<FocusDimmerController> QtPanelFactory::makeFocusDimmer(AXWindowManager& windowManager) {
    auto dimmer = std::make_unique<FocusDimmer>(mainExecutor_, screens(), windowSystem(), windowManager);
    dimmer->setViewMaker([this](DimmerOverlay& overlay) -> std::unique_ptr<PanelView> {
        return std::make_unique<DimmerOverlayView>(overlay, windowSystem(), stack());
    });
    return dimmer;
}

std::unique_ptr<PinnedReferenceController> QtPanelFactory::makePinnedReferences(ScreenCapture& screenCapture) {
    auto capture = std::make_unique<PinCapture>(mainExecutor_, screenCapture, environment_, decodePinPicture);
    auto pins = std::make_unique<PinSet>(mainExecutor_, screens(), windowSystem(), LanguageManager::shared(),
                                         std::move(capture));
    pins->setViewMaker([this](PinPanel& pin) -> std::unique_ptr<PanelView> {
        return std::make_unique<PinPanelView>(pin, windowSystem(), stack());
    });
    return pins;
}

std::unique_ptr<QuickPaletteController> QtPanelFactory::makeQuickPalette(std::weak_ptr<AppState> appState) {
    return std::make_unique<Palette>(mainExecutor_, *this, std::move(appState));
}

std::unique_ptr<RadialMenuController> QtPanelFactory::makeRadialMenu(std::weak_ptr<AppState> appState) {
    return std::make_unique<Radial>(mainExecutor_, *this, std::move(appState));
}

std::unique_ptr<FloatingWidgetController> QtPanelFactory::makeFloatingWidget(std::weak_ptr<AppState> appState) {
    return std::make_unique<StatsWidget>(mainExecutor_, *this, std::move(appState));
}

std::unique_ptr<NotchDrawerController> QtPanelFactory::makeNotchDrawer(std::weak_ptr<AppState> appState) {
    std::shared_ptr<AppState> state = appState.lock();
    if (!state) return QuietPanelFactory::makeNotchDrawer(appState);
    return std::make_unique<Drawer>(mainExecutor_, *this, state);
}

std::unique_ptr<SelectionActionBarController> QtPanelFactory::makeSelectionActionBar(
    std::weak_ptr<AppState> appState) {
    return std::make_unique<SelectionBar>(mainExecutor_, *this, std::move(appState));
}

std::unique_ptr<ContextualAppBarController> QtPanelFactory::makeContextualAppBar(std::weak_ptr<AppState> appState) {
    return std::make_unique<AppBar>(mainExecutor_, *this, std::move(appState));
}

std::unique_ptr<AIResultPanelController> QtPanelFactory::makeAIResultPanel(std::weak_ptr<AppState> appState) {
    return std::make_unique<AiCard>(mainExecutor_, *this, std::move(appState));
}

ScreenProvider& QtPanelFactory::screens() const {
    return *shared_->screens;
}

PanelWindowSystem& QtPanelFactory::windowSystem() const {
    return *shared_->windowSystem;
}

PanelStack& QtPanelFactory::stack() const {
    return shared_->stack;
}

}  // namespace cvn
