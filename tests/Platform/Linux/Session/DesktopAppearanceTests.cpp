#include <gio/gio.h>
#include <gtest/gtest.h>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "Platform/Linux/Session/DesktopAppearance.hpp"

namespace cvn::linux_backend {
namespace {

// The appearance tests run by test entries of their own, which choose GSettings' memory backend; elsewhere they
// would write into the real settings.
bool onMemoryBackend() {
    return Environment::process().get("GSETTINGS_BACKEND") == "memory";
}

bool interfaceSchemaInstalled() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (schema) g_settings_schema_unref(schema);
    return schema != nullptr;
}

// GSETTINGS_BACKEND=memory and a session bus that leads nowhere: no portal answers, so
// GSettings decides, and what the toggle writes stays inside this process.
TEST(DesktopAppearance, WithoutAPortalGSettingsDecidesAndTheToggleWritesIt) {
    if (!onMemoryBackend()) GTEST_SKIP() << "runs as PlatformLinux.Appearance";
    if (!interfaceSchemaInstalled()) GTEST_SKIP() << "gsettings-desktop-schemas is not installed";
    MapEnvironment env{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane/session_bus"}};
    DesktopAppearance appearance(env);
    EXPECT_EQ(appearance.portalSaysDark(), std::nullopt);
    EXPECT_EQ(appearance.isDark(), false) << "the schema's default is light";

    ASSERT_TRUE(appearance.toggle());
    EXPECT_EQ(appearance.isDark(), true);
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");
    gchar* scheme = g_settings_get_string(settings, "color-scheme");
    EXPECT_STREQ(scheme, "prefer-dark");
    g_free(scheme);

    ASSERT_TRUE(appearance.toggle());
    EXPECT_EQ(appearance.isDark(), false);
    scheme = g_settings_get_string(settings, "color-scheme");
    EXPECT_STREQ(scheme, "default");
    g_free(scheme);

    // Set by someone else: read as it is.
    g_settings_set_string(settings, "color-scheme", "prefer-dark");
    EXPECT_EQ(appearance.isDark(), true);
    g_settings_set_string(settings, "color-scheme", "prefer-light");
    EXPECT_EQ(appearance.isDark(), false);
    g_object_unref(settings);
}

// Run by its own test entry with XDG_DATA_DIRS leading to no schemas.
TEST(DesktopAppearanceWithoutSchema, NothingIsSaidAndTheToggleSaysItCannot) {
    if (!onMemoryBackend() || interfaceSchemaInstalled())
        GTEST_SKIP() << "runs as PlatformLinux.AppearanceWithoutSchema";
    MapEnvironment env{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane/session_bus"}};
    DesktopAppearance appearance(env);
    EXPECT_EQ(appearance.isDark(), std::nullopt);
    Status toggled = appearance.toggle();
    ASSERT_FALSE(toggled);
    EXPECT_EQ(toggled.error().domain, kWorkspaceErrorDomain);
    EXPECT_EQ(toggled.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::unavailable));
    EXPECT_NE(toggled.error().description.find("org.gnome.desktop.interface"), std::string::npos);
}

}  // namespace
}  // namespace cvn::linux_backend
