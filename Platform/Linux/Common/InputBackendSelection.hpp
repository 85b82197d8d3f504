#pragma once
// Which backend fills the input tap, chosen once at start. Inside an X11 session the X11 tap serves: it holds back
// only what the rules bind, so a fault in the tap cannot take the user's keyboard away. The evdev tap (which takes
// every keyboard and mouse for itself: swallow anything, change in flight, pixel scrolls) runs where no X server can
// be used, or when the user asks for it with CORVANE_INPUT=evdev. The choice comes back with a name the program can
// show ("evdev" or "X11") and the reason, and the log line says how to switch.

#include <functional>
#include <memory>
#include <string>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Platform/InputTap.hpp"
#include "Platform/Linux/Evdev/LibevdevDevices.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

inline constexpr const char* kEvdevBackendName = "evdev";
inline constexpr const char* kX11BackendName = "X11";
// The environment variable that asks for a backend: "evdev" or "x11" (any case).
inline constexpr const char* kInputBackendVariable = "CORVANE_INPUT";

struct InputBackendChoice {
    std::unique_ptr<InputTap> tap;  // null when neither backend can serve
    std::string name;               // kEvdevBackendName or kX11BackendName
    std::string reason;             // why this one, and how to switch
};

struct InputBackendOptions {
    std::string requested;                                       // the value of CORVANE_INPUT, empty when unset
    std::function<EvdevAccess()> probe;                          // what the session allows
    std::function<std::unique_ptr<InputTap>()> makeEvdev;        // null result: the evdev backend could not start
    std::function<Result<std::unique_ptr<InputTap>>()> makeX11;  // an error: no X server can be used
    std::function<void(const std::string& line)> log;            // optional: told which backend runs and why
};

InputBackendChoice chooseInputBackend(const InputBackendOptions& options);

// The probe of /dev/input and /dev/uinput.
EvdevAccess probeEvdevAccess();
// The evdev tap over the real devices, typing with the keymap the environment and the system configuration name;
// inside an X session it reads the pointer position from the X server.
std::unique_ptr<InputTap> makeEvdevInputTap(const Environment& environment);

// The choice over the real devices and the X server of the session, as CORVANE_INPUT asks.
InputBackendChoice chooseLinuxInputBackend(const Environment& environment,
                                           std::function<void(const std::string& line)> log = {});

}  // namespace cvn::linux_backend
