#include "Platform/Linux/Session/LinuxPowerSource.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "CVNKit/Actions/PowerStateHelper.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

// Lays out a fake power_supply class: each supply is a folder of one-line attribute files.
void supply(const std::filesystem::path& root, const std::string& name,
            std::initializer_list<std::pair<const char*, const char*>> attributes) {
    std::filesystem::create_directories(root / name);
    for (const auto& [key, value] : attributes) std::ofstream(root / name / key) << value << "\n";
}

TEST(LinuxPowerSource, FixtureFoldersGiveYesNoAndUnknown) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> layout;
        std::optional<bool> expected;
    };
    std::vector<Case> cases = {
        {"mains online, battery charging",
         [](auto& r) {
             supply(r, "AC", {{"type", "Mains"}, {"online", "1"}});
             supply(r, "BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"present", "1"}});
         },
         false},
        {"mains offline, battery discharging",
         [](auto& r) {
             supply(r, "AC", {{"type", "Mains"}, {"online", "0"}});
             supply(r, "BAT0", {{"type", "Battery"}, {"status", "Discharging"}});
         },
         true},
        {"battery only, discharging", [](auto& r) { supply(r, "BAT1", {{"type", "Battery"}, {"status", "Discharging"}}); },
         true},
        {"no supply at all", [](auto&) {}, std::nullopt},
        {"only a mouse battery",
         [](auto& r) { supply(r, "hid-mouse", {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}}); },
         std::nullopt},
        {"usb-c online", [](auto& r) { supply(r, "ucsi", {{"type", "USB"}, {"online", "1"}}); }, false},
        {"absent battery", [](auto& r) { supply(r, "BAT0", {{"type", "Battery"}, {"present", "0"}}); }, std::nullopt},
    };
    for (const auto& c : cases) {
        test::TemporaryFolder root;
        c.layout(root.path());
        LinuxPowerSource source(root.path());
        EXPECT_EQ(source.isOnBattery(), c.expected) << c.name;
        EXPECT_EQ(PowerStateHelper::isOnBattery(source), c.expected.value_or(false)) << c.name;
    }
}

TEST(LinuxPowerSource, MissingClassFolderIsUnknown) {
    LinuxPowerSource source("/nonexistent/power_supply");
    EXPECT_EQ(source.isOnBattery(), std::nullopt);
}

}  // namespace
}  // namespace cvn::linux_backend
