#include <gtest/gtest.h>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

// The record refers to the very backends the test drives.
TEST(SimulatedDesktopPorts, TheRecordRefersToTheBackendsTheTestDrives) {
    ManualExecutor main;
    sim::SimulatedDesktop desktop(main);
    const Ports& ports = desktop.ports();

    EXPECT_EQ(&ports.inputTap, &desktop.input());
    EXPECT_EQ(&ports.accessibility, &desktop.accessibility());
    EXPECT_EQ(&ports.workspace, &desktop.workspace());
    EXPECT_EQ(&ports.displays, &desktop.displays());
    EXPECT_EQ(&ports.multitouchDevices, &desktop.multitouch());
    EXPECT_EQ(&ports.permissions, &desktop.permissions());
    EXPECT_EQ(&ports.pointerPreferences, &desktop.pointerPreferences());
    EXPECT_EQ(&ports.powerSource, &desktop.powerSource());
    EXPECT_EQ(&ports.credentialStore, &desktop.credentialStore());
    EXPECT_EQ(&ports.loginItems, &desktop.loginItems());
    EXPECT_EQ(&ports.httpClient, &desktop.httpClient());
    EXPECT_EQ(&ports.pasteboard, &desktop.pasteboard());
    EXPECT_EQ(&ports.hostStatistics, &desktop.hostStatistics());
    EXPECT_EQ(&ports.processRunner, &desktop.processRunner());
    EXPECT_EQ(&ports.scriptHost, &desktop.scriptHost());
    EXPECT_EQ(&ports.textRecognizer, &desktop.textRecognizer());
    EXPECT_EQ(&ports.screenCapture, &desktop.screenCapture());
    EXPECT_EQ(&ports.systemControls, &desktop.systemControls());
    EXPECT_EQ(&ports.speechRecognizer, &desktop.speechRecognizer());
    EXPECT_EQ(&ports.audioInput, &desktop.audioInput());
    EXPECT_EQ(&ports.networkInterfaces, &desktop.networkInterfaces());

    desktop.powerSource().setOnBattery(true);
    EXPECT_EQ(ports.powerSource.isOnBattery(), true);

    int wakes = 0;
    ScopedObserver woke = ports.workspace.addScopedNotificationObserver(WorkspaceNotificationKind::systemWoke,
                                                                        [&](const WorkspaceNotification&) { ++wakes; });
    desktop.workspace().wake();
    main.runUntilIdle();
    EXPECT_EQ(wakes, 1) << "notifications arrive on the main executor given";

    // The record's ports are the one model: a window the story opens is what the record's Accessibility finds.
    ProcessId pid = desktop.launch({.identity = {"com.example.notes", "Notes"}});
    AccessibilityElement window = desktop.openWindow(pid, {.title = "Groceries", .frame = {{10, 20}, {300, 200}}});
    EXPECT_EQ(*ports.accessibility.elementAtPosition({50, 50}), window);
    EXPECT_EQ(ports.displays.screens().size(), 1u);
}

TEST(SimulatedDesktopPorts, TheTapModeReachesTheSimulatedInput) {
    ManualExecutor main;
    sim::SimulatedDesktop x11(main, sim::SimulatedTapMode::x11);
    sim::SimulatedDesktop full(main);
    EXPECT_NE(x11.ports().inputTap.capabilities(), full.ports().inputTap.capabilities());
}

}  // namespace
}  // namespace cvn
