#include <gtest/gtest.h>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Common/LinuxPorts.hpp"
#include "Platform/Linux/Session/SuspendWatcher.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

// No display, no session bus, no system bus: every port is still there and says why it cannot serve. (No session
// bus is named at all, so GLib runs on the sleep watcher's thread only: its own locks are invisible to
// ThreadSanitizer.)
struct LinuxPortsWithoutDesktop : ::testing::Test {
    test::TemporaryFolder home;
    ManualExecutor main;
    MapEnvironment env{{"XDG_DATA_DIRS", "/nonexistent/corvane"},
                       {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane/system_bus_socket"}};

    void SetUp() override { env.set("HOME", home.path().string()); }
};

TEST_F(LinuxPortsWithoutDesktop, WithoutAnInputBackendTheTapSaysWhyAtEveryCall) {
    LinuxPortsOptions options;
    options.chooseInput = [] { return InputBackendChoice{nullptr, kX11BackendName, "no X display"}; };
    LinuxPorts backends(main, env, std::move(options));
    const Ports& ports = backends.ports();

    EXPECT_EQ(backends.inputBackend(), "none");
    EXPECT_EQ(backends.inputBackendReason(), "no X display");
    auto tap = ports.inputTap.createTap(InputEventMask{}, [](InputEvent&) { return TapVerdict::pass; });
    ASSERT_FALSE(tap);
    EXPECT_EQ(tap.error().domain, kInputTapErrorDomain);
    EXPECT_EQ(tap.error().code, static_cast<std::int64_t>(InputTapErrorCode::unavailable));
    EXPECT_EQ(tap.error().description, "no X display");
    Status posted = ports.inputTap.postKeyboard(KeyboardPost{});
    ASSERT_FALSE(posted);
    EXPECT_EQ(posted.error().description, "no X display");

    ASSERT_FALSE(backends.pointerStatus());
    EXPECT_EQ(ports.pointerPreferences.linearPointer(), std::nullopt);
    Status set = ports.pointerPreferences.setLinearPointer(true);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), backends.pointerStatus().error());

    EXPECT_FALSE(ports.credentialStore.persistsSecrets()) << "no Secret Service: secrets stay in memory";
    EXPECT_EQ(ports.loginItems.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(ports.permissions.isAccessibilityTrusted());
}

TEST_F(LinuxPortsWithoutDesktop, TheChosenInputBackendFillsTheRecordAndTheWorkspaceStillHearsWakes) {
    auto chosen = std::make_unique<sim::SimulatedInput>();
    InputTap* raw = chosen.get();
    LinuxPortsOptions options;
    options.chooseInput = [&] { return InputBackendChoice{std::move(chosen), kEvdevBackendName, "devices readable"}; };
    LinuxPorts backends(main, env, std::move(options));
    EXPECT_EQ(&backends.ports().inputTap, raw);
    EXPECT_EQ(backends.inputBackend(), kEvdevBackendName);

    int wakes = 0;
    ScopedObserver woke = backends.ports().workspace.addScopedNotificationObserver(
        WorkspaceNotificationKind::systemWoke, [&](const WorkspaceNotification&) { ++wakes; });
    main.suspend(std::chrono::minutes(20));
    main.advance(SuspendWatcher::kDefaultInterval);
    EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace cvn::linux_backend
