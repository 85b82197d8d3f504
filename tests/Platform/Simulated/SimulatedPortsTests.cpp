#include <gtest/gtest.h>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedPorts.hpp"

namespace cvn {
namespace {

// The record refers to the very backends the test drives.
TEST(SimulatedPorts, TheRecordRefersToTheBackendsTheTestDrives) {
    ManualExecutor main;
    sim::SimulatedPorts simulated(main);
    const Ports& ports = simulated.ports();

    EXPECT_EQ(&ports.inputTap, &simulated.input());
    EXPECT_EQ(&ports.workspace, &simulated.workspace());
    EXPECT_EQ(&ports.multitouchDevices, &simulated.multitouchDevices());
    EXPECT_EQ(&ports.permissions, &simulated.permissions());
    EXPECT_EQ(&ports.pointerPreferences, &simulated.pointerPreferences());
    EXPECT_EQ(&ports.powerSource, &simulated.powerSource());
    EXPECT_EQ(&ports.credentialStore, &simulated.credentialStore());
    EXPECT_EQ(&ports.loginItems, &simulated.loginItems());
    EXPECT_EQ(&ports.httpClient, &simulated.httpClient());

    simulated.powerSource().setOnBattery(true);
    EXPECT_EQ(ports.powerSource.isOnBattery(), true);

    int wakes = 0;
    ScopedObserver woke = ports.workspace.addScopedNotificationObserver(WorkspaceNotificationKind::systemWoke,
                                                                        [&](const WorkspaceNotification&) { ++wakes; });
    simulated.workspace().wake();
    main.runUntilIdle();
    EXPECT_EQ(wakes, 1) << "notifications arrive on the main executor given";
}

TEST(SimulatedPorts, TheTapModeReachesTheSimulatedInput) {
    ManualExecutor main;
    sim::SimulatedPorts x11(main, sim::SimulatedTapMode::x11);
    sim::SimulatedPorts full(main);
    EXPECT_NE(x11.ports().inputTap.capabilities(), full.ports().inputTap.capabilities());
}

}  // namespace
}  // namespace cvn
