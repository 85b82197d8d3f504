#pragma once
// The simulated desktop: one model of screens, running applications with their windows and menus, a focused element
// with its selected text and the desktop's appearance, behind every simulated port. Tests tell a story through it
// ("app A is frontmost with window W at frame F"), let the framework work through the ports, and look at the model
// and at the log of every port call that reaches the desktop (making the application or system-wide element and
// adding observers do not) to see what the framework did.
//
// One model, so the ports agree: moving a window changes what is found under the pointer; activating an
// application makes it frontmost and posts the activation notification; hiding it makes it not frontmost (the next
// visible application comes forward); closing a window posts its destroyed notification; a click that reaches the
// system brings the window under it forward, and keys that reach it type into the focused text field. Without the
// Accessibility permission (permissions()), Accessibility reads and writes fail.
//
// Beside the windows the desktop holds the machine's other services, each driven through its accessor: a pasteboard
// (a copy the story makes names the application it came from; an interactive screenshot can write to it), processes
// whose outcomes tests script, a text recogniser and a speech source tests feed, system controls that log what they
// were asked, a script host, host counters and network interfaces.
//
// The desktop starts with the Accessibility and Input Monitoring permissions granted, one 1440×900 screen, no
// applications and the light appearance. Window frames are in event space (origin at the top left of the primary
// screen, y down), screen frames in window-system space (origin at its bottom left, y up).
//
// Threads: every call, the story's and the ports', may come from any thread; observers run on the main executor,
// never inside a call. The clock is the main executor's; log entries carry its monotonic time.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/Accessibility.hpp"
#include "CVNKit/Platform/Displays.hpp"
#include "CVNKit/Platform/Ports.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "Platform/Simulated/SimulatedHttpClient.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"
#include "Platform/Simulated/SimulatedMultitouch.hpp"
#include "Platform/Simulated/SimulatedPasteboard.hpp"
#include "Platform/Simulated/SimulatedPermissions.hpp"
#include "Platform/Simulated/SimulatedPointerPreferences.hpp"
#include "Platform/Simulated/SimulatedPower.hpp"
#include "Platform/Simulated/SimulatedProcessRunner.hpp"
#include "Platform/Simulated/SimulatedScreenCapture.hpp"
#include "Platform/Simulated/SimulatedSpeech.hpp"
#include "Platform/Simulated/SimulatedSystem.hpp"
#include "Platform/Simulated/SimulatedTextRecognizer.hpp"
#include "Platform/Simulated/SimulatedWorkspace.hpp"

namespace cvn::sim {

// An application as the story starts it.
struct SimulatedApplication {
    ApplicationIdentity identity{};
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool refusesToQuit = false;                   // a quit request is taken but the application stays
    std::optional<bool> enhancedUserInterface{};  // unset: the application has no such attribute
    std::vector<std::string> categories{};        // what kind of application the desktop says it is
};

// A window as the story opens it.
struct SimulatedWindow {
    std::string title{};
    Rect frame{};                                                                      // event space
    std::optional<std::string> subrole = std::string(AXNames::standardWindowSubrole);  // unset: no subrole
    bool minimized = false;
    bool movable = true;    // its position can be set
    bool resizable = true;  // its size can be set
    Size minimumSize{};     // sizes written below it are raised to it
};

// The element with the keyboard focus, in the application's front window.
struct SimulatedFocus {
    std::string role = std::string(AXNames::textFieldRole);
    std::string value{};
    std::string selectedText{};  // a part of `value`, or empty
};

// One call of a port, as the framework made it.
struct DesktopCall {
    Duration at{};                   // monotonic time of the main executor's clock
    std::string port{};              // "Accessibility", "Workspace" or "Displays"
    std::string operation{};         // the port's operation: "attribute", "setAttribute", "activate", "openURL"…
    AccessibilityElement element{};  // the element it was about, when one
    std::optional<ProcessId> pid{};  // the application it was about, when one
    std::string name{};              // the attribute or action, identifier or URL
    std::string argument{};          // the value written or the options given, as text
    bool succeeded = false;
};

class SimulatedDesktop {
public:
    // Notifications go through `mainExecutor`, which must outlive the desktop and what is posted to it.
    explicit SimulatedDesktop(Executor& mainExecutor, SimulatedTapMode inputMode = SimulatedTapMode::full);
    ~SimulatedDesktop();
    SimulatedDesktop(const SimulatedDesktop&) = delete;
    SimulatedDesktop& operator=(const SimulatedDesktop&) = delete;

    // Every port as one record, for what the program builds; each port lives as long as the desktop.
    const Ports& ports() const { return *ports_; }

    // The ports one by one, with what the story drives them by.
    Accessibility& accessibility();
    SimulatedWorkspace& workspace() { return workspace_; }
    Displays& displays();
    SimulatedInput& input() { return input_; }
    SimulatedPointerPreferences& pointerPreferences() { return pointerPreferences_; }
    SimulatedPermissions& permissions() { return permissions_; }
    SimulatedPowerSource& powerSource() { return powerSource_; }
    SimulatedLoginItems& loginItems() { return loginItems_; }
    SimulatedMultitouchDevices& multitouch() { return multitouch_; }
    SimulatedCredentialStore& credentialStore() { return credentialStore_; }
    SimulatedHttpClient& httpClient() { return httpClient_; }
    SimulatedPasteboard& pasteboard() { return pasteboard_; }
    SimulatedProcessRunner& processRunner() { return processRunner_; }
    SimulatedScriptHost& scriptHost() { return scriptHost_; }
    SimulatedHostStatistics& hostStatistics() { return hostStatistics_; }
    SimulatedTextRecognizer& textRecognizer() { return textRecognizer_; }
    SimulatedScreenCapture& screenCapture() { return screenCapture_; }
    SimulatedSystemControls& systemControls() { return systemControls_; }
    SimulatedSpeechRecognizer& speechRecognizer() { return speechRecognizer_; }
    SimulatedAudioInput& audioInput() { return audioInput_; }
    SimulatedNetworkInterfaces& networkInterfaces() { return networkInterfaces_; }
    const Clock& clock() const { return executor_.clock(); }

    // The story: screens. Each change is reported to reconfiguration observers (a beginning, then what happened).
    // A screen without a number, or with one already in use, gets the next free one; the number is returned.
    std::uint32_t addScreen(DisplayScreen screen);
    bool removeScreen(std::uint32_t number);
    bool setScreenFrames(std::uint32_t number, Rect frame, Rect visibleFrame);
    void removeAllScreens();

    // The story: applications. A launched application runs behind the frontmost one; a terminated one stays listed,
    // marked terminated, as a desktop's list lags behind.
    ProcessId launch(SimulatedApplication application);
    // Launchable through the workspace port; launching it starts `application` with this identity.
    void install(InstalledApplication installed, SimulatedApplication application = {});
    // The user brings it forward (all its windows), as with a click on its icon.
    bool bringToFront(ProcessId pid);
    // The application ends by itself: its windows close.
    bool quit(ProcessId pid);
    // Calls on its elements fail with cannotComplete while it does not answer.
    void setResponding(ProcessId pid, bool responding);

    // The story: windows, in front of the application's other windows (and, for the frontmost application, of
    // every window).
    AccessibilityElement openWindow(ProcessId pid, SimulatedWindow window);
    // The user drags or resizes it.
    bool moveWindow(const AccessibilityElement& window, Rect frame);
    // The user closes it: the destroyed notification follows.
    bool closeWindow(const AccessibilityElement& window);

    // The story: menus. The item at the end of `path` (titles outermost first) in the application's menu bar,
    // made along with the menus on its way where missing.
    AccessibilityElement addMenuItem(ProcessId pid, const std::vector<std::string>& path, bool enabled = true);
    // The focused element of the application, in its front window; the focus notification follows when the
    // application is in front.
    AccessibilityElement focus(ProcessId pid, SimulatedFocus focus);
    // An attribute the element answers beyond (or instead of) what the model computes, for applications that
    // answer oddly: a subrole that is not a string, a title that is a number.
    void overrideAttribute(const AccessibilityElement& element, std::string name, AccessibilityValue value,
                           bool settable = false);

    // The story: a desktop that writes a window's whole frame at once (the Accessibility port's setFrame), as X11
    // does; without, the port writes size and position apart, as on the platform the model follows. Off at first.
    void setWritesWholeFrames(bool wholeFrames);

    // The story: the desktop answers a focused-window reading (the Accessibility port's readFocusedWindowFrame)
    // that much later on the main executor's continuous clock, as a server or an application slow to answer would;
    // the reading says what the model held when it was asked. At once at first.
    void setFocusedWindowReadDelay(Duration delay);

    // The story: appearance.
    void setDarkAppearance(bool dark);

    // The story: the user copies in the application (its identity names the pasteboard's owner); the new change
    // count, or nothing when no such application runs.
    std::optional<std::int64_t> copy(ProcessId pid, std::vector<PasteboardItem> items);

    // What the model holds now.
    std::optional<RunningApplication> application(ProcessId pid) const;
    std::optional<Rect> windowFrame(const AccessibilityElement& window) const;
    // The application's windows, front first (closed ones left out).
    std::vector<AccessibilityElement> windows(ProcessId pid) const;
    // The topmost visible window at a point in event space, or the null element.
    AccessibilityElement windowAt(Point point) const;
    // windowAt the pointer of input().
    AccessibilityElement windowUnderPointer() const;
    // How often the menu item was pressed.
    int pressCount(const AccessibilityElement& item) const;
    // A focused element's value and selection.
    std::optional<SimulatedFocus> focusState(const AccessibilityElement& element) const;
    bool isDarkAppearance() const;
    std::vector<std::string> openedURLs() const;

    // Every port call so far, oldest first.
    std::vector<DesktopCall> log() const;
    std::vector<DesktopCall> takeLog();
    // The log's calls of one operation on one element.
    std::vector<DesktopCall> callsOn(const AccessibilityElement& element, std::string_view operation) const;

private:
    class AccessibilityPort;
    class DisplaysPort;
    friend class AccessibilityPort;
    friend class DisplaysPort;
    friend class SimulatedWorkspace;
    struct State;
    struct Outbox;
    struct Node;
    struct App;

    // An element as the ports see it.
    struct Target {
        bool ok = false;  // one of this desktop's elements
        bool isApplication = false;
        ProcessId pid = 0;
        std::uint64_t node = 0;
        bool exists = false;  // its object is there (a running application, an open window…)
    };

    // Runs `change` under the lock, then hands out the notifications it left in the outbox.
    template <class F>
    auto update(F change);
    void deliver(Outbox& outbox);
    bool accessibilityTrusted() const;
    // Input after the tap, on the tap thread: clicks bring windows forward, keys type into the focused field.
    void reachedSystem(const InputEvent& event);
    AccessibilityElement appElement(ProcessId pid) const;
    AccessibilityElement nodeElement(std::uint64_t node) const;

    // Under the lock.
    void record(State& s, DesktopCall call);
    template <class R>
    R logged(State& s, DesktopCall& call, R result);
    Target resolve(State& s, const AccessibilityElement& element) const;
    Result<Target> check(State& s, const AccessibilityElement& element, bool trusted) const;
    Result<AccessibilityValue> read(State& s, const Target& target, std::string_view name);
    Result<bool> settable(State& s, const Target& target, std::string_view name);
    Status write(State& s, Outbox& out, const Target& target, std::string_view name, const AccessibilityValue& value);
    Status perform(State& s, Outbox& out, const Target& target, std::string_view action);
    static void replaceSelection(SimulatedFocus& focus, const std::string& text);
    void raiseLocked(State& s, std::uint64_t window);
    FocusedElementChange focusChangeLocked(State& s) const;
    void setFrontmostLocked(State& s, Outbox& out, std::optional<ProcessId> pid);
    void activateLocked(State& s, Outbox& out, ProcessId pid, ActivationOptions options);
    std::optional<ProcessId> nextFrontmostLocked(State& s, ProcessId leaving) const;
    void hideLocked(State& s, Outbox& out, ProcessId pid);
    void closeLocked(State& s, Outbox& out, std::uint64_t window);
    void endLocked(State& s, Outbox& out, ProcessId pid);
    ProcessId launchLocked(State& s, Outbox& out, SimulatedApplication application);
    AccessibilityElement windowAtLocked(State& s, Point point) const;
    static RunningApplication describeLocked(const State& s, const App& app);
    template <class F>
    Status applicationRequest(std::string operation, ProcessId pid, std::string argument, F act);

    // The workspace port's work (SimulatedWorkspace forwards here).
    std::optional<RunningApplication> frontmostApplication();
    std::vector<RunningApplication> runningApplications();
    Status unhide(ProcessId pid);
    Status activate(ProcessId pid, ActivationOptions options);
    Status hide(ProcessId pid);
    Status terminate(ProcessId pid);
    std::optional<InstalledApplication> applicationForIdentifier(std::string_view bundleIdentifier);
    Status launchApplication(const InstalledApplication& application, LaunchOptions options);
    Status openURL(std::string_view url);
    std::optional<bool> darkAppearance();
    Status toggleDarkAppearance();

    Executor& executor_;
    std::unique_ptr<Guarded<State>> state_;
    std::unique_ptr<AccessibilityPort> accessibility_;
    std::unique_ptr<DisplaysPort> displays_;
    SimulatedWorkspace workspace_;
    SimulatedPermissions permissions_;
    SimulatedPointerPreferences pointerPreferences_;
    SimulatedPowerSource powerSource_;
    SimulatedLoginItems loginItems_;
    SimulatedMultitouchDevices multitouch_;
    SimulatedCredentialStore credentialStore_;
    SimulatedHttpClient httpClient_;
    SimulatedPasteboard pasteboard_;
    SimulatedProcessRunner processRunner_;
    SimulatedScriptHost scriptHost_;
    SimulatedHostStatistics hostStatistics_;
    SimulatedTextRecognizer textRecognizer_;
    SimulatedScreenCapture screenCapture_;  // after the pasteboard it writes to
    SimulatedSystemControls systemControls_;
    SimulatedSpeechRecognizer speechRecognizer_;
    SimulatedAudioInput audioInput_;
    SimulatedNetworkInterfaces networkInterfaces_;
    SimulatedInput input_;  // its tap thread, which types into the model, stops first
    std::unique_ptr<Ports> ports_;
};

}  // namespace cvn::sim
