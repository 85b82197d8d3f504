#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Common/LinuxAccessibility.hpp"
#include "Platform/Linux/Session/AtspiAccessibility.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "support/ForwardingAccessibility.hpp"

namespace cvn::linux_backend {
namespace {

// The simulated desktop's port as the window side, handed over as the Linux port takes it.
class WindowSide final : public test::ForwardingAccessibility {
public:
    using ForwardingAccessibility::ForwardingAccessibility;
};

// Window questions go to the window side and never reach AT-SPI (no accessibility bus is reachable here).
struct LinuxAccessibilitySides : ::testing::Test {
    ManualExecutor main;
    sim::SimulatedDesktop desktop{main};
    LinuxAccessibility port{std::make_unique<WindowSide>(desktop.accessibility()),
                            std::make_unique<AtspiAccessibility>(main)};
    ProcessId editor = desktop.launch({.identity = {"org.example.editor", "Editor"}});
    AccessibilityElement window =
        desktop.openWindow(editor, {.title = "main.cpp", .frame = Rect{{100, 100}, {800, 600}}});

    void SetUp() override {
        desktop.bringToFront(editor);
        main.runUntilIdle();
    }
};

TEST_F(LinuxAccessibilitySides, WindowsOfAnApplicationComeFromTheWindowSide) {
    const AccessibilityElement app = port.applicationElement(editor);
    EXPECT_EQ(app, port.applicationElement(editor)) << "one process, one element";
    EXPECT_NE(app, port.applicationElement(editor + 1));
    EXPECT_EQ(app.hash(), desktop.accessibility().applicationElement(editor).hash()) << "the window side's hash";
    EXPECT_EQ(port.processIdentifier(app).value(), editor);

    auto windows = port.attribute(app, AXNames::windows);
    ASSERT_TRUE(windows);
    EXPECT_EQ(windows->elements(), std::vector<AccessibilityElement>{window});
    EXPECT_EQ(port.attribute(window, AXNames::title)->string(), "main.cpp");
    EXPECT_EQ(port.attribute(app, AXNames::role)->string(), std::string(AXNames::applicationRole));
    EXPECT_TRUE(port.setAttribute(window, AXNames::position, AccessibilityValue::ofPoint({300, 200})));
    EXPECT_EQ(desktop.windowFrame(window)->origin, (Point{300, 200}));
    EXPECT_EQ(port.elementAtPosition({350, 250}).value(), window);
}

TEST_F(LinuxAccessibilitySides, TheFocusedApplicationIsTheApplicationOfBoth) {
    auto focused = port.attribute(port.systemWideElement(), AXNames::focusedApplication);
    ASSERT_TRUE(focused && focused->element());
    EXPECT_EQ(*focused->element(), port.applicationElement(editor));
}

TEST_F(LinuxAccessibilitySides, CapabilitiesTakeEachSidesOwn) {
    const auto capabilities = port.capabilities();
    EXPECT_TRUE(capabilities.windows);
    EXPECT_TRUE(capabilities.elementAtPosition);
    EXPECT_TRUE(capabilities.windowDestroyed);
    EXPECT_TRUE(capabilities.menus);
    EXPECT_TRUE(capabilities.selectedText);
    EXPECT_TRUE(capabilities.focusChanges) << "AT-SPI's";
}

// Focus notices come from AT-SPI's side, window-closed notices from the window side: two simulated desktops stand
// for the two sides, each telling its own.
TEST(LinuxAccessibilityNotices, FocusFromAtspiWindowsClosedFromTheWindowSide) {
    ManualExecutor main;
    sim::SimulatedDesktop windowDesktop{main}, atspiDesktop{main};
    LinuxAccessibility port{std::make_unique<WindowSide>(windowDesktop.accessibility()),
                            std::make_unique<WindowSide>(atspiDesktop.accessibility())};
    std::vector<FocusedElementChange> focus;
    std::vector<WindowHash> closed;
    ObserverToken focusToken = port.addFocusedElementObserver([&](const auto& change) { focus.push_back(change); });
    ObserverToken closedToken = port.addWindowDestroyedObserver([&](WindowHash hash) { closed.push_back(hash); });

    struct Side {
        sim::SimulatedDesktop& desktop;
        ProcessId pid;
        AccessibilityElement window;
    };
    auto open = [](sim::SimulatedDesktop& desktop) {
        ProcessId pid = desktop.launch({.identity = {"org.example.editor", "Editor"}});
        auto window = desktop.openWindow(pid, {.title = "main.cpp", .frame = Rect{{100, 100}, {800, 600}}});
        desktop.bringToFront(pid);
        return Side{desktop, pid, window};
    };
    Side windows = open(windowDesktop), atspi = open(atspiDesktop);
    main.runUntilIdle();
    focus.clear();

    windows.desktop.focus(windows.pid, {.role = std::string(AXNames::secureTextFieldRole)});
    main.runUntilIdle();
    EXPECT_TRUE(focus.empty()) << "the window side's focus is not followed";
    auto password = atspi.desktop.focus(atspi.pid, {.role = std::string(AXNames::secureTextFieldRole)});
    main.runUntilIdle();
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0], (FocusedElementChange{password, std::string(AXNames::secureTextFieldRole), atspi.pid}));

    atspi.desktop.closeWindow(atspi.window);
    main.runUntilIdle();
    EXPECT_TRUE(closed.empty()) << "AT-SPI's side does not tell closed windows";
    windows.desktop.closeWindow(windows.window);
    main.runUntilIdle();
    EXPECT_EQ(closed, std::vector<WindowHash>{windows.window.hash()});

    // Removal goes to the side that holds the observer.
    EXPECT_TRUE(port.removeFocusedElementObserver(focusToken));
    EXPECT_TRUE(port.removeWindowDestroyedObserver(closedToken));
    focus.clear();
    atspi.desktop.focus(atspi.pid, {.role = std::string(AXNames::textFieldRole)});
    main.runUntilIdle();
    EXPECT_TRUE(focus.empty());
}

}  // namespace
}  // namespace cvn::linux_backend
