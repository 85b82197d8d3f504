#pragma once
// Port: the session's permission to control other windows ("Accessibility") and to watch input
// ("Input Monitoring"), and the settings pages where the user grants them.

namespace cvn {

class Permissions {
public:
    virtual ~Permissions() = default;

    virtual bool isAccessibilityTrusted() = 0;
    // The same check, asking the system to prompt the user when not yet trusted.
    virtual bool isAccessibilityTrustedPrompting() = 0;
    // Whether input may be watched, asking nothing.
    virtual bool preflightListenEventAccess() = 0;
    // Whether input may be watched, prompting the user when the system can.
    virtual bool requestListenEventAccess() = 0;
    // Open the matching settings page; false when this desktop has none (nothing is opened).
    virtual bool openAccessibilitySettings() = 0;
    virtual bool openInputMonitoringSettings() = 0;
};

}  // namespace cvn
