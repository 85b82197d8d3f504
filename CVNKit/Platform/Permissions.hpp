#pragma once
// Port: the session's permission to control other windows ("Accessibility") and to watch input
// ("Input Monitoring"), and the settings pages where the user grants them.

#include "CVNKit/Foundation/Error.hpp"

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
    // Whether this desktop has those settings pages at all.
    virtual bool hasSettingsPages() = 0;

    // Why each answer is what it is, for the program's permission page: success when granted, else what the
    // session lacks.
    virtual Status accessibilityStatus() = 0;
    virtual Status inputMonitoringStatus() = 0;
    // What informs and gates nothing: a touch device the program can read (else how to be let read one), and the
    // accessibility bus that answers for menus and selected text.
    virtual Status touchDevicesStatus() = 0;
    virtual Status accessibilityBusStatus() = 0;
};

}  // namespace cvn
