#include "Platform/Linux/Common/InputBackendSelection.hpp"

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Evdev/EvdevInputTap.hpp"
#include "Platform/Linux/X11/X11InputTap.hpp"

namespace cvn::linux_backend {
namespace {

std::string refusal(const EvdevAccess& access) {
    if (access.deviceCount == 0) return "there are no input devices to read";
    if (access.readableCount == 0)
        return "none of the " + std::to_string(access.deviceCount) + " input devices can be read";
    return "/dev/uinput cannot be written";
}

}  // namespace

InputBackendChoice chooseInputBackend(const InputBackendOptions& options) {
    InputBackendChoice choice;
    const EvdevAccess access = options.probe ? options.probe() : EvdevAccess{};
    if (access.usable() && options.makeEvdev) {
        choice.tap = options.makeEvdev();
        if (choice.tap) {
            choice.name = kEvdevBackendName;
            choice.reason = std::to_string(access.readableCount) + " of " + std::to_string(access.deviceCount) +
                            " input devices can be read and /dev/uinput can be written";
        } else {
            choice.reason = "the evdev backend could not start";
        }
    } else {
        choice.reason = access.usable() ? "the evdev backend is not available" : refusal(access);
    }
    if (!choice.tap) {
        choice.name = kX11BackendName;
        if (options.makeX11) choice.tap = options.makeX11();
    }
    if (options.log) options.log("Input backend: " + choice.name + " (" + choice.reason + ")");
    return choice;
}

EvdevAccess probeEvdevAccess() {
    return LibevdevDeviceFolder().probe();
}

std::unique_ptr<InputTap> makeEvdevInputTap(const Environment& environment) {
    EvdevInputTapOptions options;
    options.keymap = EvdevKeymap::compile(XkbNames::fromSystem(environment), EvdevKeymap::localeFrom(environment));
    return std::make_unique<EvdevInputTap>(std::make_unique<LibevdevDeviceFolder>(), std::move(options));
}

InputBackendChoice chooseLinuxInputBackend(const Environment& environment,
                                           std::function<void(const std::string& line)> log) {
    std::string x11Failure;
    InputBackendOptions options;
    options.probe = probeEvdevAccess;
    options.makeEvdev = [&environment] { return makeEvdevInputTap(environment); };
    options.makeX11 = [&environment, &x11Failure]() -> std::unique_ptr<InputTap> {
        auto opened = X11InputTap::open(environment);
        if (!opened) {
            x11Failure = opened.error().description;
            return nullptr;
        }
        return std::move(opened).value();
    };
    InputBackendChoice choice = chooseInputBackend(options);
    if (!choice.tap) choice.reason += "; the X server cannot be used: " + x11Failure;
    if (log) log("Input backend: " + (choice.tap ? choice.name : std::string("none")) + " (" + choice.reason + ")");
    return choice;
}

}  // namespace cvn::linux_backend
