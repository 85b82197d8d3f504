#include <gtest/gtest.h>

#include "CVNKit/Foundation/Files.hpp"
#include "Platform/Linux/X11/X11Permissions.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

// Without a display: the evdev devices alone can grant watching input; nothing grants control of windows.
TEST(X11PermissionsWithoutDisplay, InputDevicesAloneDecideInputMonitoring) {
    test::TemporaryFolder devices;
    std::filesystem::create_directories(devices / "by-id");
    ASSERT_TRUE(writeFileAtomically(devices / "mice", "").ok());  // not an event device

    X11Permissions without(MapEnvironment{}, devices.path());
    EXPECT_FALSE(without.preflightListenEventAccess());
    EXPECT_FALSE(without.requestListenEventAccess());
    EXPECT_FALSE(without.inputMonitoringStatus().ok());
    EXPECT_NE(without.inputMonitoringStatus().error().description.find(devices.path().string()), std::string::npos);

    ASSERT_TRUE(writeFileAtomically(devices / "event3", "").ok());
    X11Permissions with(MapEnvironment{}, devices.path());
    EXPECT_TRUE(with.preflightListenEventAccess());
    EXPECT_TRUE(with.requestListenEventAccess());

    EXPECT_FALSE(with.isAccessibilityTrusted());
    EXPECT_FALSE(with.isAccessibilityTrustedPrompting());
    EXPECT_EQ(with.accessibilityStatus().error().code, 1);
    EXPECT_FALSE(X11Permissions(MapEnvironment{{"DISPLAY", ":999"}}, "/nonexistent").preflightListenEventAccess());
}

// The reason names the folder; how to join the input group is the onboarding row's text, said once.
TEST(X11PermissionsWithoutDisplay, TouchDevicesNeedAnEventDeviceThatOpens) {
    test::TemporaryFolder devices;
    std::filesystem::create_symlink(devices / "gone", devices / "event0");
    ASSERT_TRUE(writeFileAtomically(devices / "mouse0", "").ok());
    const Status none = X11Permissions(MapEnvironment{}, devices.path()).touchDevicesStatus();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().description, "No event device under " + devices.path().string() + " can be opened.");
    ASSERT_TRUE(writeFileAtomically(devices / "event1", "").ok());
    EXPECT_TRUE(X11Permissions(MapEnvironment{}, devices.path()).touchDevicesStatus().ok());
}

TEST(X11PermissionsWithoutDisplay, SettingsPagesOpenNothingAndSaySo) {
    X11Permissions permissions(MapEnvironment{}, "/nonexistent");
    EXPECT_FALSE(permissions.openAccessibilitySettings());
    EXPECT_FALSE(permissions.openInputMonitoringSettings());
    EXPECT_NE(X11Permissions::noSettingsPages().description.find("nothing was opened"), std::string::npos);
}

}  // namespace
}  // namespace cvn::linux_backend
