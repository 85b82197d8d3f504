#include "Platform/Linux/Common/InputBackendSelection.hpp"

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "Platform/Linux/Evdev/EvdevInputTap.hpp"
#include "Platform/Linux/X11/X11InputTap.hpp"
#include "Platform/Linux/X11/XPointerReader.hpp"

namespace cvn::linux_backend {
namespace {

std::string refusal(const EvdevAccess& access) {
    if (access.deviceCount == 0) return "there are no input devices to read";
    if (access.readableCount == 0)
        return "none of the " + std::to_string(access.deviceCount) + " input devices can be read";
    return "/dev/uinput cannot be written";
}

std::string granted(const EvdevAccess& access) {
    return std::to_string(access.readableCount) + " of " + std::to_string(access.deviceCount) +
           " input devices can be read and /dev/uinput can be written";
}

// The evdev tap, or why not.
std::unique_ptr<InputTap> tryEvdev(const InputBackendOptions& options, std::string& why) {
    const EvdevAccess access = options.probe ? options.probe() : EvdevAccess{};
    if (!access.usable()) {
        why = refusal(access);
        return nullptr;
    }
    std::unique_ptr<InputTap> tap = options.makeEvdev ? options.makeEvdev() : nullptr;
    why = tap ? granted(access) : "the evdev backend could not start";
    return tap;
}

std::unique_ptr<InputTap> tryX11(const InputBackendOptions& options, std::string& why) {
    if (!options.makeX11) {
        why = "the X11 backend is not available";
        return nullptr;
    }
    auto made = options.makeX11();
    if (!made) {
        why = made.error().description;
        return nullptr;
    }
    return std::move(made).value();
}

}  // namespace

InputBackendChoice chooseInputBackend(const InputBackendOptions& options) {
    const std::string asked = unicode::lowercased(options.requested);
    const std::string switchToEvdev =
        std::string("set ") + kInputBackendVariable + "=evdev to take every keyboard and mouse through evdev instead";
    InputBackendChoice choice;
    std::string evdevWhy, x11Why;
    if (asked == kEvdevBackendName) {
        choice.tap = tryEvdev(options, evdevWhy);
        if (choice.tap) {
            choice.name = kEvdevBackendName;
            choice.reason = std::string("asked for by ") + kInputBackendVariable + "=evdev; " + evdevWhy + "; unset " +
                            kInputBackendVariable + " to use the X server";
        } else {
            choice.tap = tryX11(options, x11Why);
            choice.name = kX11BackendName;
            choice.reason = std::string(kInputBackendVariable) + "=evdev asks for evdev, but " + evdevWhy;
            if (!choice.tap) choice.reason += "; the X server cannot be used either: " + x11Why;
        }
    } else {
        choice.tap = tryX11(options, x11Why);
        if (choice.tap) {
            choice.name = kX11BackendName;
            choice.reason = "the session's X server; " + switchToEvdev;
        } else {
            choice.tap = tryEvdev(options, evdevWhy);
            choice.name = kEvdevBackendName;
            choice.reason = "no X server can be used (" + x11Why + "); ";
            choice.reason += choice.tap ? evdevWhy : "and the evdev backend cannot serve: " + evdevWhy;
        }
        if (!asked.empty() && asked != "x11")
            choice.reason += "; " + std::string(kInputBackendVariable) + "=" + options.requested +
                             " names no backend (evdev or x11)";
    }
    if (options.log)
        options.log("Input backend: " + (choice.tap ? choice.name : std::string("none")) + " (" + choice.reason + ")");
    return choice;
}

EvdevAccess probeEvdevAccess() {
    return LibevdevDeviceFolder().probe();
}

std::unique_ptr<InputTap> makeEvdevInputTap(const Environment& environment) {
    EvdevInputTapOptions options;
    options.keymap = EvdevKeymap::compile(XkbNames::fromSystem(environment), EvdevKeymap::localeFrom(environment));
    if (auto reader = XPointerReader::open(environment)) {
        std::shared_ptr<XPointerReader> shared = std::move(reader).value();
        options.pointerSource = [shared] { return shared->position(); };
    }
    return std::make_unique<EvdevInputTap>(std::make_unique<LibevdevDeviceFolder>(), std::move(options));
}

InputBackendChoice chooseLinuxInputBackend(const Environment& environment,
                                           std::function<void(const std::string& line)> log) {
    InputBackendOptions options;
    options.requested = environment.get(kInputBackendVariable).value_or("");
    options.probe = probeEvdevAccess;
    options.makeEvdev = [&environment] { return makeEvdevInputTap(environment); };
    options.makeX11 = [&environment]() -> Result<std::unique_ptr<InputTap>> {
        auto opened = X11InputTap::open(environment);
        if (!opened) return fail(opened.error());
        return std::unique_ptr<InputTap>(std::move(opened).value());
    };
    options.log = std::move(log);
    return chooseInputBackend(options);
}

}  // namespace cvn::linux_backend
