#pragma once
// The Linux backend of every port, built and owned together and handed out as one Ports record: the input tap
// chosen by chooseLinuxInputBackend (X11 inside an X session, evdev without one or with CORVANE_INPUT=evdev), the
// X11 workspace, permissions and pointer preferences, the evdev touch surfaces, the Secret Service (or the session's
// memory), /sys power supplies and /proc counters, the XDG autostart entry, libcurl and posix_spawn, AT-SPI for menus
// and selected text, Tesseract, getifaddrs with the routing tables, and the system controls (PulseAudio, MPRIS,
// logind, DPMS and the window manager). Linux has no AppleScript: its script host runs nothing.
//
// A backend that cannot serve (no X display, no input backend) is replaced by one that answers "unavailable" and
// says why, so the record is always whole; `inputBackend()` and `pointerStatus()` tell the program what runs. Ports
// whose backend lives in the program (the pasteboard through Qt's clipboard and the screen region selector, handed in
// through LinuxPortsOptions) are such stand-ins when it hands none. Windows are EWMH's, menus and text fields
// AT-SPI's, displays XRandR monitors. Speech is PocketSphinx over PulseAudio.

#include <functional>
#include <memory>
#include <string>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Platform/Ports.hpp"
#include "Platform/Linux/Common/InputBackendSelection.hpp"

namespace cvn {
class Environment;
class Executor;
}  // namespace cvn

namespace cvn::linux_backend {

struct LinuxPortsOptions {
    // Told which input backend runs and why.
    std::function<void(const std::string& line)> log;
    // None: chooseLinuxInputBackend over the real devices and the session's X server.
    std::function<InputBackendChoice()> chooseInput;
    // What the speech recogniser listens for (the voice router's keyword phrases); none leaves speech unavailable.
    std::vector<std::string> speechPhrases;
    // The program's own backends of the ports that live on its GUI toolkit (Qt's clipboard, its region selector),
    // each in place of the stand-in that answers "unavailable". Called once, on the constructing thread; the
    // screen capture is given the pasteboard the record holds.
    std::function<std::unique_ptr<Pasteboard>()> makePasteboard;
    std::function<std::unique_ptr<ScreenCapture>(Pasteboard& pasteboard)> makeScreenCapture;
};

class X11PrimarySelection;

class LinuxPorts {
public:
    // The main executor receives the workspace's notifications and must outlive this.
    LinuxPorts(Executor& mainExecutor, const Environment& environment, LinuxPortsOptions options = {});
    ~LinuxPorts();
    LinuxPorts(const LinuxPorts&) = delete;
    LinuxPorts& operator=(const LinuxPorts&) = delete;

    const Ports& ports() const { return *ports_; }

    // The input backend's name and why it was chosen; the name is "none" when neither could serve.
    const std::string& inputBackend() const { return inputBackend_; }
    const std::string& inputBackendReason() const { return inputReason_; }
    // Whether the pointer preferences reach the X server; the failure says why not.
    const Status& pointerStatus() const { return pointerStatus_; }

private:
    std::unique_ptr<InputTap> inputTap_;
    std::unique_ptr<X11PrimarySelection> primarySelection_;
    std::unique_ptr<Accessibility> accessibility_;
    std::unique_ptr<Workspace> workspace_;
    std::unique_ptr<Displays> displays_;
    std::unique_ptr<MultitouchDevices> multitouch_;
    std::unique_ptr<Permissions> permissions_;
    std::unique_ptr<PointerPreferences> pointerPreferences_;
    std::unique_ptr<PowerSource> powerSource_;
    std::unique_ptr<CredentialStore> credentials_;
    std::unique_ptr<LoginItems> loginItems_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<Pasteboard> pasteboard_;
    std::unique_ptr<HostStatistics> hostStatistics_;
    std::unique_ptr<ProcessRunner> processRunner_;
    std::unique_ptr<ScriptHost> scriptHost_;
    std::unique_ptr<TextRecognizer> textRecognizer_;
    std::unique_ptr<ScreenCapture> screenCapture_;
    std::unique_ptr<SystemControls> systemControls_;
    std::unique_ptr<SpeechRecognizer> speechRecognizer_;
    std::unique_ptr<AudioInput> audioInput_;
    std::unique_ptr<NetworkInterfaces> networkInterfaces_;
    std::unique_ptr<Ports> ports_;
    std::string inputBackend_;
    std::string inputReason_;
    Status pointerStatus_;
};

}  // namespace cvn::linux_backend
