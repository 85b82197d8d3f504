#include "CVNKit/Input/PermissionsChecker.hpp"

namespace cvn::PermissionsChecker {

bool canCreateListenOnlyTap(InputTap& input) {
    auto tap = input.createTap(eventMask({InputEventType::mouseMoved}), [](InputEvent&) { return TapVerdict::pass; });
    if (tap.ok()) return true;  // the tap goes with `tap`, never having run
    // One tap at a time: a tap of ours already watching input answers the question.
    return tap.error().code == static_cast<std::int64_t>(InputTapErrorCode::tapExists);
}

PermissionStatus currentStatus(Permissions& permissions, InputTap& input, bool eventTapActive) {
    PermissionStatus status;
    status.accessibilityGranted = permissions.isAccessibilityTrusted();
    const bool preflight = permissions.preflightListenEventAccess();
    status.inputMonitoringGranted =
        eventTapActive || preflight || status.accessibilityGranted || canCreateListenOnlyTap(input);
    return status;
}

bool promptAccessibilityIfNeeded(Permissions& permissions) { return permissions.isAccessibilityTrustedPrompting(); }
bool requestInputMonitoring(Permissions& permissions) { return permissions.requestListenEventAccess(); }
bool openAccessibilitySettings(Permissions& permissions) { return permissions.openAccessibilitySettings(); }
bool openInputMonitoringSettings(Permissions& permissions) { return permissions.openInputMonitoringSettings(); }

}  // namespace cvn::PermissionsChecker
