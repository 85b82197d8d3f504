#pragma once
// A Workspace port that hands every call to another one; a test derives from it and overrides only the calls it
// changes or watches.

#include "CVNKit/Platform/Workspace.hpp"

namespace cvn::test {

class ForwardingWorkspace : public Workspace {
public:
    // The inner port must outlive this one.
    explicit ForwardingWorkspace(Workspace& inner) : inner_(inner) {}

    WorkspaceCapabilities capabilities() const override { return inner_.capabilities(); }
    ObserverToken addNotificationObserver(WorkspaceNotificationKind kind, NotificationHandler handler) override {
        return inner_.addNotificationObserver(kind, std::move(handler));
    }
    bool removeNotificationObserver(ObserverToken token) override { return inner_.removeNotificationObserver(token); }
    std::optional<RunningApplication> frontmostApplication() override { return inner_.frontmostApplication(); }
    std::vector<RunningApplication> runningApplications() override { return inner_.runningApplications(); }
    Status unhide(ProcessId pid) override { return inner_.unhide(pid); }
    Status activate(ProcessId pid, ActivationOptions options) override { return inner_.activate(pid, options); }
    Status hide(ProcessId pid) override { return inner_.hide(pid); }
    Status terminate(ProcessId pid) override { return inner_.terminate(pid); }
    std::optional<InstalledApplication> applicationForIdentifier(std::string_view id) override {
        return inner_.applicationForIdentifier(id);
    }
    Status launchApplication(const InstalledApplication& application, LaunchOptions options) override {
        return inner_.launchApplication(application, options);
    }
    Status openURL(std::string_view url) override { return inner_.openURL(url); }
    std::optional<bool> isDarkAppearance() override { return inner_.isDarkAppearance(); }
    Status toggleDarkAppearance() override { return inner_.toggleDarkAppearance(); }
    ApplicationIdentity ownIdentity() const override { return inner_.ownIdentity(); }

protected:
    Workspace& inner() const { return inner_; }

private:
    Workspace& inner_;
};

}  // namespace cvn::test
