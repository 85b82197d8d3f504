#include "Platform/Simulated/SimulatedDesktop.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <utility>

#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn::sim {

namespace {

constexpr std::uint64_t kSystemWideNode = 1;

// Elements of the desktop: an application by its process id, everything else by its node.
struct ElementIdentity final : AccessibilityElement::Identity {
    const void* desktop = nullptr;
    bool isApplication = false;
    std::uint64_t value = 0;  // the pid of an application, else the node

    ElementIdentity(const void* d, bool app, std::uint64_t v) : desktop(d), isApplication(app), value(v) {}

    bool equals(const Identity& other) const override {
        auto* o = dynamic_cast<const ElementIdentity*>(&other);
        return o && o->desktop == desktop && o->isApplication == isApplication && o->value == value;
    }
    std::int64_t hash() const override {
        // splitmix64: well spread, and the same for every reference to one object.
        std::uint64_t z = value + (isApplication ? 0x5bd1e995ull << 32 : 0) + 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return static_cast<std::int64_t>(z ^ (z >> 31));
    }
};

Error axError(AccessibilityErrorCode code, std::string description) {
    return Error{kAccessibilityErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

Error workspaceError(WorkspaceErrorCode code, std::string description) {
    return Error{kWorkspaceErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string describe(const AccessibilityValue& value) {
    using Kind = AccessibilityValue::Kind;
    switch (value.kind()) {
        case Kind::noValue:
            return "nothing";
        case Kind::element:
            return "element";
        case Kind::elementList:
            return std::to_string(value.elements()->size()) + " elements";
        case Kind::string:
            return "\"" + *value.string() + "\"";
        case Kind::boolean:
            return *value.boolean() ? "true" : "false";
        case Kind::point:
            return "{" + number(value.point()->x) + ", " + number(value.point()->y) + "}";
        case Kind::size:
            return "{" + number(value.size()->width) + ", " + number(value.size()->height) + "}";
        case Kind::other:
            break;
    }
    return "other";
}

bool contains(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

bool isTextRole(const std::string& role) {
    return role == AXNames::textFieldRole || role == AXNames::textAreaRole || role == AXNames::secureTextFieldRole;
}

}  // namespace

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
    std::vector<App> apps;  // launch order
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

// --- Accessibility --------------------------------------------------------------------------------------------

class SimulatedDesktop::AccessibilityPort final : public Accessibility {
public:
    explicit AccessibilityPort(SimulatedDesktop& desktop) : d_(desktop) {}

    AccessibilityCapabilities capabilities() const override { return {}; }

    AccessibilityElement applicationElement(ProcessId pid) override { return d_.appElement(pid); }
    AccessibilityElement systemWideElement() override { return d_.nodeElement(kSystemWideNode); }

    Result<AccessibilityElement> elementAtPosition(Point point) override {
        bool trusted = d_.accessibilityTrusted();
        return d_.update([&](State& s, Outbox&) -> Result<AccessibilityElement> {
            DesktopCall call{.operation = "elementAtPosition",
                             .argument = describe(AccessibilityValue::ofPoint(point))};
            if (!trusted)
                return d_.logged(
                    s, call,
                    Result<AccessibilityElement>(fail(axError(AccessibilityErrorCode::notPermitted, "Not trusted."))));
            auto found = d_.windowAtLocked(s, point);
            call.element = found;
            call.succeeded = true;
            d_.record(s, std::move(call));
            return found;
        });
    }

    Result<ProcessId> processIdentifier(const AccessibilityElement& element) override {
        return d_.update([&](State& s, Outbox&) -> Result<ProcessId> {
            DesktopCall call{.operation = "processIdentifier", .element = element};
            auto target = d_.resolve(s, element);
            if (!target.ok || target.pid == 0)
                return d_.logged(s, call,
                                 Result<ProcessId>(fail(axError(AccessibilityErrorCode::invalidElement,
                                                                "The element belongs to no process."))));
            call.pid = target.pid;
            return d_.logged(s, call, Result<ProcessId>(target.pid));
        });
    }

    Result<AccessibilityValue> attribute(const AccessibilityElement& element, std::string_view name) override {
        bool trusted = d_.accessibilityTrusted();
        return d_.update([&](State& s, Outbox&) -> Result<AccessibilityValue> {
            DesktopCall call{.operation = "attribute", .element = element, .name = std::string(name)};
            auto checked = d_.check(s, element, trusted);
            if (!checked) return d_.logged(s, call, Result<AccessibilityValue>(fail(checked.error())));
            auto value = d_.read(s, *checked, name);
            if (value) call.argument = describe(*value);
            return d_.logged(s, call, std::move(value));
        });
    }

    Status setAttribute(const AccessibilityElement& element, std::string_view name,
                        const AccessibilityValue& value) override {
        bool trusted = d_.accessibilityTrusted();
        return d_.update([&](State& s, Outbox& out) -> Status {
            DesktopCall call{.operation = "setAttribute",
                             .element = element,
                             .name = std::string(name),
                             .argument = describe(value)};
            auto checked = d_.check(s, element, trusted);
            if (!checked) return d_.logged(s, call, Status(fail(checked.error())));
            return d_.logged(s, call, d_.write(s, out, *checked, name, value));
        });
    }

    Result<bool> isAttributeSettable(const AccessibilityElement& element, std::string_view name) override {
        bool trusted = d_.accessibilityTrusted();
        return d_.update([&](State& s, Outbox&) -> Result<bool> {
            DesktopCall call{.operation = "isAttributeSettable", .element = element, .name = std::string(name)};
            auto checked = d_.check(s, element, trusted);
            if (!checked) return d_.logged(s, call, Result<bool>(fail(checked.error())));
            auto settable = d_.settable(s, *checked, name);
            if (settable) call.argument = *settable ? "true" : "false";
            return d_.logged(s, call, std::move(settable));
        });
    }

    Status performAction(const AccessibilityElement& element, std::string_view action) override {
        bool trusted = d_.accessibilityTrusted();
        return d_.update([&](State& s, Outbox& out) -> Status {
            DesktopCall call{.operation = "performAction", .element = element, .name = std::string(action)};
            auto checked = d_.check(s, element, trusted);
            if (!checked) return d_.logged(s, call, Status(fail(checked.error())));
            return d_.logged(s, call, d_.perform(s, out, *checked, action));
        });
    }

    ObserverToken addFocusedElementObserver(FocusHandler handler) override {
        if (!handler) return {};
        return focusObservers->add(std::move(handler));
    }
    bool removeFocusedElementObserver(ObserverToken token) override { return focusObservers->remove(token); }
    ObserverToken addWindowDestroyedObserver(WindowDestroyedHandler handler) override {
        if (!handler) return {};
        return destroyedObservers->add(std::move(handler));
    }
    bool removeWindowDestroyedObserver(ObserverToken token) override { return destroyedObservers->remove(token); }

    std::shared_ptr<ObserverList<FocusedElementChange>> focusObservers =
        std::make_shared<ObserverList<FocusedElementChange>>();
    std::shared_ptr<ObserverList<WindowHash>> destroyedObservers = std::make_shared<ObserverList<WindowHash>>();

private:
    SimulatedDesktop& d_;
};

// --- Displays -------------------------------------------------------------------------------------------------

class SimulatedDesktop::DisplaysPort final : public Displays {
public:
    explicit DisplaysPort(SimulatedDesktop& desktop) : d_(desktop) {}

    DisplaysCapabilities capabilities() const override { return {}; }

    std::vector<DisplayScreen> screens() override {
        return d_.update([&](State& s, Outbox&) {
            d_.record(s, {.port = "Displays", .operation = "screens", .succeeded = true});
            return s.screens;
        });
    }

    std::optional<double> primaryScreenHeight() override {
        return d_.update([&](State& s, Outbox&) -> std::optional<double> {
            d_.record(s, {.port = "Displays", .operation = "primaryScreenHeight", .succeeded = !s.screens.empty()});
            for (const auto& screen : s.screens)
                if (screen.frame.origin == Point{0, 0}) return screen.frame.height();
            if (s.screens.empty()) return std::nullopt;
            return s.screens.front().frame.height();
        });
    }

    ObserverToken addReconfigurationObserver(ReconfigurationHandler handler) override {
        if (!handler) return {};
        return observers->add(std::move(handler));
    }
    bool removeReconfigurationObserver(ObserverToken token) override { return observers->remove(token); }

    std::shared_ptr<ObserverList<DisplayReconfiguration>> observers =
        std::make_shared<ObserverList<DisplayReconfiguration>>();

private:
    SimulatedDesktop& d_;
};

// --- The desktop ----------------------------------------------------------------------------------------------

SimulatedDesktop::SimulatedDesktop(Executor& mainExecutor, SimulatedTapMode inputMode)
    : executor_(mainExecutor),
      state_(std::make_unique<Guarded<State>>()),
      accessibility_(std::make_unique<AccessibilityPort>(*this)),
      displays_(std::make_unique<DisplaysPort>(*this)),
      workspace_(mainExecutor, this),
      pasteboard_(workspace_.ownIdentity()),
      processRunner_(mainExecutor),
      textRecognizer_(mainExecutor),
      screenCapture_(mainExecutor, pasteboard_),
      speechRecognizer_(mainExecutor),
      input_(inputMode) {
    auto permissions = permissions_.state();
    permissions.accessibilityTrusted = true;
    permissions.listenEventAccess = true;
    permissions_.set(permissions);
    state_->withLock([](State& s) {
        s.screens.push_back(
            {s.nextScreenNumber++, "SIM-SCREEN-1", Rect{{0, 0}, {1440, 900}}, Rect{{0, 0}, {1440, 875}}});
    });
    input_.setSystemSink([this](const InputEvent& event) { reachedSystem(event); });
    ports_ = std::make_unique<Ports>(Ports{
        .inputTap = input_,
        .accessibility = *accessibility_,
        .workspace = workspace_,
        .displays = *displays_,
        .pasteboard = pasteboard_,
        .multitouchDevices = multitouch_,
        .permissions = permissions_,
        .pointerPreferences = pointerPreferences_,
        .powerSource = powerSource_,
        .hostStatistics = hostStatistics_,
        .credentialStore = credentialStore_,
        .loginItems = loginItems_,
        .httpClient = httpClient_,
        .processRunner = processRunner_,
        .scriptHost = scriptHost_,
        .textRecognizer = textRecognizer_,
        .screenCapture = screenCapture_,
        .systemControls = systemControls_,
        .speechRecognizer = speechRecognizer_,
        .audioInput = audioInput_,
        .networkInterfaces = networkInterfaces_,
    });
}

SimulatedDesktop::~SimulatedDesktop() {
    input_.setSystemSink(nullptr);
}

Accessibility& SimulatedDesktop::accessibility() {
    return *accessibility_;
}

Displays& SimulatedDesktop::displays() {
    return *displays_;
}

void SimulatedDesktop::deliver(Outbox& out) {
    for (auto& notification : out.workspace) workspace_.post(std::move(notification));
    for (auto& change : out.focus)
        executor_.post([observers = accessibility_->focusObservers, change] { observers->notify(change); });
    for (WindowHash hash : out.destroyed)
        executor_.post([observers = accessibility_->destroyedObservers, hash] { observers->notify(hash); });
    for (auto& change : out.displays)
        executor_.post([observers = displays_->observers, change] { observers->notify(change); });
}

bool SimulatedDesktop::accessibilityTrusted() const {
    return permissions_.state().accessibilityTrusted;
}

AccessibilityElement SimulatedDesktop::appElement(ProcessId pid) const {
    return AccessibilityElement(std::make_shared<ElementIdentity>(this, true, static_cast<std::uint64_t>(pid)));
}

AccessibilityElement SimulatedDesktop::nodeElement(std::uint64_t node) const {
    return AccessibilityElement(std::make_shared<ElementIdentity>(this, false, node));
}

void SimulatedDesktop::record(State& s, DesktopCall call) {
    call.at = executor_.clock().now(ClockKind::monotonic);
    if (call.port.empty()) call.port = "Accessibility";
    s.log.push_back(std::move(call));
}

SimulatedDesktop::Target SimulatedDesktop::resolve(State& s, const AccessibilityElement& element) const {
    auto* identity = dynamic_cast<const ElementIdentity*>(element.identity());
    if (!identity || identity->desktop != this) return {};
    if (identity->isApplication) {
        auto pid = static_cast<ProcessId>(identity->value);
        return {true, true, pid, 0, s.app(pid) != nullptr};
    }
    if (identity->value == kSystemWideNode) return {true, false, 0, kSystemWideNode, true};
    Node* node = s.node(identity->value);
    if (!node) return {true, false, 0, identity->value, false};
    return {true, false, node->pid, identity->value, s.app(node->pid) != nullptr};
}

Result<SimulatedDesktop::Target> SimulatedDesktop::check(State& s, const AccessibilityElement& element,
                                                         bool trusted) const {
    if (!trusted) return fail(axError(AccessibilityErrorCode::notPermitted, "The session has not allowed control."));
    Target target = resolve(s, element);
    if (!target.ok || !target.exists) return fail(axError(AccessibilityErrorCode::invalidElement, "No such element."));
    if (target.pid != 0 && !s.app(target.pid)->responding)
        return fail(axError(AccessibilityErrorCode::cannotComplete, "The application did not answer."));
    return target;
}

Result<AccessibilityValue> SimulatedDesktop::read(State& s, const Target& target, std::string_view name) {
    using V = AccessibilityValue;
    auto unsupported = [&] {
        return Result<V>(fail(axError(AccessibilityErrorCode::attributeUnsupported, "No such attribute.")));
    };
    if (target.node == kSystemWideNode) {
        if (name == AXNames::role) return V::ofString(std::string(AXNames::systemWideRole));
        App* front = s.frontmost ? s.app(*s.frontmost) : nullptr;
        if (name == AXNames::focusedApplication) return front ? V::ofElement(appElement(front->pid)) : V();
        if (name == AXNames::focusedUIElement)
            return front && s.node(front->focused) ? V::ofElement(nodeElement(front->focused)) : V();
        return unsupported();
    }
    if (target.isApplication) {
        App& app = *s.app(target.pid);
        if (auto it = app.extras.find(name); it != app.extras.end()) return it->second.value;
        if (name == AXNames::role) return V::ofString(std::string(AXNames::applicationRole));
        if (name == AXNames::title)
            return app.spec.identity.localizedName ? V::ofString(*app.spec.identity.localizedName) : V();
        if (name == AXNames::windows || name == AXNames::children) {
            std::vector<AccessibilityElement> list;
            for (auto id : app.windows) list.push_back(nodeElement(id));
            if (name == AXNames::children && app.menuBar) list.push_back(nodeElement(app.menuBar));
            return V::ofElements(std::move(list));
        }
        if (name == AXNames::focusedWindow)
            return app.windows.empty() ? V() : V::ofElement(nodeElement(app.windows.front()));
        if (name == AXNames::focusedUIElement)
            return s.node(app.focused) ? V::ofElement(nodeElement(app.focused)) : V();
        if (name == AXNames::menuBar) return app.menuBar ? V::ofElement(nodeElement(app.menuBar)) : V();
        if (name == AXNames::frontmost) return V::ofBool(s.frontmost == app.pid);
        if (name == AXNames::hidden) return V::ofBool(app.hidden);
        if (name == AXNames::enhancedUserInterface && app.spec.enhancedUserInterface)
            return V::ofBool(*app.spec.enhancedUserInterface);
        return unsupported();
    }
    Node& node = *s.node(target.node);
    if (auto it = node.extras.find(name); it != node.extras.end()) return it->second.value;
    if (name == AXNames::role) return V::ofString(node.role());
    if (name == AXNames::parent)
        return node.parent ? V::ofElement(nodeElement(node.parent)) : V::ofElement(appElement(node.pid));
    if (name == AXNames::children) {
        std::vector<AccessibilityElement> list;
        for (auto id : node.children)
            if (s.node(id)) list.push_back(nodeElement(id));
        return V::ofElements(std::move(list));
    }
    switch (node.kind) {
        case Node::Kind::window:
            if (name == AXNames::title) return V::ofString(node.window.title);
            if (name == AXNames::position) return V::ofPoint(node.window.frame.origin);
            if (name == AXNames::size) return V::ofSize(node.window.frame.size);
            if (name == AXNames::minimized) return V::ofBool(node.window.minimized);
            if (name == AXNames::subrole) return node.window.subrole ? V::ofString(*node.window.subrole) : V();
            if (name == AXNames::main) {
                App& app = *s.app(node.pid);
                return V::ofBool(!app.windows.empty() && app.windows.front() == target.node);
            }
            break;
        case Node::Kind::menuBarItem:
        case Node::Kind::menuItem:
            if (name == AXNames::title) return V::ofString(node.title);
            if (name == AXNames::enabled) return V::ofBool(node.enabled);
            break;
        case Node::Kind::focus:
            if (name == AXNames::value) return V::ofString(node.focus.value);
            if (name == AXNames::selectedText) return V::ofString(node.focus.selectedText);
            if (name == AXNames::window) return node.windowNode ? V::ofElement(nodeElement(node.windowNode)) : V();
            break;
        case Node::Kind::menuBar:
        case Node::Kind::menu:
            break;
    }
    return unsupported();
}

Result<bool> SimulatedDesktop::settable(State& s, const Target& target, std::string_view name) {
    if (target.node == kSystemWideNode) return false;
    const std::map<std::string, Node::Extra, std::less<>>* extras = nullptr;
    Node* node = target.isApplication ? nullptr : s.node(target.node);
    extras = node ? &node->extras : &s.app(target.pid)->extras;
    if (auto it = extras->find(name); it != extras->end()) return it->second.settable;
    auto present = read(s, target, name);
    if (!present) return fail(present.error());
    if (target.isApplication)
        return name == AXNames::enhancedUserInterface || name == AXNames::frontmost || name == AXNames::hidden;
    if (node->kind == Node::Kind::window) {
        if (name == AXNames::position) return node->window.movable;
        if (name == AXNames::size) return node->window.resizable;
        return name == AXNames::minimized || name == AXNames::main;
    }
    if (node->kind == Node::Kind::focus) return name == AXNames::value || name == AXNames::selectedText;
    return false;
}

Status SimulatedDesktop::write(State& s, Outbox& out, const Target& target, std::string_view name,
                               const AccessibilityValue& value) {
    auto isSettable = settable(s, target, name);
    if (!isSettable) return fail(isSettable.error());
    if (!*isSettable) return fail(axError(AccessibilityErrorCode::notSettable, "The attribute cannot be written."));
    auto wrongKind = [] { return Status(fail(axError(AccessibilityErrorCode::illegalArgument, "Wrong kind."))); };

    Node* node = target.isApplication ? nullptr : s.node(target.node);
    auto& extras = node ? node->extras : s.app(target.pid)->extras;
    if (auto it = extras.find(name); it != extras.end()) {
        if (value.kind() != it->second.value.kind()) return wrongKind();
        it->second.value = value;
        return {};
    }
    if (target.isApplication) {
        App& app = *s.app(target.pid);
        auto flag = value.boolean();
        if (!flag) return wrongKind();
        if (name == AXNames::enhancedUserInterface) app.spec.enhancedUserInterface = *flag;
        if (name == AXNames::frontmost && *flag) activateLocked(s, out, app.pid, ActivationOptions::frontWindowOnly);
        if (name == AXNames::hidden) *flag ? hideLocked(s, out, app.pid) : void(app.hidden = false);
        return {};
    }
    if (node->kind == Node::Kind::window) {
        SimulatedWindow& window = node->window;
        if (name == AXNames::position) {
            auto point = value.point();
            if (!point) return wrongKind();
            window.frame.origin = *point;
        } else if (name == AXNames::size) {
            auto size = value.size();
            if (!size) return wrongKind();
            window.frame.size = {std::max(size->width, window.minimumSize.width),
                                 std::max(size->height, window.minimumSize.height)};
        } else if (name == AXNames::minimized) {
            auto flag = value.boolean();
            if (!flag) return wrongKind();
            window.minimized = *flag;
        } else if (name == AXNames::main) {
            auto flag = value.boolean();
            if (!flag) return wrongKind();
            if (*flag) raiseLocked(s, target.node);
        }
        return {};
    }
    // A focused text element.
    auto text = value.string();
    if (!text) return wrongKind();
    if (name == AXNames::value) {
        node->focus.value = *text;
        node->focus.selectedText.clear();
    } else {
        replaceSelection(node->focus, *text);
    }
    return {};
}

Status SimulatedDesktop::perform(State& s, Outbox&, const Target& target, std::string_view action) {
    Node* node = target.isApplication ? nullptr : s.node(target.node);
    if (node && (node->kind == Node::Kind::menuItem || node->kind == Node::Kind::menuBarItem) &&
        action == AXNames::press) {
        if (!node->enabled) return fail(axError(AccessibilityErrorCode::cannotComplete, "The item is disabled."));
        ++node->presses;
        return {};
    }
    if (node && node->kind == Node::Kind::window && action == AXNames::raise) {
        raiseLocked(s, target.node);
        return {};
    }
    return fail(axError(AccessibilityErrorCode::actionUnsupported, "No such action."));
}

void SimulatedDesktop::replaceSelection(SimulatedFocus& focus, const std::string& text) {
    auto at = focus.selectedText.empty() ? std::string::npos : focus.value.find(focus.selectedText);
    if (at == std::string::npos)
        focus.value += text;
    else
        focus.value.replace(at, focus.selectedText.size(), text);
    focus.selectedText.clear();
}

// --- Model changes (under the lock) ---------------------------------------------------------------------------

void SimulatedDesktop::raiseLocked(State& s, std::uint64_t window) {
    Node* node = s.node(window);
    if (!node) return;
    App& app = *s.app(node->pid);
    std::erase(app.windows, window);
    app.windows.insert(app.windows.begin(), window);
    std::erase(s.stacking, window);
    s.stacking.insert(s.stacking.begin(), window);
}

FocusedElementChange SimulatedDesktop::focusChangeLocked(State& s) const {
    FocusedElementChange change;
    App* front = s.frontmost ? s.app(*s.frontmost) : nullptr;
    if (!front) return change;
    change.processIdentifier = front->pid;
    if (Node* focused = s.node(front->focused)) {
        change.element = nodeElement(front->focused);
        change.role = focused->role();
    }
    return change;
}

void SimulatedDesktop::setFrontmostLocked(State& s, Outbox& out, std::optional<ProcessId> pid) {
    if (s.frontmost == pid) return;
    s.frontmost = pid;
    if (pid) out.workspace.push_back({WorkspaceNotificationKind::applicationActivated, s.app(*pid)->spec.identity});
    out.focus.push_back(focusChangeLocked(s));
}

void SimulatedDesktop::activateLocked(State& s, Outbox& out, ProcessId pid, ActivationOptions options) {
    App& app = *s.app(pid);
    app.hidden = false;
    // Its windows come forward keeping their own order: the back one first, so the front one ends on top.
    std::vector<std::uint64_t> raising = app.windows;
    if (options == ActivationOptions::frontWindowOnly && !raising.empty()) raising.resize(1);
    for (auto it = raising.rbegin(); it != raising.rend(); ++it) {
        std::erase(s.stacking, *it);
        s.stacking.insert(s.stacking.begin(), *it);
    }
    setFrontmostLocked(s, out, pid);
}

std::optional<ProcessId> SimulatedDesktop::nextFrontmostLocked(State& s, ProcessId leaving) const {
    auto eligible = [&](const App& a) {
        return a.pid != leaving && !a.hidden && !a.terminated && a.spec.activationPolicy == ActivationPolicy::regular;
    };
    for (auto id : s.stacking) {
        Node* node = s.node(id);
        App* app = node ? s.app(node->pid) : nullptr;
        if (app && eligible(*app)) return app->pid;
    }
    for (const auto& app : s.apps)
        if (eligible(app)) return app.pid;
    return std::nullopt;
}

void SimulatedDesktop::hideLocked(State& s, Outbox& out, ProcessId pid) {
    App& app = *s.app(pid);
    app.hidden = true;
    if (s.frontmost == pid) setFrontmostLocked(s, out, nextFrontmostLocked(s, pid));
}

void SimulatedDesktop::closeLocked(State& s, Outbox& out, std::uint64_t window) {
    Node* node = s.node(window);
    if (!node) return;
    node->alive = false;
    for (auto& [id, other] : s.nodes)
        if (other.kind == Node::Kind::focus && other.windowNode == window) other.alive = false;
    if (App* app = s.anyApp(node->pid)) std::erase(app->windows, window);
    std::erase(s.stacking, window);
    out.destroyed.push_back(nodeElement(window).hash());
}

void SimulatedDesktop::endLocked(State& s, Outbox& out, ProcessId pid) {
    App& app = *s.app(pid);
    for (auto window : std::vector<std::uint64_t>(app.windows)) closeLocked(s, out, window);
    app.terminated = true;
    if (s.frontmost == pid) setFrontmostLocked(s, out, nextFrontmostLocked(s, pid));
}

ProcessId SimulatedDesktop::launchLocked(State& s, Outbox& out, SimulatedApplication application) {
    App app;
    app.pid = s.nextPid++;
    app.spec = std::move(application);
    out.workspace.push_back({WorkspaceNotificationKind::applicationLaunched, app.spec.identity});
    s.apps.push_back(std::move(app));
    return s.apps.back().pid;
}

AccessibilityElement SimulatedDesktop::windowAtLocked(State& s, Point point) const {
    for (auto id : s.stacking) {
        Node* node = s.node(id);
        App* app = node ? s.app(node->pid) : nullptr;
        if (!app || app->hidden || node->window.minimized) continue;
        if (contains(node->window.frame, point)) return nodeElement(id);
    }
    return {};
}

RunningApplication SimulatedDesktop::describeLocked(const State& s, const App& app) {
    return {app.pid, app.spec.identity, app.spec.activationPolicy, app.hidden, app.terminated, s.frontmost == app.pid};
}

// --- The story ------------------------------------------------------------------------------------------------

std::uint32_t SimulatedDesktop::addScreen(DisplayScreen screen) {
    return update([&](State& s, Outbox& out) {
        auto taken = [&](std::uint32_t n) {
            return std::any_of(s.screens.begin(), s.screens.end(),
                               [&](const auto& other) { return other.number == n; });
        };
        if (!screen.number || taken(*screen.number)) screen.number = s.nextScreenNumber;
        s.nextScreenNumber = std::max(s.nextScreenNumber, *screen.number + 1);
        out.displays.push_back({.number = screen.number, .beginning = true});
        out.displays.push_back({.number = screen.number, .added = true});
        s.screens.push_back(screen);
        return *screen.number;
    });
}

bool SimulatedDesktop::removeScreen(std::uint32_t number) {
    return update([&](State& s, Outbox& out) {
        auto gone = std::erase_if(s.screens, [&](const DisplayScreen& screen) { return screen.number == number; });
        if (gone == 0) return false;
        out.displays.push_back({.number = number, .beginning = true});
        out.displays.push_back({.number = number, .removed = true});
        return true;
    });
}

bool SimulatedDesktop::setScreenFrames(std::uint32_t number, Rect frame, Rect visibleFrame) {
    return update([&](State& s, Outbox& out) {
        for (auto& screen : s.screens) {
            if (screen.number != number) continue;
            DisplayReconfiguration change{.number = number,
                                          .moved = screen.frame.origin != frame.origin,
                                          .resized = screen.frame.size != frame.size};
            screen.frame = frame;
            screen.visibleFrame = visibleFrame;
            out.displays.push_back({.number = number, .beginning = true});
            out.displays.push_back(change);
            return true;
        }
        return false;
    });
}

void SimulatedDesktop::removeAllScreens() {
    update([&](State& s, Outbox& out) {
        for (const auto& screen : s.screens) out.displays.push_back({.number = screen.number, .beginning = true});
        for (const auto& screen : s.screens) out.displays.push_back({.number = screen.number, .removed = true});
        s.screens.clear();
    });
}

ProcessId SimulatedDesktop::launch(SimulatedApplication application) {
    return update([&](State& s, Outbox& out) { return launchLocked(s, out, std::move(application)); });
}

void SimulatedDesktop::install(InstalledApplication installed, SimulatedApplication application) {
    application.identity.bundleIdentifier = installed.bundleIdentifier;
    if (!application.identity.localizedName) application.identity.localizedName = installed.localizedName;
    state_->withLock([&](State& s) {
        std::string key = installed.bundleIdentifier;
        s.installed[key] = {std::move(installed), std::move(application)};
    });
}

bool SimulatedDesktop::bringToFront(ProcessId pid) {
    return update([&](State& s, Outbox& out) {
        if (!s.app(pid)) return false;
        activateLocked(s, out, pid, ActivationOptions::allWindows);
        return true;
    });
}

bool SimulatedDesktop::quit(ProcessId pid) {
    return update([&](State& s, Outbox& out) {
        if (!s.app(pid)) return false;
        endLocked(s, out, pid);
        return true;
    });
}

void SimulatedDesktop::setResponding(ProcessId pid, bool responding) {
    state_->withLock([&](State& s) {
        if (App* app = s.app(pid)) app->responding = responding;
    });
}

AccessibilityElement SimulatedDesktop::openWindow(ProcessId pid, SimulatedWindow window) {
    return update([&](State& s, Outbox&) -> AccessibilityElement {
        App* app = s.app(pid);
        if (!app) return {};
        Node node;
        node.kind = Node::Kind::window;
        node.pid = pid;
        node.title = window.title;
        node.window = std::move(window);
        std::uint64_t id = s.add(std::move(node));
        app->windows.insert(app->windows.begin(), id);
        // Behind the frontmost application's windows unless it is the frontmost one.
        auto at = s.stacking.begin();
        if (s.frontmost != pid)
            while (at != s.stacking.end() && s.node(*at) && s.node(*at)->pid == s.frontmost) ++at;
        s.stacking.insert(at, id);
        return nodeElement(id);
    });
}

bool SimulatedDesktop::moveWindow(const AccessibilityElement& window, Rect frame) {
    return update([&](State& s, Outbox&) {
        Target target = resolve(s, window);
        Node* node = target.ok && !target.isApplication ? s.node(target.node) : nullptr;
        if (!node || node->kind != Node::Kind::window) return false;
        node->window.frame = frame;
        return true;
    });
}

bool SimulatedDesktop::closeWindow(const AccessibilityElement& window) {
    return update([&](State& s, Outbox& out) {
        Target target = resolve(s, window);
        Node* node = target.ok && !target.isApplication ? s.node(target.node) : nullptr;
        if (!node || node->kind != Node::Kind::window) return false;
        bool hadFocus = false;
        if (App* app = s.app(node->pid))
            hadFocus = s.node(app->focused) && s.node(app->focused)->windowNode == target.node;
        closeLocked(s, out, target.node);
        if (hadFocus && s.frontmost == node->pid) out.focus.push_back(focusChangeLocked(s));
        return true;
    });
}

AccessibilityElement SimulatedDesktop::addMenuItem(ProcessId pid, const std::vector<std::string>& path, bool enabled) {
    return update([&](State& s, Outbox&) -> AccessibilityElement {
        App* app = s.app(pid);
        if (!app || path.empty()) return {};
        if (!app->menuBar) {
            Node bar;
            bar.kind = Node::Kind::menuBar;
            bar.pid = pid;
            app->menuBar = s.add(std::move(bar));
        }
        std::uint64_t container = app->menuBar;
        std::uint64_t item = 0;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (i > 0) {
                // The menu that the previous item opens.
                Node& parent = s.nodes.at(item);
                if (parent.children.empty()) {
                    Node menu;
                    menu.kind = Node::Kind::menu;
                    menu.pid = pid;
                    menu.parent = item;
                    std::uint64_t id = s.add(std::move(menu));
                    s.nodes.at(item).children.push_back(id);
                }
                container = s.nodes.at(item).children.front();
            }
            item = 0;
            for (auto child : s.nodes.at(container).children)
                if (s.nodes.at(child).title == path[i]) item = child;
            if (!item) {
                Node entry;
                entry.kind = i == 0 ? Node::Kind::menuBarItem : Node::Kind::menuItem;
                entry.pid = pid;
                entry.parent = container;
                entry.title = path[i];
                item = s.add(std::move(entry));
                s.nodes.at(container).children.push_back(item);
            }
        }
        s.nodes.at(item).enabled = enabled;
        return nodeElement(item);
    });
}

AccessibilityElement SimulatedDesktop::focus(ProcessId pid, SimulatedFocus focus) {
    return update([&](State& s, Outbox& out) -> AccessibilityElement {
        App* app = s.app(pid);
        if (!app) return {};
        Node node;
        node.kind = Node::Kind::focus;
        node.pid = pid;
        node.focus = std::move(focus);
        if (!app->windows.empty()) {
            node.windowNode = app->windows.front();
            node.parent = node.windowNode;
        }
        std::uint64_t id = s.add(std::move(node));
        if (Node* window = s.node(s.nodes.at(id).windowNode)) window->children.push_back(id);
        app->focused = id;
        if (s.frontmost == pid) out.focus.push_back(focusChangeLocked(s));
        return nodeElement(id);
    });
}

void SimulatedDesktop::overrideAttribute(const AccessibilityElement& element, std::string name,
                                         AccessibilityValue value, bool settable) {
    state_->withLock([&](State& s) {
        Target target = resolve(s, element);
        if (!target.ok || !target.exists) return;
        if (target.isApplication)
            s.app(target.pid)->extras[std::move(name)] = {std::move(value), settable};
        else if (Node* node = s.node(target.node))
            node->extras[std::move(name)] = {std::move(value), settable};
    });
}

void SimulatedDesktop::setDarkAppearance(bool dark) {
    state_->withLock([&](State& s) { s.dark = dark; });
}

std::optional<std::int64_t> SimulatedDesktop::copy(ProcessId pid, std::vector<PasteboardItem> items) {
    auto identity = state_->withLock([&](State& s) -> std::optional<ApplicationIdentity> {
        App* app = s.app(pid);
        if (!app) return std::nullopt;
        return app->spec.identity;
    });
    if (!identity) return std::nullopt;
    return pasteboard_.copy(std::move(items),
                            PasteboardOwner{.processIdentifier = pid, .application = identity, .isThisProgram = false});
}

void SimulatedDesktop::reachedSystem(const InputEvent& event) {
    if (event.type == InputEventType::leftMouseDown || event.type == InputEventType::rightMouseDown) {
        // A click brings the window under it, and its application, to the front.
        update([&](State& s, Outbox& out) {
            auto window = windowAtLocked(s, event.location);
            if (!window) return;
            std::uint64_t id = static_cast<const ElementIdentity*>(window.identity())->value;
            raiseLocked(s, id);  // the clicked window, then (already on top) its application
            activateLocked(s, out, s.node(id)->pid, ActivationOptions::frontWindowOnly);
        });
        return;
    }
    if (event.type != InputEventType::keyDown || event.text.empty()) return;
    if (event.modifiers.intersects(CVNModifierFlags::command | CVNModifierFlags::control))
        return;  // chords type nothing
    unsigned char first = static_cast<unsigned char>(event.text.front());
    if (first < 0x20 || first == 0x7f) return;
    state_->withLock([&](State& s) {
        App* front = s.frontmost ? s.app(*s.frontmost) : nullptr;
        Node* focused = front ? s.node(front->focused) : nullptr;
        // A character beyond the Basic Multilingual Plane can come as its two halves, one key each.
        std::string typed = event.text;
        auto half = unicode::loneSurrogate(typed);
        auto high = std::exchange(s.pendingHighSurrogate, std::nullopt);
        if (half && *half < 0xDC00) {
            s.pendingHighSurrogate = *half;
            return;
        }
        if (half) {
            auto whole = high ? unicode::joinedSurrogates(*high, *half) : std::nullopt;
            if (!whole) return;
            typed = *whole;
        }
        if (!focused || !isTextRole(focused->focus.role)) return;
        replaceSelection(focused->focus, typed);
    });
}

// --- Reading the model ----------------------------------------------------------------------------------------

std::optional<RunningApplication> SimulatedDesktop::application(ProcessId pid) const {
    return state_->withLock([&](State& s) -> std::optional<RunningApplication> {
        App* app = s.anyApp(pid);
        if (!app) return std::nullopt;
        return describeLocked(s, *app);
    });
}

std::optional<Rect> SimulatedDesktop::windowFrame(const AccessibilityElement& window) const {
    return state_->withLock([&](State& s) -> std::optional<Rect> {
        Target target = resolve(s, window);
        Node* node = target.ok && !target.isApplication ? s.node(target.node) : nullptr;
        if (!node || node->kind != Node::Kind::window) return std::nullopt;
        return node->window.frame;
    });
}

std::vector<AccessibilityElement> SimulatedDesktop::windows(ProcessId pid) const {
    return state_->withLock([&](State& s) {
        std::vector<AccessibilityElement> list;
        if (App* app = s.anyApp(pid))
            for (auto id : app->windows) list.push_back(nodeElement(id));
        return list;
    });
}

AccessibilityElement SimulatedDesktop::windowAt(Point point) const {
    return state_->withLock([&](State& s) { return windowAtLocked(s, point); });
}

AccessibilityElement SimulatedDesktop::windowUnderPointer() const {
    return windowAt(input_.pointer());
}

int SimulatedDesktop::pressCount(const AccessibilityElement& item) const {
    return state_->withLock([&](State& s) {
        Target target = resolve(s, item);
        Node* node = target.ok && !target.isApplication ? s.node(target.node) : nullptr;
        return node ? node->presses : 0;
    });
}

std::optional<SimulatedFocus> SimulatedDesktop::focusState(const AccessibilityElement& element) const {
    return state_->withLock([&](State& s) -> std::optional<SimulatedFocus> {
        Target target = resolve(s, element);
        Node* node = target.ok && !target.isApplication ? s.node(target.node) : nullptr;
        if (!node || node->kind != Node::Kind::focus) return std::nullopt;
        return node->focus;
    });
}

bool SimulatedDesktop::isDarkAppearance() const {
    return state_->withLock([](const State& s) { return s.dark; });
}

std::vector<std::string> SimulatedDesktop::openedURLs() const {
    return state_->withLock([](const State& s) { return s.urls; });
}

std::vector<DesktopCall> SimulatedDesktop::log() const {
    return state_->withLock([](const State& s) { return s.log; });
}

std::vector<DesktopCall> SimulatedDesktop::takeLog() {
    return state_->withLock([](State& s) { return std::exchange(s.log, {}); });
}

std::vector<DesktopCall> SimulatedDesktop::callsOn(const AccessibilityElement& element,
                                                   std::string_view operation) const {
    std::vector<DesktopCall> found;
    for (auto& call : log())
        if (call.element == element && call.operation == operation) found.push_back(std::move(call));
    return found;
}

// --- The workspace port ---------------------------------------------------------------------------------------

std::optional<RunningApplication> SimulatedDesktop::frontmostApplication() {
    return update([&](State& s, Outbox&) -> std::optional<RunningApplication> {
        App* front = s.frontmost ? s.app(*s.frontmost) : nullptr;
        record(s, {.port = "Workspace",
                   .operation = "frontmostApplication",
                   .pid = s.frontmost,
                   .succeeded = front != nullptr});
        if (!front) return std::nullopt;
        return describeLocked(s, *front);
    });
}

std::vector<RunningApplication> SimulatedDesktop::runningApplications() {
    return update([&](State& s, Outbox&) {
        record(s, {.port = "Workspace", .operation = "runningApplications", .succeeded = true});
        std::vector<RunningApplication> list;
        for (const auto& app : s.apps) list.push_back(describeLocked(s, app));
        return list;
    });
}

template <class F>
Status SimulatedDesktop::applicationRequest(std::string operation, ProcessId pid, std::string argument, F act) {
    return update([&](State& s, Outbox& out) {
        DesktopCall call{
            .port = "Workspace", .operation = std::move(operation), .pid = pid, .argument = std::move(argument)};
        if (!s.app(pid))
            return logged(s, call,
                          Status(fail(workspaceError(WorkspaceErrorCode::noSuchApplication,
                                                     "No running application has that process id."))));
        act(s, out);
        return logged(s, call, Status());
    });
}

Status SimulatedDesktop::unhide(ProcessId pid) {
    return applicationRequest("unhide", pid, "", [&](State& s, Outbox&) { s.app(pid)->hidden = false; });
}

Status SimulatedDesktop::activate(ProcessId pid, ActivationOptions options) {
    return applicationRequest("activate", pid,
                              options == ActivationOptions::allWindows ? "allWindows" : "frontWindowOnly",
                              [&](State& s, Outbox& out) { activateLocked(s, out, pid, options); });
}

Status SimulatedDesktop::hide(ProcessId pid) {
    return applicationRequest("hide", pid, "", [&](State& s, Outbox& out) { hideLocked(s, out, pid); });
}

Status SimulatedDesktop::terminate(ProcessId pid) {
    return applicationRequest("terminate", pid, "", [&](State& s, Outbox& out) {
        if (!s.app(pid)->spec.refusesToQuit) endLocked(s, out, pid);
    });
}

std::optional<InstalledApplication> SimulatedDesktop::applicationForIdentifier(std::string_view bundleIdentifier) {
    return update([&](State& s, Outbox&) -> std::optional<InstalledApplication> {
        auto it = s.installed.find(bundleIdentifier);
        record(s, {.port = "Workspace",
                   .operation = "applicationForIdentifier",
                   .name = std::string(bundleIdentifier),
                   .succeeded = it != s.installed.end()});
        if (it == s.installed.end()) return std::nullopt;
        return it->second.first;
    });
}

Status SimulatedDesktop::launchApplication(const InstalledApplication& application, LaunchOptions options) {
    return update([&](State& s, Outbox& out) {
        DesktopCall call{.port = "Workspace",
                         .operation = "launchApplication",
                         .name = application.bundleIdentifier,
                         .argument = options.activates ? "activates" : ""};
        auto it = s.installed.find(application.bundleIdentifier);
        if (it == s.installed.end() || it->second.first.location != application.location)
            return logged(
                s, call,
                Status(fail(workspaceError(WorkspaceErrorCode::notInstalled, "No application is installed there."))));
        std::optional<ProcessId> pid;
        for (const auto& app : s.apps)
            if (!app.terminated && app.spec.identity.bundleIdentifier == application.bundleIdentifier) {
                pid = app.pid;
                break;
            }
        if (!pid) pid = launchLocked(s, out, it->second.second);
        call.pid = pid;
        if (options.activates) activateLocked(s, out, *pid, ActivationOptions::allWindows);
        return logged(s, call, Status());
    });
}

Status SimulatedDesktop::openURL(std::string_view url) {
    return update([&](State& s, Outbox&) {
        DesktopCall call{.port = "Workspace", .operation = "openURL", .name = std::string(url)};
        auto colon = url.find(':');
        bool schemeOk =
            colon != std::string_view::npos && colon > 0 &&
            std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon),
                        [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                        }) &&
            std::isalpha(static_cast<unsigned char>(url.front())) &&
            url.find_first_of(" \t\r\n") == std::string_view::npos;
        if (!schemeOk)
            return logged(s, call, Status(fail(workspaceError(WorkspaceErrorCode::invalidURL, "Not a URL."))));
        s.urls.emplace_back(url);
        return logged(s, call, Status());
    });
}

std::optional<bool> SimulatedDesktop::darkAppearance() {
    return update([&](State& s, Outbox&) -> std::optional<bool> {
        record(s, {.port = "Workspace",
                   .operation = "isDarkAppearance",
                   .argument = s.dark ? "true" : "false",
                   .succeeded = true});
        return s.dark;
    });
}

Status SimulatedDesktop::toggleDarkAppearance() {
    return update([&](State& s, Outbox&) {
        s.dark = !s.dark;
        record(s, {.port = "Workspace",
                   .operation = "toggleDarkAppearance",
                   .argument = s.dark ? "true" : "false",
                   .succeeded = true});
        return Status();
    });
}

}  // namespace cvn::sim
