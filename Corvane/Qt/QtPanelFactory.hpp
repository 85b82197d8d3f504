#pragma once
// The program's panels: the notice, the snap preview, the drawing trail, the quick palette, the radial menu, the
// statistics widget, the top-edge drawer, the focus dimmer, the pinned references, the selection bar, the AI card
// and the contextual app bar as real windows, each a twin (Corvane/App/Panels) with its widgets (Corvane/Panels).
// The factory holds what the panels share: the screens, the window system (X11's on the X11 platform, the plain
// one elsewhere) and the z-order registry. It must outlive the panels it made, and go before the QApplication.
#include <memory>

#include "Corvane/App/QuietPanels.hpp"

namespace cvn {

class Displays;
class Environment;
class Executor;
class PanelStack;
class PanelWindowSystem;
class ScreenProvider;

class QtPanelFactory final : public QuietPanelFactory {
public:
    // The executor, the port and the environment must outlive the factory.
    QtPanelFactory(Executor& mainExecutor, Displays& displays, const Environment& environment);
    ~QtPanelFactory() override;

    std::unique_ptr<HUDController> makeHUD() override;
    std::unique_ptr<SnapOverlayPresenting> makeSnapOverlay() override;
    std::unique_ptr<DrawingOverlayController> makeDrawingOverlay() override;
    std::unique_ptr<FocusDimmerController> makeFocusDimmer(AXWindowManager& windowManager) override;
    std::unique_ptr<PinnedReferenceController> makePinnedReferences(ScreenCapture& screenCapture) override;
    std::unique_ptr<QuickPaletteController> makeQuickPalette(std::weak_ptr<AppState> appState) override;
    std::unique_ptr<RadialMenuController> makeRadialMenu(std::weak_ptr<AppState> appState) override;
    std::unique_ptr<FloatingWidgetController> makeFloatingWidget(std::weak_ptr<AppState> appState) override;
    std::unique_ptr<NotchDrawerController> makeNotchDrawer(std::weak_ptr<AppState> appState) override;
    std::unique_ptr<SelectionActionBarController> makeSelectionActionBar(std::weak_ptr<AppState> appState) override;
    std::unique_ptr<ContextualAppBarController> makeContextualAppBar(std::weak_ptr<AppState> appState) override;
    std::unique_ptr<AIResultPanelController> makeAIResultPanel(std::weak_ptr<AppState> appState) override;

    ScreenProvider& screens() const;
    PanelWindowSystem& windowSystem() const;
    PanelStack& stack() const;

private:
    struct Shared;
    Executor& mainExecutor_;
    const Environment& environment_;
    std::unique_ptr<Shared> shared_;
};

}  // namespace cvn
