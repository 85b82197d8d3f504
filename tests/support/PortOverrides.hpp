#pragma once
// A ports record like another one with some ports swapped for real backends, for tests that run a component on the
// simulated desktop but its processes or requests for real.

#include "CVNKit/Platform/Ports.hpp"

namespace cvn::test {

struct PortOverrides {
    HttpClient* httpClient = nullptr;
    ProcessRunner* processRunner = nullptr;
};

inline Ports withOverrides(const Ports& base, PortOverrides overrides) {
    return Ports{
        base.inputTap,
        base.accessibility,
        base.workspace,
        base.displays,
        base.pasteboard,
        base.multitouchDevices,
        base.permissions,
        base.pointerPreferences,
        base.powerSource,
        base.hostStatistics,
        base.credentialStore,
        base.loginItems,
        overrides.httpClient ? *overrides.httpClient : base.httpClient,
        overrides.processRunner ? *overrides.processRunner : base.processRunner,
        base.scriptHost,
        base.textRecognizer,
        base.screenCapture,
        base.systemControls,
        base.speechRecognizer,
        base.audioInput,
        base.networkInterfaces,
    };
}

}  // namespace cvn::test
