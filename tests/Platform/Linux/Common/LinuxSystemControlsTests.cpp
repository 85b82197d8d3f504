#include <gtest/gtest.h>

#include <fstream>

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Common/LinuxSystemControls.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// No display, no sound server, no session or system bus: every control says it is unavailable, none crashes.
struct LinuxSystemControlsWithoutServices : ::testing::Test {
    test::TemporaryFolder folder;
    MapEnvironment env{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane/session_bus"},
                       {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane/system_bus_socket"}};
    LinuxSystemControlsOptions options() const {
        return {.soundServer = "unix:" + (folder / "no-pulse").string(), .backlights = folder / "backlight"};
    }
};

TEST_F(LinuxSystemControlsWithoutServices, EveryControlIsUnavailableAndSaysWhy) {
    write(folder / "backlight/acpi_video0/brightness", "7\n");
    write(folder / "backlight/acpi_video0/max_brightness", "15\n");
    LinuxSystemControls controls(env, options());
    for (int i = 0; i < kSystemControlCount; ++i) {
        const auto control = static_cast<SystemControl>(i);
        SCOPED_TRACE(i);
        Status performed = controls.perform(control);
        ASSERT_FALSE(performed);
        EXPECT_EQ(performed.error().domain, kSystemControlsErrorDomain);
        EXPECT_EQ(performed.error().code, static_cast<std::int64_t>(SystemControlsErrorCode::unavailable))
            << performed.error().description;
        EXPECT_FALSE(performed.error().description.empty());
    }
}

TEST_F(LinuxSystemControlsWithoutServices, CapabilitiesLeaveOutWhatCannotComeLater) {
    {
        LinuxSystemControls controls(env, options());
        auto capabilities = controls.capabilities();
        for (auto control : {SystemControl::brightnessUp, SystemControl::brightnessDown, SystemControl::displaySleep,
                             SystemControl::showDesktop})
            EXPECT_FALSE(capabilities.supports(control)) << static_cast<int>(control);
        for (auto control : {SystemControl::volumeUp, SystemControl::playPause, SystemControl::lockScreen})
            EXPECT_TRUE(capabilities.supports(control)) << "its service may start later";
    }
    write(folder / "backlight/intel_backlight/brightness", "100\n");
    write(folder / "backlight/intel_backlight/max_brightness", "1000\n");
    LinuxSystemControls controls(env, options());
    EXPECT_TRUE(controls.capabilities().supports(SystemControl::brightnessUp));
}

TEST(LogindSession, TheFirstReadableBacklightByName) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::optional<BacklightDevice> expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, std::nullopt},
        {"the first by name",
         {{"b/brightness", "3\n"}, {"b/max_brightness", "10\n"}, {"a/brightness", "40"}, {"a/max_brightness", "80"}},
         BacklightDevice{"a", 40, 80}},
        {"one without a range is skipped",
         {{"a/brightness", "0"}, {"a/max_brightness", "0"}, {"b/brightness", "5"}, {"b/max_brightness", "9"}},
         BacklightDevice{"b", 5, 9}},
        {"an unreadable level is skipped", {{"a/brightness", "bright"}, {"a/max_brightness", "9"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        for (const auto& [file, text] : c.files) write(folder / file, text);
        LogindSession session(MapEnvironment{}, folder.path());
        EXPECT_EQ(session.firstBacklight(), c.expected);
    }
}

}  // namespace
}  // namespace cvn::linux_backend
