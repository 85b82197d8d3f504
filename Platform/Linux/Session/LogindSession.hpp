#pragma once
// The session's own controls that logind gives without further rights: locking the session (LockSession) and
// the brightness of the first backlight device (SetBrightness, in steps of a sixteenth of its range), on the
// system bus.
//
// logind only asks the session's screen locker to lock, and takes the request even when none listens. So a lock
// counts once the session's LockedHint, or the session bus's screen saver (org.freedesktop.ScreenSaver GetActive),
// says locked within a short wait; else it fails: "No screen locker answered".
//
// Threads: any thread; each request opens its own connection to the bus. A lock waits on the calling thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Error.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

class DBusClient;

struct BacklightDevice {
    std::string name;  // "intel_backlight"
    std::uint32_t brightness = 0;
    std::uint32_t maximum = 0;

    bool operator==(const BacklightDevice&) const = default;
};

// How a lock waits for a locker's answer: up to `wait` on `clock`'s monotonic time, asking every `interval`;
// `pause` lets the time pass between two askings.
struct LockAnswerWait {
    static constexpr Duration kWait = std::chrono::seconds(2);
    static constexpr Duration kInterval = std::chrono::milliseconds(50);
    Duration wait = kWait;
    Duration interval = kInterval;
    const Clock* clock = &SystemClock::shared();
    std::function<void(Duration)> pause = [](Duration d) { std::this_thread::sleep_for(d); };
};

class LogindSession {
public:
    // The bus of systemBusAddress, the session XDG_SESSION_ID names (else the caller's own), the backlight
    // devices under `backlights`, and the session bus for the screen saver.
    explicit LogindSession(const Environment& environment, std::filesystem::path backlights = "/sys/class/backlight",
                           LockAnswerWait lockWait = {});

    // The first device by name with a readable level and a range above zero.
    std::optional<BacklightDevice> firstBacklight() const;

    // Fail with the system controls' unavailable without a bus, logind or (for brightness) a backlight device,
    // failed when logind refuses, and a lock with failed when no screen locker answered.
    Status lock() const;
    Status stepBrightness(bool up) const;

private:
    // Whether the session says it is locked, or the screen saver that it is active.
    bool saysLocked(DBusClient& systemBus) const;

    std::string busAddress_;
    std::optional<std::string> sessionBusAddress_;
    std::string session_;
    std::filesystem::path backlights_;
    LockAnswerWait lockWait_;
};

}  // namespace cvn::linux_backend
