#include "Platform/Simulated/SimulatedDesktop.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Platform/Simulated/SimulatedDesktopImpl.hpp"

namespace cvn::sim {

namespace desktop_detail {

bool ElementIdentity::equals(const Identity& other) const {
    auto* o = dynamic_cast<const ElementIdentity*>(&other);
    return o && o->desktop == desktop && o->isApplication == isApplication && o->value == value;
}

std::int64_t ElementIdentity::hash() const {
    // splitmix64: well spread, and the same for every reference to one object.
    std::uint64_t z = value + (isApplication ? 0x5bd1e995ull << 32 : 0) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<std::int64_t>(z ^ (z >> 31));
}

Error axError(AccessibilityErrorCode code, std::string description) {
    return Error{kAccessibilityErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

Error workspaceError(WorkspaceErrorCode code, std::string description) {
    return Error{kWorkspaceErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

namespace {

std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

}  // namespace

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

}  // namespace desktop_detail

using desktop_detail::axError;
using desktop_detail::contains;
using desktop_detail::ElementIdentity;
using desktop_detail::kSystemWideNode;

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
    return {app.pid,          app.spec.identity,       app.spec.activationPolicy, app.hidden,
            app.terminated,   s.frontmost == app.pid, app.spec.categories};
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

}  // namespace cvn::sim
