// Menus, selected text and focus changes of a real Qt window through AT-SPI, and the menus of a real GTK 3 window,
// inside tests/desktop/x-session and tests/desktop/a11y-session: the windows (accessible-test-window,
// gtk-menu-test-window) report each menu item they run to a file.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CVNKit/Actions/AXMenuActions.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Services/Text/SelectedTextReader.hpp"
#include "Platform/Linux/Common/LinuxAccessibility.hpp"
#include "Platform/Linux/Common/UnavailablePorts.hpp"
#include "Platform/Linux/Session/AtspiAccessibility.hpp"
#include "Platform/Linux/X11/X11PrimarySelection.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "support/ChildProcess.hpp"
#include "support/ForwardingWorkspace.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> linesOf(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The X11 workspace, whose application in front is the process of the active window (_NET_ACTIVE_WINDOW and its
// _NET_WM_PID), read here until the workspace itself reads it.
class ActiveWindowWorkspace final : public test::ForwardingWorkspace {
public:
    explicit ActiveWindowWorkspace(std::unique_ptr<X11Workspace> rest)
        : ForwardingWorkspace(*rest),
          x_(XcbConnection::open(Environment::process()).value()),
          rest_(std::move(rest)) {}

    std::optional<RunningApplication> frontmostApplication() override {
        auto window = x_->activeWindow();
        auto pid = window ? x_->windowPid(*window) : std::nullopt;
        if (!pid) return std::nullopt;
        RunningApplication app;
        app.processIdentifier = *pid;
        app.identity.bundleIdentifier = "accessible-test-window";
        app.isActive = true;
        return app;
    }

private:
    std::unique_ptr<XcbConnection> x_;
    std::unique_ptr<X11Workspace> rest_;
};

// The port as LinuxPorts builds it (the window side still a stand-in), the workspace for the application in front,
// and the test window, in front and registered with AT-SPI.
struct AccessibleWindow : ::testing::Test {
    test::TemporaryFolder folder;
    std::filesystem::path report = folder / "report.txt";
    ManualExecutor main;
    X11PrimarySelection primary{Environment::process()};
    std::unique_ptr<Accessibility> accessibility = std::make_unique<LinuxAccessibility>(
        makeUnavailableAccessibility("no window side in this test"),
        std::make_unique<AtspiAccessibility>(
            main, AtspiAccessibilityOptions{.primarySelection = [this] { return primary.read(); }}));
    std::unique_ptr<Workspace> workspace = std::make_unique<ActiveWindowWorkspace>(X11Workspace::start(main, Environment::process()));
    std::unique_ptr<test::BackgroundProgram> window;

    void open(std::vector<std::string> arguments = {}, const char* program = CVN_ACCESSIBLE_TEST_WINDOW) {
        arguments.insert(arguments.begin(), {program, report.string()});
        window = std::make_unique<test::BackgroundProgram>(
            arguments, std::vector<std::pair<std::string, std::string>>{{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
        ASSERT_TRUE(window->started());
        ASSERT_TRUE(test::eventually([&] { return contains(linesOf(report), "ready"); }, 20s));
        ASSERT_TRUE(test::eventually(
            [&] {
                auto front = workspace->frontmostApplication();
                return front && front->processIdentifier == window->pid();
            },
            10s))
            << "the window is in front";
        ASSERT_TRUE(test::eventually(
            [&] {
                auto bar = accessibility->attribute(accessibility->applicationElement(window->pid()), AXNames::menuBar);
                return bar && bar->element() && !bar->element()->isNull();
            },
            10s))
            << "the window's menu bar is on the accessibility bus";
    }
};

TEST_F(AccessibleWindow, TriggerMenuItemPressesTheItemAlongThePath) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(AXMenuActions::triggerMenuItem(*accessibility, *workspace, {"Edit", "Find", "Find…"}));
    EXPECT_TRUE(test::eventually([&] { return contains(linesOf(report), "triggered Edit/Find/Find…"); }));
    // Titles match ignoring case.
    EXPECT_TRUE(AXMenuActions::triggerMenuItem(*accessibility, *workspace, {"file", "OPEN"}));
    EXPECT_TRUE(test::eventually([&] { return contains(linesOf(report), "triggered File/Open"); }));

    // Paths that lead nowhere press nothing.
    for (const std::vector<std::string>& path :
         std::vector<std::vector<std::string>>{{"Edit", "Replace"}, {"View"}, {"Edit", "Find", "Find…", "More"}, {}}) {
        SCOPED_TRACE(testing::PrintToString(path));
        EXPECT_FALSE(AXMenuActions::triggerMenuItem(*accessibility, *workspace, path));
    }
    const auto lines = linesOf(report);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("triggered"); }), 2);
}

TEST_F(AccessibleWindow, TheMenuTreeReadsAsMenuBarItemsMenusAndItems) {
    ASSERT_NO_FATAL_FAILURE(open());
    auto bar = accessibility->attribute(accessibility->applicationElement(window->pid()), AXNames::menuBar);
    ASSERT_TRUE(bar);
    EXPECT_EQ(accessibility->attribute(*bar->element(), AXNames::role)->string(), std::string(AXNames::menuBarRole));
    auto items = accessibility->attribute(*bar->element(), AXNames::children)->elements();
    ASSERT_TRUE(items && items->size() == 2);
    EXPECT_EQ(accessibility->attribute(items->front(), AXNames::title)->string(), "File");
    EXPECT_EQ(accessibility->attribute(items->front(), AXNames::role)->string(), std::string(AXNames::menuBarItemRole));
    auto menus = accessibility->attribute(items->front(), AXNames::children)->elements();
    ASSERT_TRUE(menus && menus->size() == 1);
    EXPECT_EQ(accessibility->attribute(menus->front(), AXNames::role)->string(), std::string(AXNames::menuRole));
    // One object reached twice is one element, with one hash.
    auto again = accessibility->attribute(accessibility->applicationElement(window->pid()), AXNames::menuBar);
    EXPECT_EQ(*again->element(), *bar->element());
    EXPECT_EQ(again->element()->hash(), bar->element()->hash());
    EXPECT_EQ(accessibility->processIdentifier(*bar->element()).value(), window->pid());
}

TEST_F(AccessibleWindow, TheSelectedTextOfTheFocusedFieldIsRead) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(accessibility->focusedElementRole(), std::string(AXNames::textFieldRole));
    EXPECT_EQ(SelectedTextReader::readFocusedSelection(*workspace, *accessibility, {}), "selected words");
}

TEST_F(AccessibleWindow, APasswordFieldIsNeverRead) {
    ASSERT_NO_FATAL_FAILURE(open({"password"}));
    // Something else on PRIMARY, which must not be read in the field's place either.
    std::ofstream(folder / "primary.txt") << "primary words";
    test::BackgroundProgram owner({"xclip", "-quiet", "-selection", "primary", (folder / "primary.txt").string()});
    ASSERT_TRUE(test::eventually([&] { return primary.read() == "primary words"; }));

    EXPECT_EQ(accessibility->focusedElementRole(), std::string(AXNames::secureTextFieldRole));
    auto focused = accessibility->attribute(accessibility->systemWideElement(), AXNames::focusedUIElement);
    ASSERT_TRUE(focused && focused->element());
    for (auto name : {AXNames::selectedText, AXNames::value}) {
        SCOPED_TRACE(std::string(name));
        auto read = accessibility->attribute(*focused->element(), name);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::attributeUnsupported));
    }
    EXPECT_EQ(SelectedTextReader::readFocusedSelection(*workspace, *accessibility, {}), std::nullopt);
}

// Tab and Shift+Tab move the focus between the line edit and the password field; each move reaches the observer on
// the main executor with the field's role and the window's process.
TEST_F(AccessibleWindow, FocusChangesReachTheObserverWithTheFieldsRole) {
    ASSERT_NO_FATAL_FAILURE(open());
    std::vector<FocusedElementChange> changes;
    ObserverToken token = accessibility->addFocusedElementObserver(
        [&](const FocusedElementChange& change) { changes.push_back(change); });
    ASSERT_TRUE(token);
    EXPECT_TRUE(accessibility->capabilities().focusChanges);
    auto focusedAs = [&](std::string_view role) {
        return main.runUntil(
            [&] {
                return !changes.empty() && changes.back().role == std::string(role) &&
                       changes.back().processIdentifier == window->pid();
            },
            10s);
    };

    ASSERT_TRUE(focusedAs(AXNames::textFieldRole)) << "first, where the focus is: the line edit";
    const AccessibilityElement line = changes.back().element;

    ASSERT_EQ(test::runProgram({"xdotool", "key", "Tab"}), 0);
    ASSERT_TRUE(focusedAs(AXNames::secureTextFieldRole)) << "the password field took the focus";
    const AccessibilityElement password = changes.back().element;
    ASSERT_FALSE(password.isNull());
    EXPECT_EQ(accessibility->attribute(password, AXNames::role)->string(), std::string(AXNames::secureTextFieldRole));
    EXPECT_EQ(accessibility->processIdentifier(password).value(), window->pid());
    auto focused = accessibility->attribute(accessibility->systemWideElement(), AXNames::focusedUIElement);
    ASSERT_TRUE(focused && focused->element());
    EXPECT_EQ(*focused->element(), password) << "the element the desktop says has the focus";

    ASSERT_EQ(test::runProgram({"xdotool", "key", "shift+Tab"}), 0);
    ASSERT_TRUE(focusedAs(AXNames::textFieldRole)) << "the line edit took the focus back";
    EXPECT_EQ(changes.back().element, line);

    // Removed, the observer hears nothing more.
    EXPECT_TRUE(accessibility->removeFocusedElementObserver(token));
    const std::size_t heard = changes.size();
    ASSERT_EQ(test::runProgram({"xdotool", "key", "Tab"}), 0);
    EXPECT_TRUE(test::eventually([&] { return accessibility->focusedElementRole() == AXNames::secureTextFieldRole; }));
    main.runUntilIdle();
    EXPECT_EQ(changes.size(), heard);
}

// The test window started with the password field focused: the observer added before it opened hears it.
TEST_F(AccessibleWindow, AnObserverAddedEarlyHearsAWindowOpenedFocusedOnItsPasswordField) {
    std::vector<FocusedElementChange> changes;
    ObserverToken token = accessibility->addFocusedElementObserver(
        [&](const FocusedElementChange& change) { changes.push_back(change); });
    ASSERT_TRUE(token);
    ASSERT_NO_FATAL_FAILURE(open({"password"}));
    EXPECT_TRUE(main.runUntil(
        [&] {
            return std::any_of(changes.begin(), changes.end(), [&](const FocusedElementChange& change) {
                return change.role == std::string(AXNames::secureTextFieldRole) &&
                       change.processIdentifier == window->pid();
            });
        },
        10s));
    EXPECT_TRUE(accessibility->removeFocusedElementObserver(token));
}

// Away to a window AT-SPI does not see (the test window, not on the bus), nothing known has the focus; once that
// window closes and the password field's window is active again, its field has the focus again.
TEST_F(AccessibleWindow, FocusLeavingForAWindowOffTheBusEndsUntilTheWindowIsBack) {
    ASSERT_NO_FATAL_FAILURE(open({"password"}));
    std::vector<FocusedElementChange> changes;
    ObserverToken token = accessibility->addFocusedElementObserver(
        [&](const FocusedElementChange& change) { changes.push_back(change); });
    auto lastIs = [&](std::optional<std::string_view> role) {
        return main.runUntil(
            [&] {
                if (changes.empty()) return false;
                const FocusedElementChange& last = changes.back();
                if (!role) return last.element.isNull() && !last.role && !last.processIdentifier;
                return last.role == std::string(*role) && last.processIdentifier == window->pid();
            },
            10s);
    };
    ASSERT_TRUE(lastIs(AXNames::secureTextFieldRole));

    const std::filesystem::path otherReport = folder / "other.txt";
    auto other = std::make_unique<test::BackgroundProgram>(
        std::vector<std::string>{CVN_ACCESSIBLE_TEST_WINDOW, otherReport.string()});
    ASSERT_TRUE(test::eventually([&] { return contains(linesOf(otherReport), "ready"); }, 20s));
    EXPECT_TRUE(lastIs(std::nullopt)) << "the focus left for a window off the bus";

    other.reset();
    EXPECT_TRUE(lastIs(AXNames::secureTextFieldRole)) << "the password field's window is back in front";
    EXPECT_TRUE(accessibility->removeFocusedElementObserver(token));
}

// GTK 3 lists a menu's items under the item that opens it; the walk still goes item, menu, item.
TEST_F(AccessibleWindow, AGtkWindowsItemsArePressedThroughPathsOfTwoAndThreeTitles) {
    ASSERT_NO_FATAL_FAILURE(open({}, CVN_GTK_MENU_TEST_WINDOW));
    struct Case {
        std::vector<std::string> path;
        std::string ran;
    } cases[] = {
        {{"File", "Open"}, "activated File/Open"},
        {{"Edit", "Copy"}, "activated Edit/Copy"},
        {{"Edit", "Format", "Bold"}, "activated Edit/Format/Bold"},
        {{"edit", "format", "ITALIC"}, "activated Edit/Format/Italic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        EXPECT_TRUE(AXMenuActions::triggerMenuItem(*accessibility, *workspace, c.path));
        EXPECT_TRUE(test::eventually([&] { return contains(linesOf(report), c.ran); }));
    }
    EXPECT_FALSE(AXMenuActions::triggerMenuItem(*accessibility, *workspace, {"Edit", "Format", "Underline"}));
    EXPECT_FALSE(AXMenuActions::triggerMenuItem(*accessibility, *workspace, {"File", "Open", "More"}));

    // The tree: the bar's item, the menu standing between, its items; the menu is one element however reached.
    auto bar = accessibility->attribute(accessibility->applicationElement(window->pid()), AXNames::menuBar);
    ASSERT_TRUE(bar && bar->element());
    auto items = accessibility->attribute(*bar->element(), AXNames::children)->elements();
    ASSERT_TRUE(items && items->size() == 2);
    EXPECT_EQ(accessibility->attribute(items->back(), AXNames::role)->string(), std::string(AXNames::menuBarItemRole));
    auto menus = accessibility->attribute(items->back(), AXNames::children)->elements();
    ASSERT_TRUE(menus && menus->size() == 1);
    EXPECT_EQ(accessibility->attribute(menus->front(), AXNames::role)->string(), std::string(AXNames::menuRole));
    EXPECT_EQ(accessibility->attribute(menus->front(), AXNames::parent)->element(), items->back());
    EXPECT_EQ(accessibility->processIdentifier(menus->front()).value(), window->pid());
    auto again = accessibility->attribute(items->back(), AXNames::children)->elements();
    EXPECT_EQ(again->front(), menus->front());
    EXPECT_EQ(again->front().hash(), menus->front().hash());
    auto editItems = accessibility->attribute(menus->front(), AXNames::children)->elements();
    ASSERT_TRUE(editItems && editItems->size() == 2);
    EXPECT_EQ(accessibility->attribute(editItems->back(), AXNames::title)->string(), "Format");
    const auto lines = linesOf(report);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("activated"); }), 4);
}

// No accessible application in front: the focus stands for the PRIMARY selection, whatever client holds it.
TEST_F(AccessibleWindow, WithoutAnAccessibleFocusThePrimarySelectionIsRead) {
    std::ofstream(folder / "primary.txt") << "  words from xclip \n";
    test::BackgroundProgram owner({"xclip", "-quiet", "-selection", "primary", (folder / "primary.txt").string()});
    ASSERT_TRUE(test::eventually([&] { return primary.read().has_value(); }));
    EXPECT_EQ(SelectedTextReader::readFocusedSelection(*workspace, *accessibility, {}), "words from xclip");
}

}  // namespace
}  // namespace cvn::linux_backend
