#pragma once
// Port: the desktop's applications as a whole: which run and in what order, which is in front, bringing one
// forward, hiding, quitting and launching one, opening URLs, the desktop's light or dark appearance, and the
// notifications that an application was launched, an application came to the front or the machine woke.
//
// Applications are named by process id. A request (activate, hide, terminate, launch, open) is handed to the desktop
// and may take effect a little later; its success says the desktop took the request, not that the application
// obeyed (an application may refuse to quit). What a backend cannot do at all capabilities() says, and the call
// fails with unavailable.
//
// Threads: queries and requests may be made from any thread and may wait for the desktop to answer; observers run
// on the main executor and may call the port. A removed observer is not called after removal returns on the main
// thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

using ProcessId = std::int32_t;

inline constexpr const char* kWorkspaceErrorDomain = "CVNWorkspace";

enum class WorkspaceErrorCode : std::int64_t {
    noSuchApplication = 1,  // no running application has that process id (or it has ended)
    notInstalled = 2,       // no installed application is known by that identity
    invalidURL = 3,         // the text is not a URL the desktop can open
    unavailable = 4,        // this backend cannot do it (see capabilities)
    refused = 5,            // the desktop turned the request down
};

// Who an application is, as far as the desktop says.
struct ApplicationIdentity {
    std::optional<std::string> bundleIdentifier;  // on Linux the desktop-entry id
    std::optional<std::string> localizedName;

    bool operator==(const ApplicationIdentity&) const = default;
};

// How an application takes part in the desktop: regular ones have windows and a place in the dock or task bar,
// accessory ones (like this program) only panels and a status item, prohibited ones no interface at all.
enum class ActivationPolicy { regular, accessory, prohibited };

struct RunningApplication {
    ProcessId processIdentifier = 0;
    ApplicationIdentity identity;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isHidden = false;
    bool isTerminated = false;  // it ended after the desktop listed it
    bool isActive = false;      // it is the frontmost application
    // What kind of application the desktop says it is (on Linux its desktop entry's categories: "TerminalEmulator").
    std::vector<std::string> categories{};

    bool operator==(const RunningApplication&) const = default;
};

// An application that can be launched.
struct InstalledApplication {
    std::string bundleIdentifier;
    std::optional<std::string> localizedName;
    std::string location;  // where the desktop keeps it (its desktop entry's path on Linux)

    bool operator==(const InstalledApplication&) const = default;
};

enum class ActivationOptions {
    frontWindowOnly,  // its key window comes forward
    allWindows,       // every window of it comes forward
};

struct LaunchOptions {
    bool activates = true;  // it comes to the front once it runs
};

struct WorkspaceCapabilities {
    bool runningApplications = true;  // the list, the frontmost application and the application for an identity
    bool controlApplications = true;  // unhide, activate, hide, terminate
    bool launchApplications = true;
    bool openURLs = true;
    bool appearance = true;  // reading and toggling dark mode

    bool operator==(const WorkspaceCapabilities&) const = default;
};

enum class WorkspaceNotificationKind { applicationLaunched, applicationActivated, systemWoke };

struct WorkspaceNotification {
    WorkspaceNotificationKind kind = WorkspaceNotificationKind::applicationLaunched;
    // The application launched or activated, when the desktop names one; never set for a wake.
    std::optional<ApplicationIdentity> application;

    bool operator==(const WorkspaceNotification&) const = default;
};

class Workspace {
public:
    using NotificationHandler = std::function<void(const WorkspaceNotification&)>;

    virtual ~Workspace() = default;

    virtual WorkspaceCapabilities capabilities() const = 0;

    // The handler runs on the main executor for every notification of that kind until it is removed.
    [[nodiscard]] virtual ObserverToken addNotificationObserver(WorkspaceNotificationKind kind,
                                                                NotificationHandler handler) = 0;
    virtual bool removeNotificationObserver(ObserverToken token) = 0;

    // The application in front; nothing when none is (the desktop itself has the focus).
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Every running application, in the desktop's own order (the order its launches came in).
    virtual std::vector<RunningApplication> runningApplications() = 0;

    virtual Status unhide(ProcessId pid) = 0;
    // Brings it to the front (unhiding it): it becomes the frontmost application.
    virtual Status activate(ProcessId pid, ActivationOptions options) = 0;
    // Hides its windows; when it was in front, the next visible application comes to the front.
    virtual Status hide(ProcessId pid) = 0;
    // Asks it to quit as a user would; never forced, and it may ask its own questions or refuse.
    virtual Status terminate(ProcessId pid) = 0;

    // The installed application with this identifier; nothing when none is installed.
    virtual std::optional<InstalledApplication> applicationForIdentifier(std::string_view bundleIdentifier) = 0;
    // Starts it (or brings the running one forward); does not wait for it to run.
    virtual Status launchApplication(const InstalledApplication& application, LaunchOptions options) = 0;
    // Opens the URL with the handler the desktop chooses (the default browser for web addresses).
    virtual Status openURL(std::string_view url) = 0;

    // Whether the desktop shows its dark appearance; nothing when it does not say.
    virtual std::optional<bool> isDarkAppearance() = 0;
    // Switches the desktop between its light and dark appearance.
    virtual Status toggleDarkAppearance() = 0;

    // This program's own identity on the desktop.
    virtual ApplicationIdentity ownIdentity() const = 0;

    // The running applications with that identifier, in the desktop's order.
    std::vector<RunningApplication> runningApplicationsWithIdentifier(std::string_view bundleIdentifier) {
        std::vector<RunningApplication> found;
        for (auto& app : runningApplications())
            if (app.identity.bundleIdentifier == bundleIdentifier) found.push_back(std::move(app));
        return found;
    }

    // The same registration, removed when the result goes; like every port, the workspace outlives its users.
    [[nodiscard]] ScopedObserver addScopedNotificationObserver(WorkspaceNotificationKind kind,
                                                               NotificationHandler handler) {
        ObserverToken token = addNotificationObserver(kind, std::move(handler));
        if (!token) return {};
        return ScopedObserver([this, token] { removeNotificationObserver(token); });
    }
};

}  // namespace cvn
