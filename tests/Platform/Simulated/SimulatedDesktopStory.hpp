#pragma once
// The story the simulated desktop's tests start from, and their table of cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn::test {

using sim::SimulatedDesktop;

inline bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Two applications: Notes in front with window W, Mail behind it with window M, which W partly covers.
struct Story {
    ManualExecutor executor;
    SimulatedDesktop desktop{executor};
    Accessibility& ax = desktop.accessibility();
    Workspace& workspace = desktop.workspace();
    ProcessId notes = desktop.launch({.identity = {"com.example.notes", "Notes"}});
    ProcessId mail = desktop.launch({.identity = {"com.example.mail", "Mail"}});
    AccessibilityElement mailWindow = desktop.openWindow(mail, {.title = "Inbox", .frame = {{500, 300}, {600, 400}}});
    AccessibilityElement notesWindow =
        desktop.openWindow(notes, {.title = "Groceries", .frame = {{100, 100}, {800, 600}}});
    std::vector<WorkspaceNotification> notifications;
    std::vector<FocusedElementChange> focusChanges;
    std::vector<WindowHash> destroyed;

    Story() {
        desktop.bringToFront(notes);
        for (auto kind :
             {WorkspaceNotificationKind::applicationLaunched, WorkspaceNotificationKind::applicationActivated})
            (void)workspace.addNotificationObserver(kind, [this](const auto& n) { notifications.push_back(n); });
        (void)ax.addFocusedElementObserver([this](const auto& change) { focusChanges.push_back(change); });
        (void)ax.addWindowDestroyedObserver([this](WindowHash hash) { destroyed.push_back(hash); });
        executor.runUntilIdle();
        notifications.clear();
        focusChanges.clear();
        desktop.takeLog();
    }

    std::optional<Rect> axFrame(const AccessibilityElement& window) {
        auto position = ax.attribute(window, AXNames::position);
        auto size = ax.attribute(window, AXNames::size);
        if (!position || !size || !position->point() || !size->size()) return std::nullopt;
        return Rect{*position->point(), *size->size()};
    }

    // The menu walk: each title matched ignoring case, the item's first child is the menu it opens.
    Status pressMenuPath(const std::vector<std::string>& path) {
        auto front = workspace.frontmostApplication();
        if (!front) return fail("test", 1, "nothing in front");
        auto bar = ax.attribute(ax.applicationElement(front->processIdentifier), AXNames::menuBar);
        if (!bar || !bar->element()) return fail("test", 2, "no menu bar");
        AccessibilityElement current = *bar->element();
        for (std::size_t i = 0; i < path.size(); ++i) {
            auto children = ax.attribute(current, AXNames::children);
            auto list = children ? children->elements() : std::nullopt;
            if (!list) return fail("test", 3, "no children");
            AccessibilityElement match;
            for (const auto& child : *list) {
                auto title = ax.attribute(child, AXNames::title);
                if (equalsIgnoringCase(title ? title->string().value_or("") : "", path[i])) {
                    match = child;
                    break;
                }
            }
            if (!match) return fail("test", 4, "no item " + path[i]);
            if (i + 1 == path.size()) return ax.performAction(match, AXNames::press);
            auto menus = ax.attribute(match, AXNames::children);
            if (!menus || !menus->elements() || menus->elements()->empty()) return fail("test", 5, "no menu");
            current = menus->elements()->front();
        }
        return fail("test", 6, "empty path");
    }
};

inline std::vector<std::string> writtenNames(const std::vector<sim::DesktopCall>& calls) {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.name + " " + call.argument);
    return names;
}

struct Case {
    const char* name;
    std::function<void(Story&)> run;
};

inline void runTable(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Story story;
        c.run(story);
    }
}

}  // namespace cvn::test
