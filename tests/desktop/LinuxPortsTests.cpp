// Runs inside tests/desktop/x-session: every port filled by the real Linux backends of an X session.
#include <gtest/gtest.h>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Common/LinuxPorts.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

TEST(LinuxPortsInXSession, TheXServerServesTheTapThePointerThePermissionsWindowsAndDisplays) {
    test::TemporaryFolder home;
    ManualExecutor main;
    MapEnvironment env{{"HOME", home.path().string()},
                       {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane/system_bus_socket"}};
    auto display = Environment::process().get("DISPLAY");
    ASSERT_TRUE(display) << "run inside tests/desktop/x-session";
    env.set("DISPLAY", *display);
    std::vector<std::string> log;
    LinuxPortsOptions options;
    options.log = [&](const std::string& line) { log.push_back(line); };
    LinuxPorts backends(main, env, std::move(options));
    const Ports& ports = backends.ports();

    EXPECT_EQ(backends.inputBackend(), kX11BackendName) << backends.inputBackendReason();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(kX11BackendName), std::string::npos) << log[0];
    EXPECT_FALSE(ports.inputTap.capabilities().swallowAny);
    auto tap =
        ports.inputTap.createTap(eventMask({InputEventType::keyDown}), [](InputEvent&) { return TapVerdict::pass; });
    ASSERT_TRUE(tap) << tap.error().description;

    EXPECT_TRUE(backends.pointerStatus()) << backends.pointerStatus().error().description;
    EXPECT_TRUE(ports.permissions.isAccessibilityTrusted());
    EXPECT_TRUE(ports.permissions.preflightListenEventAccess());
    EXPECT_FALSE(ports.credentialStore.persistsSecrets()) << "no session bus here";

    // Windows through EWMH, menus through AT-SPI; the session's two monitors.
    EXPECT_TRUE(ports.accessibility.capabilities().windows);
    EXPECT_TRUE(ports.accessibility.capabilities().menus);
    EXPECT_TRUE(ports.accessibility.elementAtPosition({1, 1}).ok());
    EXPECT_TRUE(ports.displays.capabilities().reconfigurations);
    EXPECT_EQ(ports.displays.screens().size(), 2u);
}

}  // namespace
}  // namespace cvn::linux_backend
