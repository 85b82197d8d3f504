#pragma once
// The one reader and mover of other applications' windows: the focused window and the window under the pointer,
// frames, the fixed order of frame writes, the one-step undo map of frames and the list of movable standard windows.
//
// Frames read and written with "AX" in the name are in event space; those with "AppKit" in the name and the undo map
// are in window-system space. Each flip reads the screens at the moment of the call.
//
// The undo map keeps the first frame recorded for a window until a restore takes it; an entry goes away by itself
// when its window closes, since the desktop may give a later window the same identity.
//
// Threads: calls come from the main thread (the ports want it); the undo map may be read from any thread; the
// focused window's frame can be read without waiting for the desktop. The ports outlive the manager.

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Platform/Accessibility.hpp"
#include "CVNKit/Platform/Displays.hpp"
#include "CVNKit/Platform/Workspace.hpp"

namespace cvn {

// One window of the listing.
struct VisibleWindow {
    WindowHash hash = 0;
    AccessibilityElement element;
    Rect axFrame;  // event space

    bool operator==(const VisibleWindow&) const = default;
};

class AXWindowManager {
public:
    // Windows narrower or lower than this are not listed as standard windows.
    static constexpr double kMinimumListedWidth = 200;
    static constexpr double kMinimumListedHeight = 140;

    AXWindowManager(Accessibility& accessibility, Workspace& workspace, Displays& displays);
    ~AXWindowManager();
    AXWindowManager(const AXWindowManager&) = delete;
    AXWindowManager& operator=(const AXWindowManager&) = delete;

    // The frontmost application's focused window.
    std::optional<AccessibilityElement> focusedWindow();
    // The window at an event-space point, else the focused window.
    std::optional<AccessibilityElement> windowUnderCursor(Point cgPoint);

    std::optional<Rect> axFrame(const AccessibilityElement& window);
    // The focused window and its frame (event space) without holding the caller: the answer comes later on the
    // main executor, whatever the desktop takes to give it (see Accessibility::readFocusedWindowFrame).
    void readFocusedWindowFrame(Executor& mainExecutor, Accessibility::FocusedWindowFrameHandler handler) {
        accessibility_.readFocusedWindowFrame(mainExecutor, std::move(handler));
    }
    std::optional<Rect> appKitFrame(const AccessibilityElement& window);

    // Records the window's current frame unless one is recorded already (the first one wins).
    void saveUndoFrameIfNeeded(const AccessibilityElement& window);
    // Takes the recorded frame and writes it back; false when none was recorded. The entry is gone either way.
    bool restorePreviousFrame(const AccessibilityElement& window);

    // Writes a frame: at once where the desktop writes whole frames, else size, position, size again; with the
    // application's enhanced interface switched off meanwhile where it was on. True when the whole-frame write, or
    // at least one of the three, succeeded.
    bool setAppKitFrame(const Rect& appKitFrame, const AccessibilityElement& window, bool recordUndo);
    bool setAXFrame(const Rect& axFrame, const AccessibilityElement& window);

    bool isWindowDraggableOrMovable(const AccessibilityElement& window);

    // The movable, unminimised standard windows of the visible regular applications, applications in the desktop's
    // order and each one's windows in its own order, each window once.
    std::vector<VisibleWindow> visibleStandardWindows(std::optional<WindowHash> excludingWindowHash = std::nullopt);

    // The undo map, for the snap engine, the tiler and the workspaces, which record and restore frames of their own.
    std::map<WindowHash, Rect> undoFramesByWindowHash() const;
    std::optional<Rect> undoFrame(WindowHash hash) const;
    // Records a window-system frame unless the window has one; true when it was recorded.
    bool recordUndoFrameIfAbsent(WindowHash hash, const Rect& appKitFrame);
    // Removes and returns the window's entry.
    std::optional<Rect> takeUndoFrame(WindowHash hash);

    double primaryScreenHeight();

    // The ports it reads through, for the engines that pick windows by attributes of their own.
    Accessibility& accessibility() { return accessibility_; }
    Workspace& workspace() { return workspace_; }
    Displays& displays() { return displays_; }

private:
    struct State {
        std::map<WindowHash, Rect> undoFrames;
    };

    Accessibility& accessibility_;
    Workspace& workspace_;
    Displays& displays_;
    // Shared with the window-closed observer, which may be called while the manager goes.
    std::shared_ptr<Guarded<State>> state_ = std::make_shared<Guarded<State>>();
    ScopedObserver windowDestroyed_;
};

}  // namespace cvn
