#pragma once
// Window snapping: the focused window to a layout on request; a window dragged (moved, not resized by a border)
// into a screen-edge hot zone or a custom zone, with a live preview while it is over one and the snap on release;
// and the modifier-held move and resize. The engine owns the one window manager, whose undo map the tiler and the
// workspaces share, so a restorePrevious undoes whichever of them moved the window first.
//
// It draws nothing: the preview goes to a presenter it refers to without owning.
//
// Threads: every call comes from the main thread (the event tap hands pointer events over as tasks).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "CVNKit/Actions/Windows/MagneticResizeEngine.hpp"
#include "CVNKit/Actions/Windows/SnapGeometry.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Models/CustomSnapZone.hpp"
#include "CVNKit/Models/SnapLayout.hpp"
#include "CVNKit/Models/WindowSnapConfig.hpp"

namespace cvn {

// Shows the snap preview; the program's overlay implements it. Neither call is waited for.
class SnapOverlayPresenting {
public:
    virtual ~SnapOverlayPresenting() = default;
    // Shows the preview at a window-system rectangle with its caption, or moves it there.
    virtual void showPreview(const Rect& appKitRect, const std::string& title) = 0;
    // Hides the preview; called also when none is showing.
    virtual void hidePreview() = 0;
};

class SnapEngine {
public:
    // The ports outlive the engine.
    SnapEngine(Accessibility& accessibility, Workspace& workspace, Displays& displays);
    SnapEngine(const SnapEngine&) = delete;
    SnapEngine& operator=(const SnapEngine&) = delete;

    AXWindowManager& windowManager() { return windowManager_; }

    std::shared_ptr<SnapOverlayPresenting> overlayPresenter() const;
    // Held weakly: once the presenter is gone its calls are skipped.
    void setOverlayPresenter(std::weak_ptr<SnapOverlayPresenting> presenter);

    // A drag or modifier session in progress goes on with the new values.
    void updateConfig(WindowSnapConfig config, std::vector<CustomSnapZone> customZones);
    WindowSnapConfig config() const;
    std::vector<CustomSnapZone> customZones() const;

    // Snaps the focused window, recording its frame for restorePrevious first; restorePrevious puts the recorded
    // frame back. False when there is no focused window, no screen, no rectangle for the layout (a display move
    // with one display) or nothing recorded, or when the write failed.
    bool snapFocusedWindow(SnapLayout layout);

    // Every left-button drag event, pointer in event space, with the event's flag word. Option or shift held makes
    // the custom zones active.
    void handleLeftMouseDragged(Point cgPoint, std::uint64_t flags);
    void handleLeftMouseUp();
    // Every pointer move without a button: the modifier-held move and resize.
    void handleMouseMoved(Point cgPoint, std::uint64_t flags);

    // What the drag is over now, when it is dragging a window.
    std::optional<SnapPreviewTarget> currentPreviewTarget() const;
    // The drag in progress moves the window it captured (seen once the pointer reached a zone); false between drags.
    bool isMovingWindow() const;
    std::optional<ModifierDragSession> activeModifierSession() const;

private:
    struct State {
        WindowSnapConfig config;
        std::vector<CustomSnapZone> customZones;
        std::weak_ptr<SnapOverlayPresenting> overlayPresenter;
        // The window captured at the drag's first event and its frame then (event space); the frame's presence
        // marks the capture.
        std::optional<AccessibilityElement> lastHoveredWindow;
        std::optional<Rect> edgeDragStartFrame;
        // The captured window has left its start frame: the drag moves a window, not a selection or a file.
        bool draggedWindowMoved = false;
        std::optional<SnapPreviewTarget> currentPreviewTarget;
    };

    std::optional<Rect> targetRect(const SnapPreviewTarget& target, const WindowSnapConfig& config) const;
    // Moved from where the drag found it, with its size unchanged.
    bool capturedWindowMoved(const AccessibilityElement& window, const Rect& startFrame);
    void showPreview(const Rect& appKitRect, const std::string& title);
    void hidePreview();

    AXWindowManager windowManager_;
    MagneticResizeEngine modifierDrags_{windowManager_};
    Guarded<State> state_;
};

}  // namespace cvn
