#pragma once
// The simulated workspace: the applications of a SimulatedDesktop and its notifications. On its own (made without a
// desktop) it is a desktop with no applications whose notifications the test posts itself: launch(), activate()
// and wake(); within a desktop those come from the desktop's story (an application launched, brought forward).
// Observers hear of every notification on the main executor, as from a real desktop.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/Workspace.hpp"

namespace cvn::sim {

class SimulatedDesktop;

class SimulatedWorkspace final : public Workspace {
public:
    // Notifications are delivered through `mainExecutor`, which must outlive what is posted to it. The desktop, when
    // given, must outlive the workspace (it owns it).
    explicit SimulatedWorkspace(Executor& mainExecutor, SimulatedDesktop* desktop = nullptr);

    WorkspaceCapabilities capabilities() const override;
    ObserverToken addNotificationObserver(WorkspaceNotificationKind kind, NotificationHandler handler) override;
    bool removeNotificationObserver(ObserverToken token) override;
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
    ApplicationIdentity ownIdentity() const override;

    // Posts the notification; observers run when the main executor runs it.
    void launch(std::optional<ApplicationIdentity> application);
    void activate(std::optional<ApplicationIdentity> application);
    void wake();
    void post(WorkspaceNotification notification);

    std::size_t observerCount(WorkspaceNotificationKind kind) const;

private:
    using List = ObserverList<WorkspaceNotification>;
    Executor& executor_;
    SimulatedDesktop* desktop_;
    std::shared_ptr<List> observers_ = std::make_shared<List>();  // shared with posted deliveries
    Guarded<std::map<std::uint64_t, WorkspaceNotificationKind>> kinds_;
};

}  // namespace cvn::sim
