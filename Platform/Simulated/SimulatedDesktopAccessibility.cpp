#include <algorithm>
#include <utility>

#include "Platform/Simulated/SimulatedDesktopImpl.hpp"

namespace cvn::sim {

using desktop_detail::axError;
using desktop_detail::describe;
using desktop_detail::kSystemWideNode;

// --- The port -------------------------------------------------------------------------------------------------

Result<AccessibilityElement> SimulatedDesktop::AccessibilityPort::elementAtPosition(Point point) {
    bool trusted = d_.accessibilityTrusted();
    return d_.update([&](State& s, Outbox&) -> Result<AccessibilityElement> {
        DesktopCall call{.operation = "elementAtPosition", .argument = describe(AccessibilityValue::ofPoint(point))};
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

Result<ProcessId> SimulatedDesktop::AccessibilityPort::processIdentifier(const AccessibilityElement& element) {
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

Result<AccessibilityValue> SimulatedDesktop::AccessibilityPort::attribute(const AccessibilityElement& element,
                                                                          std::string_view name) {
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

Status SimulatedDesktop::AccessibilityPort::setAttribute(const AccessibilityElement& element, std::string_view name,
                                                         const AccessibilityValue& value) {
    bool trusted = d_.accessibilityTrusted();
    return d_.update([&](State& s, Outbox& out) -> Status {
        DesktopCall call{
            .operation = "setAttribute", .element = element, .name = std::string(name), .argument = describe(value)};
        auto checked = d_.check(s, element, trusted);
        if (!checked) return d_.logged(s, call, Status(fail(checked.error())));
        return d_.logged(s, call, d_.write(s, out, *checked, name, value));
    });
}

Result<bool> SimulatedDesktop::AccessibilityPort::isAttributeSettable(const AccessibilityElement& element,
                                                                      std::string_view name) {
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

Status SimulatedDesktop::AccessibilityPort::performAction(const AccessibilityElement& element,
                                                          std::string_view action) {
    bool trusted = d_.accessibilityTrusted();
    return d_.update([&](State& s, Outbox& out) -> Status {
        DesktopCall call{.operation = "performAction", .element = element, .name = std::string(action)};
        auto checked = d_.check(s, element, trusted);
        if (!checked) return d_.logged(s, call, Status(fail(checked.error())));
        return d_.logged(s, call, d_.perform(s, out, *checked, action));
    });
}

Status SimulatedDesktop::AccessibilityPort::setFrame(const AccessibilityElement& element, const Rect& frame) {
    bool trusted = d_.accessibilityTrusted();
    bool whole = wholeFrames.load();
    return d_.update([&](State& s, Outbox& out) -> Status {
        DesktopCall call{.operation = "setFrame",
                         .element = element,
                         .argument = describe(AccessibilityValue::ofPoint(frame.origin)) + " " +
                                     describe(AccessibilityValue::ofSize(frame.size))};
        if (!whole)
            return d_.logged(s, call,
                             Status(fail(axError(AccessibilityErrorCode::actionUnsupported,
                                                 "This desktop writes a window's size and position apart."))));
        auto checked = d_.check(s, element, trusted);
        if (!checked) return d_.logged(s, call, Status(fail(checked.error())));
        if (checked->isApplication)
            return d_.logged(s, call, Status(fail(axError(AccessibilityErrorCode::illegalArgument, "Not a window."))));
        // Where it can be placed and where it can be sized, at once; the size keeps the window's minimum.
        Status placed = d_.write(s, out, *checked, AXNames::position, AccessibilityValue::ofPoint(frame.origin));
        Status sized = d_.write(s, out, *checked, AXNames::size, AccessibilityValue::ofSize(frame.size));
        return d_.logged(s, call, placed.ok() || sized.ok() ? Status{} : placed);
    });
}

void SimulatedDesktop::AccessibilityPort::readFocusedWindowFrame(Executor& mainExecutor,
                                                                 FocusedWindowFrameHandler handler) {
    if (!handler) return;
    bool trusted = d_.accessibilityTrusted();
    Result<FocusedWindowFrame> reading = d_.update([&](State& s, Outbox&) -> Result<FocusedWindowFrame> {
        DesktopCall call{.operation = "readFocusedWindowFrame"};
        using R = Result<FocusedWindowFrame>;
        if (!trusted) return d_.logged(s, call, R(fail(axError(AccessibilityErrorCode::notPermitted, "Not trusted."))));
        App* front = s.frontmost ? s.app(*s.frontmost) : nullptr;
        if (!front) return d_.logged(s, call, R(FocusedWindowFrame{}));
        call.pid = front->pid;
        if (!front->responding)
            return d_.logged(
                s, call, R(fail(axError(AccessibilityErrorCode::cannotComplete, "The application did not answer."))));
        Node* window = front->windows.empty() ? nullptr : s.node(front->windows.front());
        if (!window) return d_.logged(s, call, R(FocusedWindowFrame{}));
        call.element = d_.nodeElement(front->windows.front());
        call.argument = describe(AccessibilityValue::ofPoint(window->window.frame.origin)) + " " +
                        describe(AccessibilityValue::ofSize(window->window.frame.size));
        return d_.logged(s, call, R(FocusedWindowFrame{call.element, window->window.frame}));
    });
    const Duration delay{focusedWindowReadDelay.load()};
    Job answer = [handler = std::move(handler), reading = std::move(reading)]() mutable {
        handler(std::move(reading));
    };
    if (delay <= Duration::zero())
        mainExecutor.post(std::move(answer));
    else
        static_cast<void>(mainExecutor.postAfter(delay, ClockKind::continuous, std::move(answer)));
}

ObserverToken SimulatedDesktop::AccessibilityPort::addFocusedElementObserver(FocusHandler handler) {
    if (!handler) return {};
    return focusObservers->add(std::move(handler));
}

ObserverToken SimulatedDesktop::AccessibilityPort::addWindowDestroyedObserver(WindowDestroyedHandler handler) {
    if (!handler) return {};
    return destroyedObservers->add(std::move(handler));
}

// --- Reading and writing the model's elements (under the lock) ------------------------------------------------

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

}  // namespace cvn::sim
