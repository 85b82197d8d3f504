#include "Platform/Simulated/SimulatedWorkspace.hpp"

#include <algorithm>
#include <utility>

#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn::sim {

namespace {

Status noDesktop() {
    return fail(kWorkspaceErrorDomain, static_cast<std::int64_t>(WorkspaceErrorCode::unavailable),
                "This workspace has no desktop behind it.");
}

}  // namespace

SimulatedWorkspace::SimulatedWorkspace(Executor& mainExecutor, SimulatedDesktop* desktop)
    : executor_(mainExecutor), desktop_(desktop) {}

WorkspaceCapabilities SimulatedWorkspace::capabilities() const {
    if (desktop_) return {};
    return {.runningApplications = false,
            .controlApplications = false,
            .launchApplications = false,
            .openURLs = false,
            .appearance = false};
}

ObserverToken SimulatedWorkspace::addNotificationObserver(WorkspaceNotificationKind kind, NotificationHandler handler) {
    if (!handler) return {};
    ObserverToken token = observers_->add([kind, handler = std::move(handler)](WorkspaceNotification notification) {
        if (notification.kind == kind) handler(notification);
    });
    kinds_.withLock([&](auto& kinds) { kinds[token.id] = kind; });
    return token;
}

bool SimulatedWorkspace::removeNotificationObserver(ObserverToken token) {
    kinds_.withLock([&](auto& kinds) { kinds.erase(token.id); });
    return observers_->remove(token);
}

std::optional<RunningApplication> SimulatedWorkspace::frontmostApplication() {
    return desktop_ ? desktop_->frontmostApplication() : std::nullopt;
}

std::vector<RunningApplication> SimulatedWorkspace::runningApplications() {
    return desktop_ ? desktop_->runningApplications() : std::vector<RunningApplication>{};
}

Status SimulatedWorkspace::unhide(ProcessId pid) {
    return desktop_ ? desktop_->unhide(pid) : noDesktop();
}

Status SimulatedWorkspace::activate(ProcessId pid, ActivationOptions options) {
    return desktop_ ? desktop_->activate(pid, options) : noDesktop();
}

Status SimulatedWorkspace::hide(ProcessId pid) {
    return desktop_ ? desktop_->hide(pid) : noDesktop();
}

Status SimulatedWorkspace::terminate(ProcessId pid) {
    return desktop_ ? desktop_->terminate(pid) : noDesktop();
}

std::optional<InstalledApplication> SimulatedWorkspace::applicationForIdentifier(std::string_view bundleIdentifier) {
    return desktop_ ? desktop_->applicationForIdentifier(bundleIdentifier) : std::nullopt;
}

Status SimulatedWorkspace::launchApplication(const InstalledApplication& application, LaunchOptions options) {
    return desktop_ ? desktop_->launchApplication(application, options) : noDesktop();
}

Status SimulatedWorkspace::openURL(std::string_view url) {
    return desktop_ ? desktop_->openURL(url) : noDesktop();
}

std::optional<bool> SimulatedWorkspace::isDarkAppearance() {
    return desktop_ ? desktop_->darkAppearance() : std::nullopt;
}

Status SimulatedWorkspace::toggleDarkAppearance() {
    return desktop_ ? desktop_->toggleDarkAppearance() : noDesktop();
}

ApplicationIdentity SimulatedWorkspace::ownIdentity() const {
    return {"com.corvane.app", "Corvane"};
}

void SimulatedWorkspace::launch(std::optional<ApplicationIdentity> application) {
    post({WorkspaceNotificationKind::applicationLaunched, std::move(application)});
}

void SimulatedWorkspace::activate(std::optional<ApplicationIdentity> application) {
    post({WorkspaceNotificationKind::applicationActivated, std::move(application)});
}

void SimulatedWorkspace::wake() {
    post({WorkspaceNotificationKind::systemWoke, std::nullopt});
}

std::size_t SimulatedWorkspace::observerCount(WorkspaceNotificationKind kind) const {
    return kinds_.withLock([&](const auto& kinds) {
        return static_cast<std::size_t>(
            std::count_if(kinds.begin(), kinds.end(), [&](const auto& entry) { return entry.second == kind; }));
    });
}

void SimulatedWorkspace::post(WorkspaceNotification notification) {
    executor_.post(
        [observers = observers_, notification = std::move(notification)] { observers->notify(notification); });
}

}  // namespace cvn::sim
