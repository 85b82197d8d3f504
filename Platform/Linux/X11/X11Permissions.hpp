#pragma once
// What an X session lets the program do. Control of other windows ("Accessibility") needs the XTEST extension to
// post input and a window manager that answers EWMH to move and activate windows; watching input ("Input
// Monitoring") needs XInput 2, or an input device under /dev/input that can be read for the evdev tap. X has no
// permission prompt and no privacy settings pages: prompting asks the same questions, and the settings operations
// open nothing and answer false.
// Calls come from one thread at a time (the main executor, as the permission checker's callers do).

#include <filesystem>
#include <functional>
#include <memory>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Platform/Permissions.hpp"

namespace cvn::linux_backend {

class XcbConnection;

class X11Permissions final : public Permissions {
public:
    // DISPLAY is read now; the connection is opened at the first check and opened again after it is lost.
    // The accessibility bus's own probe (AT-SPI lives in the session's D-Bus); none: it counts as absent.
    explicit X11Permissions(const Environment& environment, std::filesystem::path inputDevices = "/dev/input",
                            std::function<Status()> accessibilityBus = {});
    ~X11Permissions() override;
    X11Permissions(const X11Permissions&) = delete;
    X11Permissions& operator=(const X11Permissions&) = delete;

    bool isAccessibilityTrusted() override;
    bool isAccessibilityTrustedPrompting() override;
    bool preflightListenEventAccess() override;
    bool requestListenEventAccess() override;
    bool openAccessibilitySettings() override;
    bool openInputMonitoringSettings() override;
    bool hasSettingsPages() override { return false; }

    Status accessibilityStatus() override;
    Status inputMonitoringStatus() override;
    Status touchDevicesStatus() override;
    Status accessibilityBusStatus() override;
    // Why the settings operations opened nothing.
    static Error noSettingsPages();

private:
    XcbConnection* connection();
    bool hasExtension(const char* name);
    bool hasXInput2();
    bool windowManagerAnswers();
    bool inputDeviceReadable() const;

    MapEnvironment display_;
    std::filesystem::path inputDevices_;
    std::unique_ptr<XcbConnection> connection_;
    std::function<Status()> accessibilityBus_;
};

}  // namespace cvn::linux_backend
