#pragma once
// Which backend fills the input tap, chosen once at start: evdev and uinput where the session lets this program
// read the input devices and write /dev/uinput (the full tap: swallow anything, change in flight, pixel scrolls),
// else X11. The choice comes back with a name the program can show ("evdev" or "X11") and the reason.

#include <functional>
#include <memory>
#include <string>

#include "CVNKit/Platform/InputTap.hpp"
#include "Platform/Linux/Evdev/LibevdevDevices.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

inline constexpr const char* kEvdevBackendName = "evdev";
inline constexpr const char* kX11BackendName = "X11";

struct InputBackendChoice {
    std::unique_ptr<InputTap> tap;  // null only when the X11 factory made none
    std::string name;               // kEvdevBackendName or kX11BackendName
    std::string reason;             // one sentence: why this one
};

struct InputBackendOptions {
    std::function<EvdevAccess()> probe;                    // what the session allows
    std::function<std::unique_ptr<InputTap>()> makeEvdev;  // null result: X11 serves instead
    std::function<std::unique_ptr<InputTap>()> makeX11;
    std::function<void(const std::string& line)> log;  // optional: told which backend runs and why
};

InputBackendChoice chooseInputBackend(const InputBackendOptions& options);

// The probe of /dev/input and /dev/uinput.
EvdevAccess probeEvdevAccess();
// The evdev tap over the real devices, typing with the keymap the environment and the system configuration name.
std::unique_ptr<InputTap> makeEvdevInputTap(const Environment& environment);

// The choice over the real devices and the X server of the session. When neither can serve, the tap is null and
// the reason says why the X server could not be used.
InputBackendChoice chooseLinuxInputBackend(const Environment& environment,
                                           std::function<void(const std::string& line)> log = {});

}  // namespace cvn::linux_backend
