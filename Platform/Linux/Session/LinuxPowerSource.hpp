#pragma once
// Power source from the kernel's power-supply class (/sys/class/power_supply).

#include <filesystem>

#include "CVNKit/Platform/PowerSource.hpp"

namespace cvn::linux_backend {

class LinuxPowerSource final : public PowerSource {
public:
    explicit LinuxPowerSource(std::filesystem::path root = "/sys/class/power_supply") : root_(std::move(root)) {}

    // No when an external supply is online; yes when none is and a system battery discharges;
    // nothing when the machine reports neither.
    std::optional<bool> isOnBattery() override;

private:
    std::filesystem::path root_;
};

}  // namespace cvn::linux_backend
