#pragma once
// What the application state drives of the floating panels and overlays. The program gives widgets behind these
// interfaces; the state only creates, drives and holds them. A controller that needs the state back receives it
// weakly at creation.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/AppContext.hpp"
#include "CVNKit/Models/ContextualBarConfig.hpp"
#include "CVNKit/Models/FocusDimmerConfig.hpp"

namespace cvn {

class AccessibilityElement;
class AppState;
class AXWindowManager;
class ScreenCapture;
enum class AITaskKind;

// The transient status pill.
class HUDController {
public:
    virtual ~HUDController() = default;
    // Replaces a pill that is showing; it hides itself after a short time. `centered` has no effect.
    virtual void show(const std::string& title, const std::optional<std::string>& subtitle,
                      const std::optional<std::string>& symbol, bool centered) = 0;
    // At once: a pending appearance is dropped, the dismissal is cancelled and the pill goes.
    virtual void dismissNow() = 0;
};

class QuickPaletteController {
public:
    virtual ~QuickPaletteController() = default;
    virtual void show() = 0;
    virtual bool isPanelVisible() const = 0;
    virtual void removeDismissMonitors() = 0;
    virtual void orderOut() = 0;
};

class RadialMenuController {
public:
    virtual ~RadialMenuController() = default;
    // Nothing when there are no sectors.
    virtual void showAtCursor() = 0;
    virtual bool isPanelVisible() const = 0;
    virtual void removeDismissMonitors() = 0;
    virtual void orderOut() = 0;
};

class NotchDrawerController {
public:
    virtual ~NotchDrawerController() = default;
    // Event space (top-left origin): every pointer move without a button.
    virtual void handleCursorMoved(Point point) = 0;
    // Event space: every left-button drag event, after the snap engine has had it; `movingWindow` while that
    // engine moves the window the drag took.
    virtual void handleLeftMouseDragged(Point point, bool movingWindow) = 0;
    // Closes an open drawer; otherwise opens it at once on the main screen, whatever the switch says.
    virtual void toggleOnMainScreen() = 0;
    virtual void hide() = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // As the configuration holds it: the drawer bounds it where it waits.
    virtual std::int64_t hoverDelayMs() const = 0;
    virtual void setHoverDelayMs(std::int64_t milliseconds) = 0;
    virtual bool isDrawerOpen() const = 0;
};

class FloatingWidgetController {
public:
    virtual ~FloatingWidgetController() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
};

class SelectionActionBarController {
public:
    virtual ~SelectionActionBarController() = default;
    virtual void handleMouseDown(Point point) = 0;
    virtual void handleMouseUp(Point point) = 0;
    virtual void hide() = 0;
};

class ContextualAppBarController {
public:
    virtual ~ContextualAppBarController() = default;
    virtual void update(const ContextSnapshot& context, const ContextualBarConfig& config) = 0;
    // Shows the bar when it is hidden and hides it when it is out, switching the section to match.
    virtual void togglePreview() = 0;
};

class AIResultPanelController {
public:
    virtual ~AIResultPanelController() = default;
    // Runs the task on the text and shows the card near the point (window-system space; none: the middle of the
    // main screen). Paste goes to `pasteTarget`, the window that held the selection, once it is active again.
    virtual void run(AITaskKind task, const std::string& text, std::optional<Point> nearWindowSystemPoint,
                     const AccessibilityElement& pasteTarget) = 0;
};

class FocusDimmerController {
public:
    virtual ~FocusDimmerController() = default;
    virtual const FocusDimmerConfig& config() const = 0;
    virtual void setConfig(const FocusDimmerConfig& config) = 0;
    virtual void ensureOverlays() = 0;
    virtual void refreshCutout() = 0;
    virtual void startPolling() = 0;
    virtual void stopAndHide() = 0;
    // Told once each time the dimmer is on but cannot dim (no compositor to make its black translucent).
    [[nodiscard]] virtual ScopedObserver observeRefusals(std::function<void()> observer) = 0;
    // Whether the dimmer could show now (a compositor blends its black), whatever its switch says; and each change.
    virtual bool canShow() const = 0;
    [[nodiscard]] virtual ScopedObserver observeCanShow(std::function<void(bool)> observer) = 0;
};

class PinnedReferenceController {
public:
    virtual ~PinnedReferenceController() = default;
    virtual int activeCount() const = 0;
    // Told the new count after every change.
    [[nodiscard]] virtual ScopedObserver observeActiveCount(std::function<void(int)> observer) = 0;
    // The completion runs on the main executor with true once a picked area is pinned, false otherwise.
    virtual void captureAndPinInteractive(std::function<void(bool)> onComplete) = 0;
    virtual void closeAll() = 0;
    // Every pin takes clicks again; a pin in ghost mode still shows its closed lock.
    virtual void unlockAll() = 0;
};

class DrawingOverlayController {
public:
    virtual ~DrawingOverlayController() = default;
    // Event space. Resets the trail to this one point and shows it.
    virtual void beginStroke(Point point) = 0;
    // Skips a point closer than 3 to the last one.
    virtual void appendPoint(Point point) = 0;
    virtual const std::vector<Point>& points() const = 0;
    // Empties the trail and hides it; answers every point it held, in the order received.
    virtual std::vector<Point> endStroke() = 0;
};

class SnapOverlayPresenting;

// Makes the panel controllers; each `make…` is called once, in the construction's order.
class PanelFactory {
public:
    virtual ~PanelFactory() = default;
    virtual std::unique_ptr<HUDController> makeHUD() = 0;
    virtual std::unique_ptr<SnapOverlayPresenting> makeSnapOverlay() = 0;
    // The dimmer reads the focused window through the snap engine's window manager, which outlives it.
    virtual std::unique_ptr<FocusDimmerController> makeFocusDimmer(AXWindowManager& windowManager) = 0;
    // The pins' pictures come from the interactive screenshot, which outlives them.
    virtual std::unique_ptr<PinnedReferenceController> makePinnedReferences(ScreenCapture& screenCapture) = 0;
    virtual std::unique_ptr<DrawingOverlayController> makeDrawingOverlay() = 0;
    virtual std::unique_ptr<QuickPaletteController> makeQuickPalette(std::weak_ptr<AppState> appState) = 0;
    virtual std::unique_ptr<RadialMenuController> makeRadialMenu(std::weak_ptr<AppState> appState) = 0;
    virtual std::unique_ptr<NotchDrawerController> makeNotchDrawer(std::weak_ptr<AppState> appState) = 0;
    virtual std::unique_ptr<FloatingWidgetController> makeFloatingWidget(std::weak_ptr<AppState> appState) = 0;
    virtual std::unique_ptr<SelectionActionBarController> makeSelectionActionBar(std::weak_ptr<AppState> appState) = 0;
    virtual std::unique_ptr<ContextualAppBarController> makeContextualAppBar(std::weak_ptr<AppState> appState) = 0;
    virtual std::unique_ptr<AIResultPanelController> makeAIResultPanel(std::weak_ptr<AppState> appState) = 0;
};

}  // namespace cvn
