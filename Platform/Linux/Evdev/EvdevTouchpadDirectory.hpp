#pragma once
// The event nodes of an input folder (/dev/input) read through libevdev: event<N> nodes in numeric order, changes
// watched with inotify, each device opened non-blocking with the monotonic clock set on it (EVIOCSCLOCKID), its
// driver read from sysfs.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Linux/Evdev/TouchpadDirectory.hpp"

namespace cvn::linux_backend {

class EvdevTouchpadDirectory final : public TouchpadDirectory {
public:
    // `sysfsInput` is where the kernel describes the nodes, with each device's driver.
    explicit EvdevTouchpadDirectory(std::filesystem::path folder = "/dev/input",
                                    std::filesystem::path sysfsInput = "/sys/class/input");
    ~EvdevTouchpadDirectory() override;
    EvdevTouchpadDirectory(const EvdevTouchpadDirectory&) = delete;
    EvdevTouchpadDirectory& operator=(const EvdevTouchpadDirectory&) = delete;

    bool accessible() override;
    std::vector<std::string> nodes() override;
    std::unique_ptr<TouchpadDevice> open(const std::string& node) override;
    int changeDescriptor() override;
    void drainChanges() override;

    // The name of the driver of the device behind an event node ("event5"); empty when the kernel does not say.
    static std::string driverOf(const std::filesystem::path& sysfsInput, const std::string& nodeName);

private:
    std::filesystem::path folder_;
    std::filesystem::path sysfsInput_;
    int inotifyFd_ = -1;
    bool watchTried_ = false;
};

}  // namespace cvn::linux_backend
