#pragma once
// The simulated backend of every port, owned together and handed out as one Ports record. Tests drive each
// backend through its own accessor.

#include "CVNKit/Platform/Ports.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "Platform/Simulated/SimulatedHttpClient.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"
#include "Platform/Simulated/SimulatedMultitouch.hpp"
#include "Platform/Simulated/SimulatedPermissions.hpp"
#include "Platform/Simulated/SimulatedPointerPreferences.hpp"
#include "Platform/Simulated/SimulatedPower.hpp"
#include "Platform/Simulated/SimulatedWorkspace.hpp"

namespace cvn {
class Executor;
}

namespace cvn::sim {

class SimulatedPorts {
public:
    // Workspace notifications reach their observers on the main executor, which must outlive this.
    explicit SimulatedPorts(Executor& mainExecutor, SimulatedTapMode tapMode = SimulatedTapMode::full);
    SimulatedPorts(const SimulatedPorts&) = delete;
    SimulatedPorts& operator=(const SimulatedPorts&) = delete;

    const Ports& ports() const { return ports_; }

    SimulatedInput& input() { return input_; }
    SimulatedWorkspace& workspace() { return workspace_; }
    SimulatedMultitouchDevices& multitouchDevices() { return multitouch_; }
    SimulatedPermissions& permissions() { return permissions_; }
    SimulatedPointerPreferences& pointerPreferences() { return pointerPreferences_; }
    SimulatedPowerSource& powerSource() { return powerSource_; }
    SimulatedCredentialStore& credentialStore() { return credentials_; }
    SimulatedLoginItems& loginItems() { return loginItems_; }
    SimulatedHttpClient& httpClient() { return http_; }

private:
    SimulatedInput input_;
    SimulatedWorkspace workspace_;
    SimulatedMultitouchDevices multitouch_;
    SimulatedPermissions permissions_;
    SimulatedPointerPreferences pointerPreferences_;
    SimulatedPowerSource powerSource_;
    SimulatedCredentialStore credentials_;
    SimulatedLoginItems loginItems_;
    SimulatedHttpClient http_;
    Ports ports_;
};

}  // namespace cvn::sim
