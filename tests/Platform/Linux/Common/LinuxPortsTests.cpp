#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Common/LinuxPorts.hpp"
#include "Platform/Linux/Session/SuspendWatcher.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"
#include "Platform/Simulated/SimulatedPasteboard.hpp"
#include "Platform/Simulated/SimulatedScreenCapture.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

// No display, no session bus, no system bus: every port is still there and says why it cannot serve. (No session
// bus is named at all, so GLib runs on the sleep watcher's thread only: its own locks are invisible to
// ThreadSanitizer.)
struct LinuxPortsWithoutDesktop : ::testing::Test {
    test::TemporaryFolder home;
    ManualExecutor main;
    MapEnvironment env{{"XDG_DATA_DIRS", "/nonexistent/corvane"},
                       {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane/system_bus_socket"}};

    void SetUp() override { env.set("HOME", home.path().string()); }
};

TEST_F(LinuxPortsWithoutDesktop, WithoutAnInputBackendTheTapSaysWhyAtEveryCall) {
    LinuxPortsOptions options;
    options.chooseInput = [] { return InputBackendChoice{nullptr, kX11BackendName, "no X display"}; };
    LinuxPorts backends(main, env, std::move(options));
    const Ports& ports = backends.ports();

    EXPECT_EQ(backends.inputBackend(), "none");
    EXPECT_EQ(backends.inputBackendReason(), "no X display");
    auto tap = ports.inputTap.createTap(InputEventMask{}, [](InputEvent&) { return TapVerdict::pass; });
    ASSERT_FALSE(tap);
    EXPECT_EQ(tap.error().domain, kInputTapErrorDomain);
    EXPECT_EQ(tap.error().code, static_cast<std::int64_t>(InputTapErrorCode::unavailable));
    EXPECT_EQ(tap.error().description, "no X display");
    Status posted = ports.inputTap.postKeyboard(KeyboardPost{});
    ASSERT_FALSE(posted);
    EXPECT_EQ(posted.error().description, "no X display");

    ASSERT_FALSE(backends.pointerStatus());
    EXPECT_EQ(ports.pointerPreferences.linearPointer(), std::nullopt);
    Status set = ports.pointerPreferences.setLinearPointer(true);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), backends.pointerStatus().error());

    EXPECT_FALSE(ports.credentialStore.persistsSecrets()) << "no Secret Service: secrets stay in memory";
    EXPECT_EQ(ports.loginItems.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(ports.permissions.isAccessibilityTrusted());
}

TEST_F(LinuxPortsWithoutDesktop, TheChosenInputBackendFillsTheRecordAndTheWorkspaceStillHearsWakes) {
    auto chosen = std::make_unique<sim::SimulatedInput>();
    InputTap* raw = chosen.get();
    LinuxPortsOptions options;
    options.chooseInput = [&] { return InputBackendChoice{std::move(chosen), kEvdevBackendName, "devices readable"}; };
    LinuxPorts backends(main, env, std::move(options));
    EXPECT_EQ(&backends.ports().inputTap, raw);
    EXPECT_EQ(backends.inputBackend(), kEvdevBackendName);

    int wakes = 0;
    ScopedObserver woke = backends.ports().workspace.addScopedNotificationObserver(
        WorkspaceNotificationKind::systemWoke, [&](const WorkspaceNotification&) { ++wakes; });
    main.suspend(std::chrono::minutes(20));
    main.advance(SuspendWatcher::kDefaultInterval);
    EXPECT_EQ(wakes, 1);
}

// The ports whose Linux backend comes later are whole, answer nothing and fail every request with their own
// "unavailable", asynchronous ones through the main executor.
TEST_F(LinuxPortsWithoutDesktop, PortsWithoutABackendYetSayTheyAreUnavailable) {
    LinuxPortsOptions options;
    options.chooseInput = [] { return InputBackendChoice{nullptr, kX11BackendName, "no X display"}; };
    LinuxPorts backends(main, env, std::move(options));
    const Ports& ports = backends.ports();

    struct Case {
        const char* port;
        std::function<Error()> request;  // one request, expected to fail
        std::string domain;
        std::int64_t code;
    };
    const std::vector<Case> cases = {
        {"Accessibility",
         [&] {
             return ports.accessibility.elementAtPosition({1, 1}).error();
         },
         kAccessibilityErrorDomain, static_cast<std::int64_t>(AccessibilityErrorCode::unavailable)},
        {"Pasteboard", [&] { return ports.pasteboard.writeString("x").error(); }, kPasteboardErrorDomain,
         static_cast<std::int64_t>(PasteboardErrorCode::unavailable)},
        {"SystemControls", [&] { return ports.systemControls.perform(SystemControl::volumeUp).error(); },
         kSystemControlsErrorDomain, static_cast<std::int64_t>(SystemControlsErrorCode::unavailable)},
        // PulseAudio is the real backend; here no sound server answers.
        {"AudioInput", [&] { return ports.audioInput.startCapture(1024, [](const AudioBuffer&) {}).error(); },
         kAudioInputErrorDomain, static_cast<std::int64_t>(AudioInputErrorCode::unavailable)},
        {"NetworkInterfaces", [&] { return ports.networkInterfaces.addresses().error(); },
         kNetworkInterfacesErrorDomain, static_cast<std::int64_t>(NetworkInterfacesErrorCode::unavailable)},
        {"SpeechRecognizer",
         [&] { return ports.speechRecognizer.startRecognition("en-US", {}, [](const auto&) {}).error(); },
         kSpeechRecognizerErrorDomain, static_cast<std::int64_t>(SpeechRecognizerErrorCode::unsupportedLocale)},
        {"ScriptHost", [&] { return ports.scriptHost.runAppleScript("beep").error(); }, kScriptHostErrorDomain,
         static_cast<std::int64_t>(ScriptHostErrorCode::unavailable)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        Error error = c.request();
        EXPECT_EQ(error.domain, c.domain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(error.description.empty()) << "it says why";
    }

    EXPECT_FALSE(ports.accessibility.capabilities().windows);
    EXPECT_TRUE(ports.accessibility.applicationElement(1).isNull());
    EXPECT_FALSE(ports.displays.capabilities().reconfigurations);
    EXPECT_TRUE(ports.displays.screens().empty());
    EXPECT_EQ(ports.displays.primaryScreenHeight(), std::nullopt);
    EXPECT_FALSE(ports.pasteboard.capabilities().available);
    EXPECT_TRUE(ports.pasteboard.items().empty());
    EXPECT_TRUE(ports.hostStatistics.physicalMemory()) << "the kernel's counters need no desktop";
    EXPECT_FALSE(ports.systemControls.capabilities().supports(SystemControl::lockScreen));
    EXPECT_EQ(ports.speechRecognizer.defaultRecognizer(), std::nullopt);
    EXPECT_EQ(ports.audioInput.inputFormat(), std::nullopt);

    std::optional<TextRecognitionResult> recognized;
    auto recognition = ports.textRecognizer.recognize({"png", {}}, [&](TextRecognitionResult r) { recognized = r; });
    std::optional<ScreenCaptureResult> captured;
    auto capture = ports.screenCapture.captureRegion({ScreenCaptureDestination::pasteboard, ""},
                                                     [&](ScreenCaptureResult r) { captured = r; });
    std::optional<SpeechAuthorization> authorization;
    ports.speechRecognizer.requestAuthorization([&](SpeechAuthorization a) { authorization = a; });
    EXPECT_FALSE(recognized || captured || authorization) << "never inside the call";
    main.runUntilIdle();
    ASSERT_TRUE(recognized && captured);
    EXPECT_EQ(recognized->error().kind, TextRecognitionErrorKind::unavailable);
    EXPECT_EQ(captured->error().kind, ScreenCaptureErrorKind::unavailable);
    EXPECT_EQ(authorization, SpeechAuthorization::authorized) << "nothing here refuses; there is just no recogniser";
}

TEST_F(LinuxPortsWithoutDesktop, TheProgramsOwnPasteboardAndScreenCaptureTakeTheStandInsPlaces) {
    sim::SimulatedPasteboard* pasteboard = nullptr;
    Pasteboard* handedToCapture = nullptr;
    ScreenCapture* capture = nullptr;
    LinuxPortsOptions options;
    options.chooseInput = [] { return InputBackendChoice{nullptr, kX11BackendName, "no X display"}; };
    options.makePasteboard = [&]() -> std::unique_ptr<Pasteboard> {
        auto made = std::make_unique<sim::SimulatedPasteboard>();
        pasteboard = made.get();
        return made;
    };
    options.makeScreenCapture = [&](Pasteboard& board) -> std::unique_ptr<ScreenCapture> {
        handedToCapture = &board;
        auto made = std::make_unique<sim::SimulatedScreenCapture>(main, *pasteboard);
        capture = made.get();
        return made;
    };
    LinuxPorts backends(main, env, std::move(options));
    EXPECT_EQ(&backends.ports().pasteboard, pasteboard);
    EXPECT_EQ(handedToCapture, pasteboard) << "the capture writes to the pasteboard the record holds";
    EXPECT_EQ(&backends.ports().screenCapture, capture);
    EXPECT_TRUE(backends.ports().pasteboard.capabilities().available);

    // A factory that makes nothing leaves the stand-in.
    LinuxPortsOptions none;
    none.chooseInput = [] { return InputBackendChoice{nullptr, kX11BackendName, "no X display"}; };
    none.makePasteboard = [] { return std::unique_ptr<Pasteboard>(); };
    LinuxPorts without(main, env, std::move(none));
    EXPECT_FALSE(without.ports().pasteboard.capabilities().available);
}

}  // namespace
}  // namespace cvn::linux_backend
