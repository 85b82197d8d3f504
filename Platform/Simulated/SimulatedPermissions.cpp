#include "Platform/Simulated/SimulatedPermissions.hpp"

namespace cvn::sim {

bool SimulatedPermissions::isAccessibilityTrusted() {
    return state_.withLock([](State& s) { return s.accessibilityTrusted; });
}

bool SimulatedPermissions::isAccessibilityTrustedPrompting() {
    return state_.withLock([](State& s) {
        if (!s.accessibilityTrusted) {
            ++s.prompts;
            if (s.grantOnPrompt) s.accessibilityTrusted = true;
        }
        return s.accessibilityTrusted;
    });
}

bool SimulatedPermissions::preflightListenEventAccess() {
    return state_.withLock([](State& s) {
        ++s.preflights;
        return s.listenEventAccess;
    });
}

bool SimulatedPermissions::requestListenEventAccess() {
    return state_.withLock([](State& s) {
        ++s.requests;
        if (s.grantOnPrompt) s.listenEventAccess = true;
        return s.listenEventAccess;
    });
}

bool SimulatedPermissions::openAccessibilitySettings() {
    return state_.withLock([](State& s) {
        if (s.hasSettingsPages) ++s.pagesOpened;
        return s.hasSettingsPages;
    });
}

bool SimulatedPermissions::openInputMonitoringSettings() { return openAccessibilitySettings(); }

bool SimulatedPermissions::hasSettingsPages() {
    return state_.withLock([](State& s) { return s.hasSettingsPages; });
}

namespace {
constexpr const char* kDomain = "CVNSimulatedPermissions";
Status answer(bool granted, const std::string& reason) {
    if (granted) return {};
    return fail(kDomain, 1, reason);
}
}  // namespace

Status SimulatedPermissions::accessibilityStatus() {
    State s = state_.copy();
    return answer(s.accessibilityTrusted, s.accessibilityReason);
}
Status SimulatedPermissions::inputMonitoringStatus() {
    State s = state_.copy();
    return answer(s.listenEventAccess, s.inputMonitoringReason);
}
Status SimulatedPermissions::touchDevicesStatus() {
    State s = state_.copy();
    return answer(s.touchDevicesReadable, s.touchReason);
}
Status SimulatedPermissions::accessibilityBusStatus() {
    State s = state_.copy();
    return answer(s.accessibilityBus, s.accessibilityBusReason);
}

}  // namespace cvn::sim
