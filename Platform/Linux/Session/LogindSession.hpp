#pragma once
// The session's own controls that logind gives without further rights: locking the session (LockSession) and
// the brightness of the first backlight device (SetBrightness, in steps of a sixteenth of its range), on the
// system bus.
//
// Threads: any thread; each request opens its own connection to the bus.

#include <filesystem>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

struct BacklightDevice {
    std::string name;  // "intel_backlight"
    std::uint32_t brightness = 0;
    std::uint32_t maximum = 0;

    bool operator==(const BacklightDevice&) const = default;
};

class LogindSession {
public:
    // The bus of systemBusAddress, the session XDG_SESSION_ID names (else the caller's own), and the backlight
    // devices under `backlights`.
    explicit LogindSession(const Environment& environment, std::filesystem::path backlights = "/sys/class/backlight");

    // The first device by name with a readable level and a range above zero.
    std::optional<BacklightDevice> firstBacklight() const;

    // Fail with the system controls' unavailable without a bus, logind or (for brightness) a backlight device,
    // failed when logind refuses.
    Status lock() const;
    Status stepBrightness(bool up) const;

private:
    std::string busAddress_;
    std::string session_;
    std::filesystem::path backlights_;
};

}  // namespace cvn::linux_backend
