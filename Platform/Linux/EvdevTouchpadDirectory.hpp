#pragma once
// The event nodes of an input folder (/dev/input) read through libevdev: event<N> nodes in numeric order, changes
// watched with inotify, each device opened non-blocking with the monotonic clock set on it (EVIOCSCLOCKID).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Linux/TouchpadDirectory.hpp"

namespace cvn::linux_backend {

class EvdevTouchpadDirectory final : public TouchpadDirectory {
public:
    explicit EvdevTouchpadDirectory(std::filesystem::path folder = "/dev/input");
    ~EvdevTouchpadDirectory() override;
    EvdevTouchpadDirectory(const EvdevTouchpadDirectory&) = delete;
    EvdevTouchpadDirectory& operator=(const EvdevTouchpadDirectory&) = delete;

    bool accessible() override;
    std::vector<std::string> nodes() override;
    std::unique_ptr<TouchpadDevice> open(const std::string& node) override;
    int changeDescriptor() override;
    void drainChanges() override;

private:
    std::filesystem::path folder_;
    int inotifyFd_ = -1;
    bool watchTried_ = false;
};

}  // namespace cvn::linux_backend
