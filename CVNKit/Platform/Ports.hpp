#pragma once
// Every port the framework reaches the desktop through, as one record the program hands to what it builds. The
// record only refers: whoever filled it (the Linux backends, the simulated desktop) owns the backends and
// outlives every user of the record.

#include "CVNKit/Platform/Accessibility.hpp"
#include "CVNKit/Platform/AudioInput.hpp"
#include "CVNKit/Platform/CredentialStore.hpp"
#include "CVNKit/Platform/Displays.hpp"
#include "CVNKit/Platform/HostStatistics.hpp"
#include "CVNKit/Platform/HttpClient.hpp"
#include "CVNKit/Platform/InputTap.hpp"
#include "CVNKit/Platform/LoginItems.hpp"
#include "CVNKit/Platform/MultitouchDevices.hpp"
#include "CVNKit/Platform/NetworkInterfaces.hpp"
#include "CVNKit/Platform/Pasteboard.hpp"
#include "CVNKit/Platform/Permissions.hpp"
#include "CVNKit/Platform/PointerPreferences.hpp"
#include "CVNKit/Platform/PowerSource.hpp"
#include "CVNKit/Platform/ProcessRunner.hpp"
#include "CVNKit/Platform/ScreenCapture.hpp"
#include "CVNKit/Platform/ScriptHost.hpp"
#include "CVNKit/Platform/SpeechRecognizer.hpp"
#include "CVNKit/Platform/SystemControls.hpp"
#include "CVNKit/Platform/TextRecognizer.hpp"
#include "CVNKit/Platform/Workspace.hpp"

namespace cvn {

struct Ports {
    InputTap& inputTap;
    Accessibility& accessibility;
    Workspace& workspace;
    Displays& displays;
    Pasteboard& pasteboard;
    MultitouchDevices& multitouchDevices;
    Permissions& permissions;
    PointerPreferences& pointerPreferences;
    PowerSource& powerSource;
    HostStatistics& hostStatistics;
    CredentialStore& credentialStore;
    LoginItems& loginItems;
    HttpClient& httpClient;
    ProcessRunner& processRunner;
    ScriptHost& scriptHost;
    TextRecognizer& textRecognizer;
    ScreenCapture& screenCapture;
    SystemControls& systemControls;
    SpeechRecognizer& speechRecognizer;
    AudioInput& audioInput;
    NetworkInterfaces& networkInterfaces;
};

}  // namespace cvn
