#pragma once
// Reads the two permissions the event tap and window control need, asks for them, and opens
// their settings pages.

#include "CVNKit/Platform/InputTap.hpp"
#include "CVNKit/Platform/Permissions.hpp"

namespace cvn {

struct PermissionStatus {
    bool accessibilityGranted = false;
    bool inputMonitoringGranted = false;

    bool allGranted() const { return accessibilityGranted && inputMonitoringGranted; }
    bool operator==(const PermissionStatus&) const = default;
};

namespace PermissionsChecker {

// Input Monitoring counts as granted when the event tap runs, the preflight says so,
// Accessibility is granted, or a listen-only test tap can be made (tried only when the first
// three fail). The preflight is always asked.
PermissionStatus currentStatus(Permissions& permissions, InputTap& input, bool eventTapActive);
bool promptAccessibilityIfNeeded(Permissions& permissions);
bool requestInputMonitoring(Permissions& permissions);
// False when the desktop has no such page: the interface explains what the session must allow.
bool openAccessibilitySettings(Permissions& permissions);
bool openInputMonitoringSettings(Permissions& permissions);
// A tap for mouse moves alone that passes everything, removed at once.
bool canCreateListenOnlyTap(InputTap& input);

}  // namespace PermissionsChecker

}  // namespace cvn
