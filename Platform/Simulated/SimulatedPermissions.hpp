#pragma once
// Simulated permissions: answers the test sets, calls it counts.

#include <string>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/Permissions.hpp"

namespace cvn::sim {

class SimulatedPermissions final : public Permissions {
public:
    struct State {
        bool accessibilityTrusted = false;
        bool listenEventAccess = false;
        bool grantOnPrompt = false;      // a prompt or request grants what it asks for
        bool hasSettingsPages = false;   // Linux desktops have none
        bool touchDevicesReadable = false;
        bool accessibilityBus = true;
        // The reasons the answers give when something is missing.
        std::string accessibilityReason = "No window manager answers for the windows of this session.";
        std::string inputMonitoringReason = "The X server does not offer XInput 2.";
        std::string touchReason = "No touch device can be read.";
        std::string accessibilityBusReason = "The accessibility bus does not answer.";
        int prompts = 0;
        int preflights = 0;
        int requests = 0;
        int pagesOpened = 0;
    };

    bool isAccessibilityTrusted() override;
    bool isAccessibilityTrustedPrompting() override;
    bool preflightListenEventAccess() override;
    bool requestListenEventAccess() override;
    bool openAccessibilitySettings() override;
    bool openInputMonitoringSettings() override;
    bool hasSettingsPages() override;
    Status accessibilityStatus() override;
    Status inputMonitoringStatus() override;
    Status touchDevicesStatus() override;
    Status accessibilityBusStatus() override;

    State state() const { return state_.copy(); }
    void set(State state) { state_.set(state); }

private:
    Guarded<State> state_;
};

}  // namespace cvn::sim
