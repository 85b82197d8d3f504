#pragma once
// Simulated workspace notifications: the test says an application launched or came to the front, or the machine
// woke; observers hear of it on the main executor, as from a real desktop.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/Workspace.hpp"

namespace cvn::sim {

class SimulatedWorkspace final : public Workspace {
public:
    // Notifications are delivered through `mainExecutor`, which must outlive what is posted to it.
    explicit SimulatedWorkspace(Executor& mainExecutor);

    ObserverToken addNotificationObserver(WorkspaceNotificationKind kind, NotificationHandler handler) override;
    bool removeNotificationObserver(ObserverToken token) override;

    // Posts the notification; observers run when the main executor runs it.
    void launch(std::optional<ApplicationIdentity> application);
    void activate(std::optional<ApplicationIdentity> application);
    void wake();

    std::size_t observerCount(WorkspaceNotificationKind kind) const;

private:
    void post(WorkspaceNotification notification);

    using List = ObserverList<WorkspaceNotification>;
    Executor& executor_;
    std::shared_ptr<List> observers_ = std::make_shared<List>();  // shared with posted deliveries
    Guarded<std::map<std::uint64_t, WorkspaceNotificationKind>> kinds_;
};

}  // namespace cvn::sim
