#include "Platform/Linux/Common/LinuxPorts.hpp"

#include <utility>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "Platform/Linux/Common/LinuxAccessibility.hpp"
#include "Platform/Linux/Common/LinuxScriptHost.hpp"
#include "Platform/Linux/Common/LinuxSystemControls.hpp"
#include "Platform/Linux/Common/PosixProcessRunner.hpp"
#include "Platform/Linux/Common/UnavailablePorts.hpp"
#include "Platform/Linux/Evdev/EvdevMultitouch.hpp"
#include "Platform/Linux/Media/PocketSphinxRecognizer.hpp"
#include "Platform/Linux/Media/PulseAudioInput.hpp"
#include "Platform/Linux/Media/TesseractRecognizer.hpp"
#include "Platform/Linux/Net/CurlHttpClient.hpp"
#include "Platform/Linux/Net/LinuxNetworkInterfaces.hpp"
#include "Platform/Linux/Session/AtspiAccessibility.hpp"
#include "Platform/Linux/Session/DBusClient.hpp"
#include "Platform/Linux/Session/LinuxHostStatistics.hpp"
#include "Platform/Linux/Session/LinuxPowerSource.hpp"
#include "Platform/Linux/Session/SecretServiceCredentialStore.hpp"
#include "Platform/Linux/Session/XdgAutostartLoginItems.hpp"
#include "Platform/Linux/X11/X11Accessibility.hpp"
#include "Platform/Linux/X11/X11Displays.hpp"
#include "Platform/Linux/X11/X11Permissions.hpp"
#include "Platform/Linux/X11/X11PrimarySelection.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "Platform/Linux/X11/XInputPointerPreferences.hpp"

namespace cvn::linux_backend {

namespace {

// Stands in when neither input backend could start: nothing is seen, nothing is posted, every call says why.
class UnavailableInputTap final : public InputTap {
public:
    explicit UnavailableInputTap(std::string reason) : reason_(std::move(reason)) {}

    InputTapCapabilities capabilities() const override {
        return {.swallowAny = false, .changeInFlight = false, .postPixelScrolls = false};
    }
    Result<std::unique_ptr<ActiveTap>> createTap(InputEventMask, TapCallback) override { return failure(); }
    Status postKeyboard(const KeyboardPost&) override { return failure(); }
    Status postMouse(const MousePost&) override { return failure(); }
    Status postScroll(const ScrollPost&) override { return failure(); }

private:
    Failure<Error> failure() const {
        return fail(kInputTapErrorDomain, static_cast<std::int64_t>(InputTapErrorCode::unavailable), reason_);
    }
    std::string reason_;
};

// Stands in without an X server: the switch reads as unknown and cannot be set.
class UnavailablePointerPreferences final : public PointerPreferences {
public:
    explicit UnavailablePointerPreferences(Error reason) : reason_(std::move(reason)) {}

    std::optional<bool> linearPointer() override { return std::nullopt; }
    Status setLinearPointer(bool) override { return fail(reason_); }

private:
    Error reason_;
};

void log(const LinuxPortsOptions& options, const std::string& line) {
    if (options.log) options.log(line);
}

}  // namespace

LinuxPorts::LinuxPorts(Executor& mainExecutor, const Environment& environment, LinuxPortsOptions options) {
    InputBackendChoice choice =
        options.chooseInput ? options.chooseInput() : chooseLinuxInputBackend(environment, options.log);
    inputBackend_ = choice.tap ? choice.name : std::string("none");
    inputReason_ = choice.reason;
    inputTap_ = choice.tap ? std::move(choice.tap) : std::make_unique<UnavailableInputTap>(choice.reason);

    // Windows over EWMH; menus, the focused element and selected text through AT-SPI, the PRIMARY selection where
    // it sees none.
    std::unique_ptr<Accessibility> windows;
    if (auto opened = X11Accessibility::open(mainExecutor, environment,
                                             makeUnavailableAccessibility("Answered through AT-SPI."))) {
        windows = std::move(opened).value();
    } else {
        log(options, "Windows cannot be reached: " + opened.error().description);
        windows = makeUnavailableAccessibility(opened.error().description);
    }
    primarySelection_ = std::make_unique<X11PrimarySelection>(environment);
    accessibility_ = std::make_unique<LinuxAccessibility>(
        std::move(windows),
        std::make_unique<AtspiAccessibility>(
            mainExecutor, AtspiAccessibilityOptions{.primarySelection = [selection = primarySelection_.get()] {
                return selection->read();
            }}));
    workspace_ = X11Workspace::start(mainExecutor, environment);
    if (auto monitors = X11Displays::open(mainExecutor, environment)) {
        displays_ = std::move(monitors).value();
    } else {
        log(options, "Displays cannot be read: " + monitors.error().description);
        displays_ = makeUnavailableDisplays();
    }
    multitouch_ = std::make_unique<EvdevMultitouch>();
    // The accessibility bus answers when its launcher on the session bus gives an address (it is started on demand
    // where the session allows).
    permissions_ = std::make_unique<X11Permissions>(
        environment, "/dev/input", [address = sessionBusAddress(environment)]() -> Status {
            auto bus = DBusClient::connect(address, "the session bus");
            if (!bus) return fail(bus.error());
            auto answered = (*bus)->call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                         nullptr, 1000, true);
            if (!answered) return fail(answered.error());
            return {};
        });
    if (auto pointer = XInputPointerPreferences::open(environment)) {
        pointerPreferences_ = std::move(pointer).value();
    } else {
        pointerStatus_ = fail(pointer.error());
        pointerPreferences_ = std::make_unique<UnavailablePointerPreferences>(pointer.error());
    }
    powerSource_ = std::make_unique<LinuxPowerSource>();
    hostStatistics_ = std::make_unique<LinuxHostStatistics>();
    credentials_ = makeCredentialStore(environment);
    loginItems_ = std::make_unique<XdgAutostartLoginItems>(environment, XdgAutostartLoginItems::currentExecutable());
    http_ = std::make_unique<CurlHttpClient>();
    processRunner_ = std::make_unique<PosixProcessRunner>();
    scriptHost_ = std::make_unique<LinuxScriptHost>();

    // The pasteboard (Qt's clipboard with XFixes owners) and the region selector live in the program, which
    // hands them in; without them they stay unavailable.
    pasteboard_ = options.makePasteboard ? options.makePasteboard() : nullptr;
    if (!pasteboard_) pasteboard_ = makeUnavailablePasteboard("The clipboard is not connected in this session.");
    screenCapture_ = options.makeScreenCapture ? options.makeScreenCapture(*pasteboard_) : nullptr;
    if (!screenCapture_)
        screenCapture_ = makeUnavailableScreenCapture(mainExecutor, "The screen region selector is not connected.");
    textRecognizer_ = std::make_unique<TesseractRecognizer>();
    systemControls_ = std::make_unique<LinuxSystemControls>(environment);
    audioInput_ = std::make_unique<PulseAudioInput>();
    if (options.speechPhrases.empty()) {
        speechRecognizer_ =
            makeUnavailableSpeechRecognizer(mainExecutor, "No voice commands were given to listen for.");
    } else {
        speechRecognizer_ = std::make_unique<PocketSphinxRecognizer>(*audioInput_, options.speechPhrases);
    }
    networkInterfaces_ = std::make_unique<LinuxNetworkInterfaces>();

    ports_ = std::make_unique<Ports>(Ports{
        .inputTap = *inputTap_,
        .accessibility = *accessibility_,
        .workspace = *workspace_,
        .displays = *displays_,
        .pasteboard = *pasteboard_,
        .multitouchDevices = *multitouch_,
        .permissions = *permissions_,
        .pointerPreferences = *pointerPreferences_,
        .powerSource = *powerSource_,
        .hostStatistics = *hostStatistics_,
        .credentialStore = *credentials_,
        .loginItems = *loginItems_,
        .httpClient = *http_,
        .processRunner = *processRunner_,
        .scriptHost = *scriptHost_,
        .textRecognizer = *textRecognizer_,
        .screenCapture = *screenCapture_,
        .systemControls = *systemControls_,
        .speechRecognizer = *speechRecognizer_,
        .audioInput = *audioInput_,
        .networkInterfaces = *networkInterfaces_,
    });
}

LinuxPorts::~LinuxPorts() = default;

}  // namespace cvn::linux_backend
