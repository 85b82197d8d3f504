#include "Platform/Simulated/SimulatedWorkspace.hpp"

#include <algorithm>
#include <utility>

namespace cvn::sim {

SimulatedWorkspace::SimulatedWorkspace(Executor& mainExecutor) : executor_(mainExecutor) {}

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
