#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

using sim::SimulatedDesktop;
using V = AccessibilityValue;

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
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

std::vector<std::string> writtenNames(const std::vector<sim::DesktopCall>& calls) {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.name + " " + call.argument);
    return names;
}

struct Case {
    const char* name;
    std::function<void(Story&)> run;
};

void runTable(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Story story;
        c.run(story);
    }
}

TEST(SimulatedDesktopAccessibility, Stories) {
    runTable({
        {"a window moved in the framework's order of writes reads back where it went",
         [](Story& s) {
             Rect target{{0, 25}, {720, 437.5}};
             ASSERT_TRUE(s.ax.setAttribute(s.notesWindow, AXNames::size, V::ofSize(target.size)));
             ASSERT_TRUE(s.ax.setAttribute(s.notesWindow, AXNames::position, V::ofPoint(target.origin)));
             ASSERT_TRUE(s.ax.setAttribute(s.notesWindow, AXNames::size, V::ofSize(target.size)));
             EXPECT_EQ(s.axFrame(s.notesWindow), target);
             EXPECT_EQ(s.desktop.windowFrame(s.notesWindow), target);
             EXPECT_EQ(writtenNames(s.desktop.callsOn(s.notesWindow, "setAttribute")),
                       (std::vector<std::string>{"AXSize {720, 437.5}", "AXPosition {0, 25}", "AXSize {720, 437.5}"}));
             EXPECT_EQ(s.desktop.windowFrame(s.mailWindow), (Rect{{500, 300}, {600, 400}}));
         }},
        {"the window under a point follows the windows as they move",
         [](Story& s) {
             Point overlap{600, 400};
             EXPECT_EQ(*s.ax.elementAtPosition(overlap), s.notesWindow);  // Notes is in front
             ASSERT_TRUE(s.ax.setAttribute(s.notesWindow, AXNames::position, V::ofPoint({1000, 800})));
             EXPECT_EQ(*s.ax.elementAtPosition(overlap), s.mailWindow);
             EXPECT_EQ(*s.ax.elementAtPosition({150, 150}), AccessibilityElement());  // the bare desktop
             s.desktop.moveWindow(s.mailWindow, {{0, 0}, {300, 300}});                // the user drags it away
             EXPECT_EQ(*s.ax.elementAtPosition(overlap), AccessibilityElement());
             s.desktop.input().moveMouse({1100, 900});
             EXPECT_EQ(s.desktop.windowUnderPointer(), s.notesWindow);
         }},
        {"a menu item is pressed through its path, titles in any case, the first of two alike",
         [](Story& s) {
             auto bold = s.desktop.addMenuItem(s.notes, {"Format", "Font", "Bold"});
             auto twin = s.desktop.addMenuItem(s.notes, {"Format", "Font", "Italic"});
             auto file = s.desktop.addMenuItem(s.notes, {"File", "Save"});
             EXPECT_TRUE(s.pressMenuPath({"format", "FONT", "bold"}));
             EXPECT_EQ(s.desktop.pressCount(bold), 1);
             EXPECT_EQ(s.desktop.pressCount(twin), 0);
             EXPECT_EQ(s.desktop.pressCount(file), 0);
             EXPECT_FALSE(s.pressMenuPath({"Format", "Colour"}));
             auto disabled = s.desktop.addMenuItem(s.notes, {"File", "Print"}, false);
             EXPECT_FALSE(s.pressMenuPath({"File", "Print"}));
             EXPECT_EQ(s.desktop.pressCount(disabled), 0);
             // The menu bar is the frontmost application's: Mail has none.
             s.desktop.bringToFront(s.mail);
             EXPECT_FALSE(s.pressMenuPath({"Format", "Font", "Bold"}));
         }},
        {"without the permission reads give nothing and writes fail",
         [](Story& s) {
             auto permissions = s.desktop.permissions().state();
             permissions.accessibilityTrusted = false;
             s.desktop.permissions().set(permissions);
             auto read = s.ax.attribute(s.notesWindow, AXNames::position);
             ASSERT_FALSE(read);
             EXPECT_EQ(read.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::notPermitted));
             EXPECT_FALSE(s.ax.setAttribute(s.notesWindow, AXNames::position, V::ofPoint({0, 0})));
             EXPECT_FALSE(s.ax.isAttributeSettable(s.notesWindow, AXNames::position));
             EXPECT_FALSE(s.ax.elementAtPosition({200, 200}));
             EXPECT_EQ(s.ax.focusedElementRole(), std::nullopt);
             EXPECT_EQ(s.desktop.windowFrame(s.notesWindow), (Rect{{100, 100}, {800, 600}}));
             EXPECT_TRUE(s.ax.applicationElement(s.notes));  // elements can still be made
         }},
        {"each kind of value is told apart",
         [](Story& s) {
             auto app = s.ax.applicationElement(s.notes);
             auto windows = s.ax.attribute(app, AXNames::windows);
             ASSERT_TRUE(windows);
             EXPECT_EQ(windows->kind(), V::Kind::elementList);
             EXPECT_EQ(windows->elements(), (std::vector<AccessibilityElement>{s.notesWindow}));
             EXPECT_EQ(s.ax.attribute(app, AXNames::focusedWindow)->element(), s.notesWindow);
             EXPECT_EQ(s.ax.attribute(s.notesWindow, AXNames::title)->string(), "Groceries");
             EXPECT_EQ(s.ax.attribute(s.notesWindow, AXNames::minimized)->boolean(), false);
             EXPECT_EQ(s.ax.attribute(s.notesWindow, AXNames::subrole)->string(), "AXStandardWindow");
             EXPECT_EQ(s.ax.attribute(s.notesWindow, AXNames::position)->kind(), V::Kind::point);
             EXPECT_EQ(s.ax.attribute(s.notesWindow, AXNames::size)->kind(), V::Kind::size);
             auto bare = s.desktop.openWindow(
                 s.notes, {.title = "Palette", .frame = {{0, 0}, {199, 300}}, .subrole = std::nullopt});
             EXPECT_EQ(s.ax.attribute(bare, AXNames::subrole)->kind(), V::Kind::noValue);
             s.desktop.overrideAttribute(bare, std::string(AXNames::title), V::ofOther("42"));
             auto odd = s.ax.attribute(bare, AXNames::title);
             EXPECT_EQ(odd->kind(), V::Kind::other);
             EXPECT_EQ(odd->string(), std::nullopt);
             auto missing = s.ax.attribute(s.notesWindow, AXNames::selectedText);
             ASSERT_FALSE(missing);
             EXPECT_EQ(missing.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::attributeUnsupported));
         }},
        {"a window that cannot be resized or has a minimum keeps what its application allows",
         [](Story& s) {
             auto fixed =
                 s.desktop.openWindow(s.notes, {.title = "Fixed", .frame = {{10, 10}, {400, 300}}, .resizable = false});
             EXPECT_EQ(s.ax.isAttributeSettable(fixed, AXNames::size).valueOr(true), false);
             EXPECT_EQ(s.ax.isAttributeSettable(fixed, AXNames::position).valueOr(false), true);
             auto refused = s.ax.setAttribute(fixed, AXNames::size, V::ofSize({800, 800}));
             ASSERT_FALSE(refused);
             EXPECT_EQ(refused.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::notSettable));
             auto minimal = s.desktop.openWindow(
                 s.notes, {.title = "Min", .frame = {{10, 10}, {400, 300}}, .minimumSize = {300, 200}});
             EXPECT_TRUE(s.ax.setAttribute(minimal, AXNames::size, V::ofSize({100, 500})));
             EXPECT_EQ(s.desktop.windowFrame(minimal)->size, (Size{300, 500}));
             EXPECT_FALSE(s.ax.setAttribute(minimal, AXNames::position, V::ofString("left")));
         }},
        {"the focused element's role and selection, and a notice when the focus moves",
         [](Story& s) {
             auto field = s.desktop.focus(s.notes, {.value = "buy milk and eggs", .selectedText = "milk"});
             auto password = s.desktop.focus(s.mail, {.role = std::string(AXNames::secureTextFieldRole)});
             s.executor.runUntilIdle();
             ASSERT_EQ(s.focusChanges.size(), 1u);  // Mail's focus changed behind the front
             EXPECT_EQ(s.focusChanges[0].element, field);
             auto focused = s.ax.attribute(s.ax.systemWideElement(), AXNames::focusedUIElement);
             ASSERT_TRUE(focused && focused->element());
             EXPECT_EQ(s.ax.attribute(*focused->element(), AXNames::selectedText)->string(), "milk");
             EXPECT_EQ(s.ax.attribute(*focused->element(), AXNames::window)->element(), s.notesWindow);

             s.desktop.bringToFront(s.mail);
             s.executor.runUntilIdle();
             ASSERT_EQ(s.focusChanges.size(), 2u);
             EXPECT_EQ(s.focusChanges[1],
                       (FocusedElementChange{password, std::string(AXNames::secureTextFieldRole), s.mail}));
             EXPECT_EQ(s.ax.focusedElementRole(), "AXSecureTextField");
         }},
        {"a closed window is announced by its hash, the same however the window was reached",
         [](Story& s) {
             auto listed = s.ax.attribute(s.ax.applicationElement(s.notes), AXNames::windows)->elements()->front();
             EXPECT_EQ(listed, s.notesWindow);
             EXPECT_EQ(listed.hash(), s.notesWindow.hash());
             EXPECT_NE(s.notesWindow.hash(), s.mailWindow.hash());
             EXPECT_TRUE(s.desktop.closeWindow(s.notesWindow));
             EXPECT_TRUE(s.destroyed.empty());  // on the main executor
             s.executor.runUntilIdle();
             EXPECT_EQ(s.destroyed, (std::vector<WindowHash>{s.notesWindow.hash()}));
             auto gone = s.ax.attribute(s.notesWindow, AXNames::position);
             ASSERT_FALSE(gone);
             EXPECT_EQ(gone.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::invalidElement));
             EXPECT_TRUE(s.ax.attribute(s.ax.applicationElement(s.notes), AXNames::windows)->elements()->empty());
         }},
        {"an application's enhanced interface switch exists only where the application has one",
         [](Story& s) {
             ProcessId browser =
                 s.desktop.launch({.identity = {"org.example.Browser", "Browser"}, .enhancedUserInterface = true});
             auto app = s.ax.applicationElement(browser);
             EXPECT_EQ(s.ax.attribute(app, AXNames::enhancedUserInterface)->boolean(), true);
             EXPECT_EQ(s.ax.isAttributeSettable(app, AXNames::enhancedUserInterface).valueOr(false), true);
             ASSERT_TRUE(s.ax.setAttribute(app, AXNames::enhancedUserInterface, V::ofBool(false)));
             EXPECT_EQ(s.ax.attribute(app, AXNames::enhancedUserInterface)->boolean(), false);
             EXPECT_FALSE(s.ax.attribute(s.ax.applicationElement(s.notes), AXNames::enhancedUserInterface));
             EXPECT_EQ(*s.ax.processIdentifier(s.mailWindow), s.mail);
             EXPECT_FALSE(s.ax.attribute(s.ax.applicationElement(4242), AXNames::windows));  // no such process
         }},
        {"an application that does not answer fails every call on its elements",
         [](Story& s) {
             s.desktop.setResponding(s.mail, false);
             auto read = s.ax.attribute(s.mailWindow, AXNames::title);
             ASSERT_FALSE(read);
             EXPECT_EQ(read.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::cannotComplete));
             EXPECT_TRUE(s.ax.attribute(s.notesWindow, AXNames::title));
         }},
    });
}

TEST(SimulatedDesktopWorkspace, Stories) {
    runTable({
        {"hiding the frontmost application hides it and brings the next one forward",
         [](Story& s) {
             ASSERT_TRUE(s.workspace.hide(s.notes));
             auto hidden = s.desktop.application(s.notes);
             EXPECT_TRUE(hidden->isHidden);
             EXPECT_FALSE(hidden->isActive);
             EXPECT_EQ(s.workspace.frontmostApplication()->processIdentifier, s.mail);
             EXPECT_EQ(*s.ax.elementAtPosition({600, 400}), s.mailWindow);  // hidden windows are not hit
             s.executor.runUntilIdle();
             EXPECT_EQ(s.notifications,
                       (std::vector<WorkspaceNotification>{{WorkspaceNotificationKind::applicationActivated,
                                                            ApplicationIdentity{"com.example.mail", "Mail"}}}));
             ASSERT_TRUE(s.workspace.unhide(s.notes));
             EXPECT_FALSE(s.desktop.application(s.notes)->isHidden);
             EXPECT_EQ(s.workspace.frontmostApplication()->processIdentifier, s.mail);  // unhiding is not activating
         }},
        {"activating an application with all its windows makes it frontmost and announces it",
         [](Story& s) {
             ASSERT_TRUE(s.workspace.activate(s.mail, ActivationOptions::allWindows));
             EXPECT_EQ(s.workspace.frontmostApplication()->identity.bundleIdentifier, "com.example.mail");
             EXPECT_EQ(*s.ax.elementAtPosition({600, 400}), s.mailWindow);
             ASSERT_TRUE(s.workspace.activate(s.mail, ActivationOptions::allWindows));  // already in front
             s.executor.runUntilIdle();
             ASSERT_EQ(s.notifications.size(), 1u);
             EXPECT_EQ(s.notifications[0].kind, WorkspaceNotificationKind::applicationActivated);
             auto running = s.workspace.runningApplications();
             ASSERT_EQ(running.size(), 2u);  // launch order, whatever is in front
             EXPECT_EQ(running[0].processIdentifier, s.notes);
             EXPECT_FALSE(running[0].isActive);
             EXPECT_TRUE(running[1].isActive);
         }},
        {"quitting closes the windows; an application may refuse",
         [](Story& s) {
             ProcessId stubborn =
                 s.desktop.launch({.identity = {"com.example.editor", "Editor"}, .refusesToQuit = true});
             ASSERT_TRUE(s.workspace.terminate(stubborn));
             EXPECT_FALSE(s.desktop.application(stubborn)->isTerminated);
             ASSERT_TRUE(s.workspace.terminate(s.notes));
             EXPECT_TRUE(s.desktop.application(s.notes)->isTerminated);
             EXPECT_EQ(s.workspace.frontmostApplication()->processIdentifier, s.mail);
             s.executor.runUntilIdle();
             EXPECT_EQ(s.destroyed, (std::vector<WindowHash>{s.notesWindow.hash()}));
             auto again = s.workspace.terminate(s.notes);
             ASSERT_FALSE(again);
             EXPECT_EQ(again.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::noSuchApplication));
         }},
        {"an installed application is found by its identifier and launched in front",
         [](Story& s) {
             s.desktop.install({"org.example.Terminal", "Terminal", "/usr/share/applications/terminal.desktop"});
             EXPECT_EQ(s.workspace.applicationForIdentifier("org.example.Missing"), std::nullopt);
             auto installed = s.workspace.applicationForIdentifier("org.example.Terminal");
             ASSERT_TRUE(installed);
             ASSERT_TRUE(s.workspace.launchApplication(*installed, {}));
             auto launched = s.workspace.runningApplicationsWithIdentifier("org.example.Terminal");
             ASSERT_EQ(launched.size(), 1u);
             EXPECT_TRUE(launched[0].isActive);
             ASSERT_TRUE(s.workspace.launchApplication(*installed, {}));  // running: brought forward, not doubled
             EXPECT_EQ(s.workspace.runningApplicationsWithIdentifier("org.example.Terminal").size(), 1u);
             s.executor.runUntilIdle();
             ASSERT_EQ(s.notifications.size(), 2u);
             EXPECT_EQ(s.notifications[0].kind, WorkspaceNotificationKind::applicationLaunched);
             EXPECT_EQ(s.notifications[1].kind, WorkspaceNotificationKind::applicationActivated);
             auto missing = s.workspace.launchApplication({"org.example.Missing", std::nullopt, "/nowhere"}, {});
             ASSERT_FALSE(missing);
             EXPECT_EQ(missing.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::notInstalled));
         }},
        {"URLs open and the appearance toggles",
         [](Story& s) {
             EXPECT_TRUE(s.workspace.openURL("https://example.org/search?q=a%20b"));
             EXPECT_TRUE(s.workspace.openURL("corvane://snap/leftHalf"));
             for (const char* bad : {"", "no scheme here", "://x", "1http://x", "https://a b"}) {
                 auto opened = s.workspace.openURL(bad);
                 ASSERT_FALSE(opened) << bad;
                 EXPECT_EQ(opened.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::invalidURL));
             }
             EXPECT_EQ(s.desktop.openedURLs(),
                       (std::vector<std::string>{"https://example.org/search?q=a%20b", "corvane://snap/leftHalf"}));
             EXPECT_EQ(s.workspace.isDarkAppearance(), false);
             ASSERT_TRUE(s.workspace.toggleDarkAppearance());
             EXPECT_EQ(s.workspace.isDarkAppearance(), true);
             EXPECT_TRUE(s.desktop.isDarkAppearance());
             EXPECT_EQ(s.workspace.ownIdentity().bundleIdentifier, "com.corvane.app");
         }},
        {"every call is logged with its time on the clock",
         [](Story& s) {
             s.executor.advance(std::chrono::seconds(3));
             (void)s.workspace.frontmostApplication();
             ASSERT_TRUE(s.workspace.hide(s.mail));
             auto log = s.desktop.takeLog();
             ASSERT_EQ(log.size(), 2u);
             EXPECT_EQ(log[0].operation, "frontmostApplication");
             EXPECT_EQ(log[1].operation, "hide");
             EXPECT_EQ(log[1].pid, s.mail);
             EXPECT_TRUE(log[1].succeeded);
             EXPECT_EQ(log[1].at, s.desktop.clock().now(ClockKind::monotonic));
             EXPECT_TRUE(s.desktop.log().empty());
         }},
    });
}

TEST(SimulatedDesktopDisplays, Stories) {
    runTable({
        {"adding, changing and removing a screen is reported, a beginning and then what happened",
         [](Story& s) {
             Displays& displays = s.desktop.displays();
             std::vector<DisplayReconfiguration> changes;
             auto token = displays.addReconfigurationObserver([&](const auto& c) { changes.push_back(c); });
             DisplayScreen right{
                 std::nullopt, "DELL-U2720Q-1234", {{1440, 0}, {2560, 1440}}, {{1440, 0}, {2560, 1415}}};
             std::uint32_t number = s.desktop.addScreen(right);
             EXPECT_TRUE(changes.empty());  // on the main executor
             s.executor.runUntilIdle();
             EXPECT_EQ(changes, (std::vector<DisplayReconfiguration>{{.number = number, .beginning = true},
                                                                     {.number = number, .added = true}}));
             auto screens = displays.screens();
             ASSERT_EQ(screens.size(), 2u);
             EXPECT_EQ(screens[1].stableIdentifier, "DELL-U2720Q-1234");
             EXPECT_EQ(screens[1].number, number);
             EXPECT_EQ(displays.primaryScreenHeight(), 900);

             changes.clear();
             EXPECT_TRUE(s.desktop.setScreenFrames(number, {{1440, 0}, {1920, 1080}}, {{1440, 0}, {1920, 1055}}));
             EXPECT_TRUE(s.desktop.removeScreen(number));
             EXPECT_FALSE(s.desktop.removeScreen(number));
             s.executor.runUntilIdle();
             ASSERT_EQ(changes.size(), 4u);
             EXPECT_TRUE(changes[1].resized);
             EXPECT_FALSE(changes[1].moved);
             EXPECT_EQ(changes[3], (DisplayReconfiguration{.number = number, .removed = true}));
             EXPECT_EQ(displays.screens().size(), 1u);

             EXPECT_TRUE(displays.removeReconfigurationObserver(token));
             s.desktop.addScreen(right);
             s.executor.runUntilIdle();
             EXPECT_EQ(changes.size(), 4u);
         }},
        {"the primary screen is the one at the origin; with none there is no height",
         [](Story& s) {
             Displays& displays = s.desktop.displays();
             s.desktop.removeAllScreens();
             EXPECT_TRUE(displays.screens().empty());
             EXPECT_EQ(displays.primaryScreenHeight(), std::nullopt);
             s.desktop.addScreen({7, std::nullopt, {{-1920, 0}, {1920, 1200}}, {{-1920, 0}, {1920, 1200}}});
             EXPECT_EQ(displays.primaryScreenHeight(), 1200);  // none at the origin: the first
             s.desktop.addScreen({std::nullopt, "LAPTOP", {{0, 0}, {1512, 982}}, {{0, 0}, {1512, 950}}});
             EXPECT_EQ(displays.primaryScreenHeight(), 982);
             EXPECT_EQ(displays.screens()[1].number, 8u);  // the next free number
             EXPECT_EQ(s.desktop.addScreen({7, "TWIN", {{1512, 0}, {800, 600}}, {{1512, 0}, {800, 600}}}), 9u);
         }},
    });
}

TEST(SimulatedDesktop, InputThatReachesTheSystemActsOnTheModel) {
    Story s;
    auto field = s.desktop.focus(s.notes, {.value = "hello world", .selectedText = "world"});
    s.desktop.input().typeKey(0);  // A
    s.desktop.input().holdModifiers(CVNModifierFlags::command);
    s.desktop.input().typeKey(9);  // ⌘V types nothing
    s.desktop.input().holdModifiers({});
    EXPECT_EQ(s.desktop.focusState(field)->value, "hello a");
    ASSERT_TRUE(s.ax.setAttribute(field, AXNames::selectedText, V::ofString("!")));
    EXPECT_EQ(s.desktop.focusState(field)->value, "hello a!");

    // A click on the part of Mail's window that shows brings Mail forward; one on the bare desktop changes nothing.
    s.desktop.input().moveMouse({1050, 650});
    s.desktop.input().clickButton(MouseButtonNumber::left);
    EXPECT_EQ(s.workspace.frontmostApplication()->processIdentifier, s.mail);
    EXPECT_EQ(*s.ax.elementAtPosition({600, 400}), s.mailWindow);
    s.desktop.input().moveMouse({1300, 850});
    s.desktop.input().clickButton(MouseButtonNumber::left);
    EXPECT_EQ(s.workspace.frontmostApplication()->processIdentifier, s.mail);
    s.executor.runUntilIdle();
    ASSERT_EQ(s.notifications.size(), 1u);
    EXPECT_EQ(s.notifications[0].application->bundleIdentifier, "com.example.mail");

    s.desktop.input().typeKey(0);  // Mail has no focused field: Notes' field keeps its text
    EXPECT_EQ(s.desktop.focusState(field)->value, "hello a!");
}

TEST(SimulatedWorkspace, AloneItIsADesktopWithoutApplications) {
    ManualExecutor executor;
    sim::SimulatedWorkspace workspace(executor);
    EXPECT_FALSE(workspace.capabilities().runningApplications);
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    EXPECT_TRUE(workspace.runningApplications().empty());
    auto hidden = workspace.hide(1);
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::unavailable));
}

}  // namespace
}  // namespace cvn
