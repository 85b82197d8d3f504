#pragma once
// Workspaces: the current arrangement of windows captured as fractions of each window's display's usable frame (so
// it survives a change of resolution), put back by application and title through the shared window manager with
// each window's previous frame recorded for restorePrevious, and the number of connected displays reported after
// each change of the arrangement so the program can restore the workspace meant for it.
//
// Saving, naming and listing workspaces belong to the configuration, not here.
//
// Threads: calls come from the main thread, and the display-count handler runs on the main executor.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"
#include "CVNKit/Foundation/Debouncer.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Models/WorkspaceSnapshot.hpp"

namespace cvn {

class WorkspaceSnapshotManager {
public:
    using DisplayCountHandler = std::function<void(std::int64_t displayCount)>;

    // Windows smaller than this are not captured.
    static constexpr double kMinimumCapturedWidth = 100;
    static constexpr double kMinimumCapturedHeight = 80;
    // A captured window never takes less than this share of its display's width or height.
    static constexpr double kMinimumShare = 0.1;
    // How long the arrangement must stay quiet before its display count is reported: one change is reported screen
    // by screen, and the whole burst is one change.
    static constexpr Duration kDisplayChangeSettleDelay = std::chrono::milliseconds(500);

    // The window manager (the snap engine's), the executor and the ports behind them outlive the manager.
    WorkspaceSnapshotManager(AXWindowManager& windowManager, Executor& mainExecutor);
    ~WorkspaceSnapshotManager();
    WorkspaceSnapshotManager(const WorkspaceSnapshotManager&) = delete;
    WorkspaceSnapshotManager& operator=(const WorkspaceSnapshotManager&) = delete;

    // The unminimised windows of the visible regular applications, in the desktop's order. Nothing is stored.
    WorkspaceSnapshot captureCurrentWorkspace(std::string name, std::optional<std::int64_t> autoRestoreDisplayCount);
    // Puts the snapshot's windows back on the running applications' windows: a saved title takes the live window
    // of that title before any saved window takes one by order. Returns how many frame writes succeeded; nothing is
    // launched.
    int restoreWorkspace(const WorkspaceSnapshot& snapshot);

    // A saved window's frame on a display, window-system space; no minimum and no clamping.
    static Rect denormalize(const SavedWindowLayout& savedLayout, const ScreenDescriptor& display);

    // Replaces the handler (every call does); the arrangement is watched from the first call on.
    void startMonitoringDisplayChanges(DisplayCountHandler handler);
    bool isMonitoringDisplays() const;

private:
    struct State {
        bool isMonitoringDisplays = false;
        ObserverToken reconfigurationToken;
        DisplayCountHandler onDisplayCountChanged;
    };

    void displaysReconfigured(const DisplayReconfiguration& change);
    void reportDisplayCount();

    AXWindowManager& windowManager_;
    Executor& mainExecutor_;
    Guarded<State> state_;
    Debouncer displayChanges_;
};

}  // namespace cvn
