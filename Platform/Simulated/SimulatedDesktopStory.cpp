#include <algorithm>
#include <utility>

#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "Platform/Simulated/SimulatedDesktopImpl.hpp"

namespace cvn::sim {

using desktop_detail::ElementIdentity;
using desktop_detail::isTextRole;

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

void SimulatedDesktop::setWritesWholeFrames(bool wholeFrames) {
    accessibility_->wholeFrames = wholeFrames;
}

void SimulatedDesktop::setFocusedWindowReadDelay(Duration delay) {
    accessibility_->focusedWindowReadDelay = delay.count();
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

}  // namespace cvn::sim
