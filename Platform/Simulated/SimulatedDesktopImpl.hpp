#pragma once
// The simulated desktop's insides, shared by its source files: SimulatedDesktop.cpp (making the desktop, the model's
// changes under the lock, reading the model), SimulatedDesktopAccessibility.cpp, SimulatedDesktopDisplays.cpp and
// SimulatedDesktopWorkspace.cpp (one port face each) and SimulatedDesktopStory.cpp (what the story changes). Private
// to the simulated desktop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn::sim {

namespace desktop_detail {

inline constexpr std::uint64_t kSystemWideNode = 1;

// Elements of the desktop: an application by its process id, everything else by its node.
struct ElementIdentity final : AccessibilityElement::Identity {
    const void* desktop = nullptr;
    bool isApplication = false;
    std::uint64_t value = 0;  // the pid of an application, else the node

    ElementIdentity(const void* d, bool app, std::uint64_t v) : desktop(d), isApplication(app), value(v) {}

    bool equals(const Identity& other) const override;
    std::int64_t hash() const override;
};

Error axError(AccessibilityErrorCode code, std::string description);
Error workspaceError(WorkspaceErrorCode code, std::string description);
// A value as the log shows it.
std::string describe(const AccessibilityValue& value);
bool contains(const Rect& r, Point p);
bool isTextRole(const std::string& role);

}  // namespace desktop_detail

struct SimulatedDesktop::Node {
    enum class Kind { window, menuBar, menuBarItem, menu, menuItem, focus };
    Kind kind = Kind::window;
    ProcessId pid = 0;
    std::uint64_t parent = 0;  // 0: the application
    std::vector<std::uint64_t> children;
    std::string title;
    SimulatedWindow window;  // windows
    bool enabled = true;     // menu items
    int presses = 0;
    SimulatedFocus focus;  // focused elements
    std::uint64_t windowNode = 0;
    struct Extra {
        AccessibilityValue value;
        bool settable = false;
    };
    std::map<std::string, Extra, std::less<>> extras;
    bool alive = true;

    std::string role() const {
        switch (kind) {
            case Kind::window:
                return std::string(AXNames::windowRole);
            case Kind::menuBar:
                return std::string(AXNames::menuBarRole);
            case Kind::menuBarItem:
                return std::string(AXNames::menuBarItemRole);
            case Kind::menu:
                return std::string(AXNames::menuRole);
            case Kind::menuItem:
                return std::string(AXNames::menuItemRole);
            case Kind::focus:
                return focus.role;
        }
        return {};
    }
};

struct SimulatedDesktop::App {
    ProcessId pid = 0;
    SimulatedApplication spec;
    bool hidden = false;
    bool terminated = false;
    bool responding = true;
    std::vector<std::uint64_t> windows;  // front first
    std::uint64_t menuBar = 0;
    std::uint64_t focused = 0;
    std::map<std::string, Node::Extra, std::less<>> extras;
};

struct SimulatedDesktop::State {
    std::map<std::uint64_t, Node> nodes;
    std::vector<App> apps;                         // launch order
    std::optional<char16_t> pendingHighSurrogate;  // half a typed character, waiting for its other half
    std::optional<ProcessId> frontmost;
    std::vector<std::uint64_t> stacking;  // every open window, front first
    std::vector<DisplayScreen> screens;
    std::map<std::string, std::pair<InstalledApplication, SimulatedApplication>, std::less<>> installed;
    bool dark = false;
    std::vector<std::string> urls;
    std::vector<DesktopCall> log;
    std::uint64_t nextNode = 2;
    ProcessId nextPid = 1001;
    std::uint32_t nextScreenNumber = 1;

    App* app(ProcessId pid) {
        for (auto& a : apps)
            if (a.pid == pid && !a.terminated) return &a;
        return nullptr;
    }
    App* anyApp(ProcessId pid) {
        for (auto& a : apps)
            if (a.pid == pid) return &a;
        return nullptr;
    }
    Node* node(std::uint64_t id) {
        auto it = nodes.find(id);
        return it != nodes.end() && it->second.alive ? &it->second : nullptr;
    }
    std::uint64_t add(Node node) {
        std::uint64_t id = nextNode++;
        nodes.emplace(id, std::move(node));
        return id;
    }
};

// Notifications gathered under the lock, handed out after it.
struct SimulatedDesktop::Outbox {
    std::vector<WorkspaceNotification> workspace;
    std::vector<FocusedElementChange> focus;
    std::vector<WindowHash> destroyed;
    std::vector<DisplayReconfiguration> displays;
};

template <class F>
auto SimulatedDesktop::update(F change) {
    Outbox out;
    if constexpr (std::is_void_v<decltype(change(std::declval<State&>(), out))>) {
        state_->withLock([&](State& s) { change(s, out); });
        deliver(out);
    } else {
        auto result = state_->withLock([&](State& s) { return change(s, out); });
        deliver(out);
        return result;
    }
}

template <class R>
R SimulatedDesktop::logged(State& s, DesktopCall& call, R result) {
    call.succeeded = result.ok();
    record(s, std::move(call));
    return result;
}

// --- The port faces -------------------------------------------------------------------------------------------

class SimulatedDesktop::AccessibilityPort final : public Accessibility {
public:
    explicit AccessibilityPort(SimulatedDesktop& desktop) : d_(desktop) {}

    AccessibilityCapabilities capabilities() const override { return {.frameWrites = wholeFrames.load()}; }

    AccessibilityElement applicationElement(ProcessId pid) override { return d_.appElement(pid); }
    AccessibilityElement systemWideElement() override { return d_.nodeElement(desktop_detail::kSystemWideNode); }

    Result<AccessibilityElement> elementAtPosition(Point point) override;
    Result<ProcessId> processIdentifier(const AccessibilityElement& element) override;
    Result<AccessibilityValue> attribute(const AccessibilityElement& element, std::string_view name) override;
    Status setAttribute(const AccessibilityElement& element, std::string_view name,
                        const AccessibilityValue& value) override;
    Result<bool> isAttributeSettable(const AccessibilityElement& element, std::string_view name) override;
    Status performAction(const AccessibilityElement& element, std::string_view action) override;
    Status setFrame(const AccessibilityElement& window, const Rect& frame) override;
    void readFocusedWindowFrame(Executor& mainExecutor, FocusedWindowFrameHandler handler) override;

    ObserverToken addFocusedElementObserver(FocusHandler handler) override;
    bool removeFocusedElementObserver(ObserverToken token) override { return focusObservers->remove(token); }
    ObserverToken addWindowDestroyedObserver(WindowDestroyedHandler handler) override;
    bool removeWindowDestroyedObserver(ObserverToken token) override { return destroyedObservers->remove(token); }

    std::shared_ptr<ObserverList<FocusedElementChange>> focusObservers =
        std::make_shared<ObserverList<FocusedElementChange>>();
    std::shared_ptr<ObserverList<WindowHash>> destroyedObservers = std::make_shared<ObserverList<WindowHash>>();
    std::atomic<bool> wholeFrames{false};
    std::atomic<Duration::rep> focusedWindowReadDelay{0};

private:
    SimulatedDesktop& d_;
};

class SimulatedDesktop::DisplaysPort final : public Displays {
public:
    explicit DisplaysPort(SimulatedDesktop& desktop) : d_(desktop) {}

    DisplaysCapabilities capabilities() const override { return {}; }

    std::vector<DisplayScreen> screens() override;
    std::optional<double> primaryScreenHeight() override;
    std::optional<Point> primaryScreenDesktopOrigin() override;

    ObserverToken addReconfigurationObserver(ReconfigurationHandler handler) override;
    bool removeReconfigurationObserver(ObserverToken token) override { return observers->remove(token); }

    std::shared_ptr<ObserverList<DisplayReconfiguration>> observers =
        std::make_shared<ObserverList<DisplayReconfiguration>>();

private:
    SimulatedDesktop& d_;
};

}  // namespace cvn::sim
