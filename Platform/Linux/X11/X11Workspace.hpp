#pragma once
// Workspace notifications of an X session. An application counts as activated when a window of another
// application becomes _NET_ACTIVE_WINDOW, and as launched when its first window appears in _NET_CLIENT_LIST
// (it counts as running until its last window leaves the list). Wake comes from logind's sleep signal where a
// system bus answers, and in any case from the gap between the continuous and the monotonic clock; the two
// sources' reports of one wake make one notification. What runs and what is in front when watching starts are
// neither launches nor activations, and nothing in front (the desktop) leaves the last application as it was.
// The X connection lives on a worker thread of its own; observers run on the main executor, as with every other
// backend of this port.
//
// Applications are the windows of _NET_CLIENT_LIST grouped by the identity the desktop entries give them (by their
// process where no entry or class names them), in the order the list has them; windows of no process cannot be
// addressed and are left out. An application is named by the process of its first window, and any of its windows'
// processes finds it. It is hidden when all its windows are iconified (_NET_WM_STATE_HIDDEN), active when it holds
// _NET_ACTIVE_WINDOW. Requests go to the window manager as a pager sends them: activating is _NET_ACTIVE_WINDOW
// (source 2) after its iconified windows were brought back, hiding iconifies every window (WM_CHANGE_STATE),
// unhiding activates the iconified ones, quitting asks each window to close (_NET_CLOSE_WINDOW). Launching and
// opening URLs go through GIO, the appearance through the portal and GSettings (DesktopAppearance).

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "Platform/Linux/Session/DesktopAppearance.hpp"
#include "Platform/Linux/Session/DesktopEntries.hpp"
#include "Platform/Linux/Session/LogindSleepWatcher.hpp"
#include "Platform/Linux/Session/SuspendWatcher.hpp"
#include "Platform/Linux/X11/X11WindowIdentities.hpp"

namespace cvn {
class SerialQueue;
}

namespace cvn::linux_backend {

class XcbConnection;

class X11Workspace final : public Workspace {
public:
    struct Options {
        std::filesystem::path procRoot = "/proc";
        Duration suspendPollInterval = SuspendWatcher::kDefaultInterval;
        // A window whose application no desktop entry names makes the index reload, at most this often, so an
        // application installed while the program runs is still found.
        Duration entryReloadInterval = std::chrono::seconds(30);
        bool listenToLogind = true;
    };
    // Reports of a wake this close together (continuous time) are one wake.
    static constexpr Duration kWakeMergeWindow = std::chrono::seconds(10);

    // Starts watching at once. Without an X display (or when its connection cannot be set up) wake still works,
    // and `displayStatus()` says why launches and activations are not seen. The main executor must outlive
    // what is posted to it.
    static std::unique_ptr<X11Workspace> start(Executor& mainExecutor, const Environment& environment, Options options);
    static std::unique_ptr<X11Workspace> start(Executor& mainExecutor, const Environment& environment) {
        return start(mainExecutor, environment, Options{});
    }
    ~X11Workspace() override;
    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

    ObserverToken addNotificationObserver(WorkspaceNotificationKind kind, NotificationHandler handler) override;
    bool removeNotificationObserver(ObserverToken token) override;

    WorkspaceCapabilities capabilities() const override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override;
    Status unhide(ProcessId pid) override;
    Status activate(ProcessId pid, ActivationOptions options) override;
    Status hide(ProcessId pid) override;
    Status terminate(ProcessId pid) override;
    std::optional<InstalledApplication> applicationForIdentifier(std::string_view bundleIdentifier) override;
    Status launchApplication(const InstalledApplication& application, LaunchOptions options) override;
    Status openURL(std::string_view url) override;
    std::optional<bool> isDarkAppearance() override;
    Status toggleDarkAppearance() override;
    // The program's desktop entry.
    cvn::ApplicationIdentity ownIdentity() const override;

    // Whether the X session is watched; the failure says why not (no display, a lost connection).
    Status displayStatus() const;
    // Whether logind's sleep signal is heard (a system bus answered).
    bool hearsSleepSignal() const;

private:
    X11Workspace(Executor& mainExecutor, const Environment& environment, Options options);

    // Everything below runs on the worker.
    Status connect(const Environment& environment);
    void readEvents();
    void clientListChanged();
    void activeWindowChanged();
    using Window = WindowOwner;
    Window describe(std::uint32_t window);
    // The running applications as the client list has them now, with each one's windows.
    struct Application {
        RunningApplication running;
        std::vector<std::uint32_t> windows;  // in the client list's order
        std::vector<int> pids;
    };
    std::vector<Application> applications();
    // The application one of whose windows belongs to `pid`; nothing without a display or when none does.
    Result<Application> applicationOf(ProcessId pid);
    Status sendToWindowManager(std::uint32_t window, const char* message, std::array<std::uint32_t, 5> data);
    Status activateWindows(const std::vector<std::uint32_t>& windows);
    bool isIconified(std::uint32_t window);
    // The windows in stacking order, bottom first, of those given.
    std::vector<std::uint32_t> stacked(const std::vector<std::uint32_t>& windows);
    void post(WorkspaceNotification notification);
    // From either wake source, on its own thread.
    void woke();
    void fail(Error error);

    using List = ObserverList<WorkspaceNotification>;
    Executor& mainExecutor_;
    Options options_;
    std::string language_;
    std::shared_ptr<List> observers_ = std::make_shared<List>();  // shared with posted deliveries
    Guarded<Status> displayStatus_;
    Guarded<std::optional<Duration>> lastWake_;
    DesktopAppearance appearance_;
    bool appearanceKnown() const;
    mutable std::once_flag appearanceProbe_;
    mutable bool appearanceKnown_ =
        false;  // the portal or GSettings answered when first asked  // continuous time of the last wake posted
    SuspendWatcher suspendWatcher_;
    std::unique_ptr<LogindSleepWatcher> sleepSignal_;

    // Worker state: touched only by jobs of `worker_`.
    struct WorkerState {
        std::unique_ptr<XcbConnection> connection;
        Cancellable watch;
        std::optional<X11WindowIdentities> identities;
        std::map<std::uint32_t, Window> windows;  // the client list as last seen
        std::optional<std::string> activeAppKey;
    };
    WorkerState worker;
    std::unique_ptr<SerialQueue> worker_;
};

}  // namespace cvn::linux_backend
