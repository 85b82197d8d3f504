#include "Platform/Linux/Session/LinuxPowerSource.hpp"

#include <fstream>
#include <string>
#include <system_error>

namespace cvn::linux_backend {

namespace {
std::string attribute(const std::filesystem::path& supply, const char* name) {
    std::ifstream in(supply / name);
    std::string value;
    std::getline(in, value);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    return value;
}
}  // namespace

std::optional<bool> LinuxPowerSource::isOnBattery() {
    std::error_code error;
    std::filesystem::directory_iterator it(root_, error);
    if (error) return std::nullopt;
    bool externalOnline = false;
    bool sawExternal = false;
    bool batteryDischarging = false;
    bool sawBattery = false;
    for (const auto& entry : it) {
        const auto& supply = entry.path();
        std::string type = attribute(supply, "type");
        // Batteries of mice and keyboards report scope "Device": they do not power the machine.
        if (attribute(supply, "scope") == "Device") continue;
        if (type == "Battery") {
            if (attribute(supply, "present") == "0") continue;
            sawBattery = true;
            if (attribute(supply, "status") == "Discharging") batteryDischarging = true;
        } else if (!type.empty()) {
            sawExternal = true;  // Mains, USB, USB_C, Wireless …
            if (attribute(supply, "online") == "1") externalOnline = true;
        }
    }
    if (externalOnline) return false;
    // An external supply that is listed but offline leaves the battery as the only source.
    if (sawBattery) return batteryDischarging || sawExternal;
    return std::nullopt;
}

}  // namespace cvn::linux_backend
