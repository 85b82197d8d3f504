#pragma once
// Simulated permissions: answers the test sets, calls it counts.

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

    State state() const { return state_.copy(); }
    void set(State state) { state_.set(state); }

private:
    Guarded<State> state_;
};

}  // namespace cvn::sim
