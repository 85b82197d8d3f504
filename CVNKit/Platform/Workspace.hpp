#pragma once
// Port: the desktop's applications as a whole. So far its notifications: an application was launched, an
// application came to the front, the machine woke from sleep.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

// Who an application is, as far as the desktop says.
struct ApplicationIdentity {
    std::optional<std::string> bundleIdentifier;  // on Linux the desktop-entry id
    std::optional<std::string> localizedName;

    bool operator==(const ApplicationIdentity&) const = default;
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

    // The handler runs on the main executor for every notification of that kind until it is removed.
    [[nodiscard]] virtual ObserverToken addNotificationObserver(WorkspaceNotificationKind kind,
                                                                NotificationHandler handler) = 0;
    virtual bool removeNotificationObserver(ObserverToken token) = 0;
    // The same registration, removed when the result goes; like every port, the workspace outlives its users.
    [[nodiscard]] ScopedObserver addScopedNotificationObserver(WorkspaceNotificationKind kind,
                                                               NotificationHandler handler) {
        ObserverToken token = addNotificationObserver(kind, std::move(handler));
        if (!token) return {};
        return ScopedObserver([this, token] { removeNotificationObserver(token); });
    }
};

}  // namespace cvn
