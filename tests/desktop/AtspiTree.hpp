#pragma once
// Another process's widgets as a screen reader sees them, through AT-SPI (libatspi): its accessible tree read
// afresh each time (no cache), controls found by role and name, and clicked where AT-SPI says they are on the
// screen. Meant to run inside tests/desktop/a11y-session, whose accessibility bus is up before the program starts.
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

// One element of the tree, copied out: what it is, where it is and the way down to it from the application.
struct AtspiNode {
    std::string role;  // AT-SPI's role name: "push button", "check box", "list item" …
    std::string name;
    std::string description;
    std::string path;  // "frame 'Corvane' / panel '' / push button 'Check Again'"
    int x = 0, y = 0, width = 0, height = 0;
    bool showing = false;
    bool focused = false;
    bool checked = false;
    bool enabled = false;
    bool selected = false;
    std::string text;  // a text field's content
};

class AtspiTree {
public:
    AtspiTree() { atspi_init(); }

    // The application of the process, once it has registered; null otherwise. The caller unrefs it.
    static AtspiAccessible* application(pid_t pid) {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        AtspiAccessible* found = nullptr;
        const int count = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < count && !found; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app) continue;
            GError* error = nullptr;
            if (static_cast<pid_t>(atspi_accessible_get_process_id(app, &error)) == pid && !error) {
                atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
                found = app;
            } else {
                g_object_unref(app);
            }
            if (error) g_error_free(error);
        }
        g_object_unref(desktop);
        return found;
    }

    // Every element of the process's tree that is shown (hidden subtrees are left out), in tree order. A list's
    // rows past the first `rowLimit` are left out too: long histories make the walk slow and add nothing.
    static std::vector<AtspiNode> shown(pid_t pid, int rowLimit = 40) {
        std::vector<AtspiNode> out;
        AtspiAccessible* app = application(pid);
        if (!app) return out;
        const int count = atspi_accessible_get_child_count(app, nullptr);
        for (int i = 0; i < count; ++i)
            if (AtspiAccessible* child = atspi_accessible_get_child_at_index(app, i, nullptr)) {
                walk(child, "", rowLimit, out);
                g_object_unref(child);
            }
        g_object_unref(app);
        return out;
    }

    static std::optional<AtspiNode> find(pid_t pid, const std::string& role, const std::string& name) {
        for (AtspiNode& node : shown(pid))
            if (node.role == role && node.name == name) return node;
        return std::nullopt;
    }
    // Waits for a shown element of that role and name.
    static std::optional<AtspiNode> await(pid_t pid, const std::string& role, const std::string& name,
                                          std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
        std::optional<AtspiNode> node;
        test::eventually(
            [&] {
                node = find(pid, role, name);
                if (!node) std::this_thread::sleep_for(std::chrono::milliseconds(150));
                return node.has_value();
            },
            deadline);
        return node;
    }

    // A click in the middle of the element, as the user clicks it (xdotool, through XTest).
    static bool click(const AtspiNode& node) {
        if (node.width <= 0 || node.height <= 0) return false;
        return test::runProgram({"xdotool", "mousemove", std::to_string(node.x + node.width / 2),
                                 std::to_string(node.y + node.height / 2), "click", "1"}) == 0;
    }
    // Finds the element (waiting for it) and clicks it; false when it never showed.
    static bool clickNamed(pid_t pid, const std::string& role, const std::string& name,
                           std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
        auto node = await(pid, role, name, deadline);
        return node && click(*node);
    }

    // A popup menu's item (a tray menu's, say): popups are no children of their application in the tree, so the
    // menu is found through the first item the toolkit reports focused once `open` has opened it and Down is
    // pressed; its items are then read like any others.
    static std::optional<AtspiNode> popupItem(pid_t pid, const std::string& name, const std::function<void()>& open,
                                              std::chrono::milliseconds deadline = std::chrono::seconds(20));

    // Elements of the process that took the focus while `act` ran (and a moment after), in order.
    class FocusEvents {
    public:
        explicit FocusEvents(pid_t pid) : pid_(pid) {
            listener_ = atspi_event_listener_new(&FocusEvents::received, this, nullptr);
            atspi_event_listener_register(listener_, "object:state-changed:focused", nullptr);
        }
        ~FocusEvents() {
            atspi_event_listener_deregister(listener_, "object:state-changed:focused", nullptr);
            g_object_unref(listener_);
            for (AtspiAccessible* e : gained_) g_object_unref(e);
        }
        FocusEvents(const FocusEvents&) = delete;
        FocusEvents& operator=(const FocusEvents&) = delete;
        // Hands over what arrived.
        void pump() {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
        }
        const std::vector<AtspiAccessible*>& gained() const { return gained_; }

    private:
        static void received(AtspiEvent* event, void* data) {
            auto* self = static_cast<FocusEvents*>(data);
            if (event->detail1 == 1 && event->source &&
                static_cast<pid_t>(atspi_accessible_get_process_id(event->source, nullptr)) == self->pid_)
                self->gained_.push_back(static_cast<AtspiAccessible*>(g_object_ref(event->source)));
            g_boxed_free(ATSPI_TYPE_EVENT, event);
        }
        pid_t pid_;
        AtspiEventListener* listener_ = nullptr;
        std::vector<AtspiAccessible*> gained_;
    };
    // The element, copied out as the tree walk copies it (no children).
    static AtspiNode describe(AtspiAccessible* element) {
        std::vector<AtspiNode> one;
        walk(element, "", 0, one, false);
        return one.empty() ? AtspiNode{} : one.front();
    }

    // Controls a user works (buttons, switches, check boxes, pickers, sliders, fields) without a name, each as its
    // path in the tree.
    static std::vector<std::string> unnamedControls(const std::vector<AtspiNode>& nodes) {
        static const std::vector<std::string> controls{"push button", "toggle button", "check box", "combo box",
                                                       "slider", "text", "entry", "password text", "spin button",
                                                       "radio button"};
        std::vector<std::string> out;
        for (const AtspiNode& node : nodes)
            if (node.name.empty() && std::find(controls.begin(), controls.end(), node.role) != controls.end())
                out.push_back(node.path + " at " + std::to_string(node.x) + "," + std::to_string(node.y));
        return out;
    }

private:
    static std::string text(gchar* value) {
        std::string out = value ? value : "";
        g_free(value);
        return out;
    }

    static void walk(AtspiAccessible* element, const std::string& above, int rowLimit, std::vector<AtspiNode>& out,
                     bool down = true) {
        AtspiNode node;
        node.role = text(atspi_accessible_get_role_name(element, nullptr));
        node.name = text(atspi_accessible_get_name(element, nullptr));
        node.description = text(atspi_accessible_get_description(element, nullptr));
        node.path = (above.empty() ? "" : above + " / ") + node.role + " '" + node.name + "'";
        if (AtspiStateSet* states = atspi_accessible_get_state_set(element)) {
            node.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
            node.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
            node.checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED) ||
                           atspi_state_set_contains(states, ATSPI_STATE_PRESSED);
            node.enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
            node.selected = atspi_state_set_contains(states, ATSPI_STATE_SELECTED);
            g_object_unref(states);
        }
        if (!node.showing && down) return;
        if (node.role == "text" || node.role == "entry")
            if (AtspiText* content = atspi_accessible_get_text_iface(element)) {
                node.text = text(atspi_text_get_text(content, 0, -1, nullptr));
                g_object_unref(content);
            }
        if (AtspiComponent* component = atspi_accessible_get_component_iface(element)) {
            if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                node.x = r->x, node.y = r->y, node.width = r->width, node.height = r->height;
                g_free(r);
            }
            g_object_unref(component);
        }
        out.push_back(node);
        if (!down) return;
        const bool list = node.role == "list" || node.role == "table" || node.role == "tree table";
        int count = atspi_accessible_get_child_count(element, nullptr);
        if (list) count = std::min(count, rowLimit);
        for (int i = 0; i < count; ++i)
            if (AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr)) {
                walk(child, node.path, rowLimit, out);
                g_object_unref(child);
            }
    }
};

inline std::optional<AtspiNode> AtspiTree::popupItem(pid_t pid, const std::string& name,
                                                     const std::function<void()>& open,
                                                     std::chrono::milliseconds deadline) {
    FocusEvents focus(pid);
    open();
    // The named item, shown, of the menu of an item that took the focus. Focus that lands elsewhere meanwhile (the
    // window a closed sheet gives it back to, a menu closed before) is passed over.
    std::string seen;
    auto named = [&]() -> std::optional<AtspiNode> {
        seen.clear();
        for (auto it = focus.gained().rbegin(); it != focus.gained().rend(); ++it) {
            seen += describe(*it).path + "; ";
            if (atspi_accessible_get_role(*it, nullptr) != ATSPI_ROLE_MENU_ITEM) continue;
            AtspiAccessible* menu = atspi_accessible_get_parent(*it, nullptr);
            if (!menu) continue;
            std::vector<AtspiNode> items;
            walk(menu, "", 200, items);
            g_object_unref(menu);
            for (const AtspiNode& node : items)
                if (node.name == name && node.role == "menu item" && node.width > 0) return node;
        }
        return std::nullopt;
    };
    const auto end = std::chrono::steady_clock::now() + deadline;
    auto nextKey = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    std::optional<AtspiNode> found;
    while (!(found = named()) && std::chrono::steady_clock::now() < end) {
        focus.pump();
        if (std::chrono::steady_clock::now() > nextKey) {
            test::runProgram({"xdotool", "key", "Down"});
            nextKey = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!found) ADD_FAILURE() << "no shown menu item '" << name << "'; the focus went to: " << seen;
    return found;
}

}  // namespace cvn::test
