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

}  // namespace cvn::sim
