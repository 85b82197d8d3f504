#pragma once
// The evdev tap's devices for real: event nodes in /dev/input opened through libevdev, the output through
// libevdev's uinput support on /dev/uinput, and an inotify watch on the folder.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Linux/Evdev/EvdevDevices.hpp"

namespace cvn::linux_backend {

// The number of an event node's name ("event<N>"); none for any other name.
std::optional<unsigned> eventNodeNumber(std::string_view name);
// The event nodes of an input folder, in numeric order; none when the folder cannot be read.
std::vector<std::string> listEventNodes(const std::filesystem::path& folder);

// What the session lets this program do with input devices, for choosing the backend.
struct EvdevAccess {
    std::size_t deviceCount = 0;    // event nodes in the folder
    std::size_t readableCount = 0;  // of those, the ones this process may open for reading
    bool outputWritable = false;    // /dev/uinput can be opened for writing

    bool usable() const { return readableCount > 0 && outputWritable; }
    bool operator==(const EvdevAccess&) const = default;
};

class LibevdevDeviceFolder final : public EvdevDeviceFolder {
public:
    explicit LibevdevDeviceFolder(std::filesystem::path folder = "/dev/input",
                                  std::filesystem::path uinput = "/dev/uinput");

    std::vector<std::string> list() override;
    Result<std::unique_ptr<EvdevDevice>> open(const std::string& path) override;
    Result<std::unique_ptr<EvdevOutput>> createOutput() override;
    Result<std::unique_ptr<EvdevFolderWatch>> watch() override;

    // Opens nothing for long: tries each node for reading and the uinput node for writing.
    EvdevAccess probe() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path uinput_;
};

}  // namespace cvn::linux_backend
