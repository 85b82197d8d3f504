#include "CVNKit/Actions/Windows/SnapEngine.hpp"

#include <cmath>
#include <tuple>
#include <utility>

#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn {

namespace {

// A window whose origin moved by this much or less has not been dragged; one whose size changed by more is being
// resized by a border.
constexpr double kMovedThreshold = 0.5;

}  // namespace

SnapEngine::SnapEngine(Accessibility& accessibility, Workspace& workspace, Displays& displays)
    : windowManager_(accessibility, workspace, displays) {}

std::shared_ptr<SnapOverlayPresenting> SnapEngine::overlayPresenter() const {
    return state_.withLock([](const State& s) { return s.overlayPresenter.lock(); });
}

void SnapEngine::setOverlayPresenter(std::weak_ptr<SnapOverlayPresenting> presenter) {
    state_.withLock([&](State& s) { s.overlayPresenter = std::move(presenter); });
}

void SnapEngine::updateConfig(WindowSnapConfig config, std::vector<CustomSnapZone> customZones) {
    state_.withLock([&](State& s) {
        s.config = std::move(config);
        s.customZones = std::move(customZones);
    });
}

WindowSnapConfig SnapEngine::config() const {
    return state_.withLock([](const State& s) { return s.config; });
}

std::vector<CustomSnapZone> SnapEngine::customZones() const {
    return state_.withLock([](const State& s) { return s.customZones; });
}

std::optional<SnapPreviewTarget> SnapEngine::currentPreviewTarget() const {
    return state_.withLock([](const State& s) { return s.currentPreviewTarget; });
}

bool SnapEngine::isMovingWindow() const {
    return state_.withLock([](const State& s) { return s.draggedWindowMoved; });
}

std::optional<ModifierDragSession> SnapEngine::activeModifierSession() const {
    return modifierDrags_.activeModifierSession();
}

bool SnapEngine::snapFocusedWindow(SnapLayout layout) {
    auto window = windowManager_.focusedWindow();
    if (!window) return false;
    // Restoring makes no new entry: it takes the one recorded by whatever moved the window first.
    if (layout == SnapLayout::restorePrevious) return windowManager_.restorePreviousFrame(*window);

    const auto screens = ScreenCoordinateConverter::currentScreens(windowManager_.displays());
    if (screens.empty()) return false;
    const auto frame = windowManager_.appKitFrame(*window);
    const ScreenDescriptor* display = frame ? ScreenCoordinateConverter::screenHoldingCentre(screens, *frame) : nullptr;
    if (!display) display = ScreenCoordinateConverter::primaryScreen(screens);

    const auto target = SnapGeometry::targetAppKitRect(layout, *display, config(), frame, screens);
    if (!target) return false;
    return windowManager_.setAppKitFrame(*target, *window, /*recordUndo=*/true);
}

void SnapEngine::handleLeftMouseDragged(Point cgPoint, std::uint64_t flags) {
    const auto [config, customZones, captured, startFrame, alreadyMoved] = state_.withLock([](const State& s) {
        return std::tuple(s.config, s.customZones, s.lastHoveredWindow, s.edgeDragStartFrame, s.draggedWindowMoved);
    });
    if (!config.edgeSnappingEnabled) return;

    const auto screens = ScreenCoordinateConverter::currentScreens(windowManager_.displays());
    const double height = ScreenCoordinateConverter::primaryScreenHeight(screens);

    std::optional<AccessibilityElement> window = captured;
    std::optional<Rect> start = startFrame;
    if (!start) {
        // The window the drag is about, taken once; an unreadable frame leaves it to the next event.
        window = windowManager_.focusedWindow();
        if (!window) window = windowManager_.windowUnderCursor(cgPoint);
        start = window ? windowManager_.axFrame(*window) : std::nullopt;
        if (!start) window.reset();
        if (start)
            state_.withLock([&](State& s) {
                s.lastHoveredWindow = window;
                s.edgeDragStartFrame = start;
                s.draggedWindowMoved = false;
            });
    }

    const bool activateCustomZones = (flags & (EventFlags::option | EventFlags::shift)) != 0;
    auto target = SnapGeometry::detectSnapTarget(ScreenCoordinateConverter::cgPointToAppKit(cgPoint, height), screens,
                                                 config, customZones, activateCustomZones);
    // Only a drag that moves the captured window snaps: selecting text or dragging a file towards a screen edge
    // leaves the window where it is, and dragging its left or top border there moves its origin but resizes it.
    // The frame is read only once there is a zone to show.
    bool moved = alreadyMoved;
    if (target && window && start && !moved) {
        moved = capturedWindowMoved(*window, *start);
        if (moved) state_.withLock([](State& s) { s.draggedWindowMoved = true; });
    }
    if (!target || !moved) {
        state_.withLock([](State& s) { s.currentPreviewTarget.reset(); });
        hidePreview();
        return;
    }

    state_.withLock([&](State& s) { s.currentPreviewTarget = target; });
    if (auto rect = targetRect(*target, config)) showPreview(*rect, target->title());
}

void SnapEngine::handleLeftMouseUp() {
    auto [config, target, window] = state_.withLock([](State& s) {
        auto taken = std::tuple(s.config, std::exchange(s.currentPreviewTarget, std::nullopt),
                                std::exchange(s.lastHoveredWindow, std::nullopt));
        s.edgeDragStartFrame.reset();
        s.draggedWindowMoved = false;
        return taken;
    });
    // A zone is only ever set for a captured window that moved.
    if (target && window) {
        if (auto rect = targetRect(*target, config)) (void)windowManager_.setAppKitFrame(*rect, *window, true);
    }
    hidePreview();
}

void SnapEngine::handleMouseMoved(Point cgPoint, std::uint64_t flags) {
    modifierDrags_.handleMouseMoved(cgPoint, flags, config());
}

std::optional<Rect> SnapEngine::targetRect(const SnapPreviewTarget& target, const WindowSnapConfig& config) const {
    if (const auto* zone = target.as<SnapPreviewTarget::CustomZone>())
        return SnapGeometry::targetAppKitRect(zone->zone, zone->display, config);
    const auto& layout = std::get<SnapPreviewTarget::Layout>(target.value());
    return SnapGeometry::targetAppKitRect(layout.layout, layout.display, config, std::nullopt, {});
}

bool SnapEngine::capturedWindowMoved(const AccessibilityElement& window, const Rect& startFrame) {
    auto now = windowManager_.axFrame(window);
    if (!now) return false;
    const bool sameSize = std::abs(now->width() - startFrame.width()) <= kMovedThreshold &&
                          std::abs(now->height() - startFrame.height()) <= kMovedThreshold;
    return sameSize && (std::abs(now->minX() - startFrame.minX()) > kMovedThreshold ||
                        std::abs(now->minY() - startFrame.minY()) > kMovedThreshold);
}

void SnapEngine::showPreview(const Rect& appKitRect, const std::string& title) {
    if (auto presenter = overlayPresenter()) presenter->showPreview(appKitRect, title);
}

void SnapEngine::hidePreview() {
    if (auto presenter = overlayPresenter()) presenter->hidePreview();
}

}  // namespace cvn
