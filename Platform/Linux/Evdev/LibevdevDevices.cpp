#include "Platform/Linux/Evdev/LibevdevDevices.hpp"

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace cvn::linux_backend {
namespace {

Error evdevError(std::int64_t code, std::string description) {
    return Error{kEvdevErrorDomain, code, std::move(description)};
}

std::string errnoText(int error) {
    return std::strerror(error);
}

class LibevdevDevice final : public EvdevDevice {
public:
    LibevdevDevice(std::string path, int fd, libevdev* device) : path_(std::move(path)), fd_(fd), device_(device) {
        capabilities_.name = libevdev_get_name(device_) ? libevdev_get_name(device_) : "";
        for (unsigned code = 0; code <= KEY_MAX; ++code)
            if (libevdev_has_event_code(device_, EV_KEY, code))
                capabilities_.keys.insert(static_cast<std::uint16_t>(code));
        for (unsigned code = 0; code <= REL_MAX; ++code)
            if (libevdev_has_event_code(device_, EV_REL, code))
                capabilities_.relativeAxes.insert(static_cast<std::uint16_t>(code));
        for (unsigned code = 0; code <= LED_MAX; ++code)
            if (libevdev_has_event_code(device_, EV_LED, code))
                capabilities_.lights.insert(static_cast<std::uint16_t>(code));
        capabilities_.hasAbsoluteAxes = libevdev_has_event_type(device_, EV_ABS);
        capabilities_.hasSwitches = libevdev_has_event_type(device_, EV_SW);
        for (unsigned code : {ABS_X, ABS_Y})
            if (const input_absinfo* info = libevdev_get_abs_info(device_, code))
                capabilities_.absoluteAxes[static_cast<std::uint16_t>(code)] = {info->minimum, info->maximum,
                                                                                info->resolution};
        for (unsigned property = 0; property <= INPUT_PROP_MAX; ++property)
            if (libevdev_has_property(device_, property))
                capabilities_.properties.insert(static_cast<std::uint16_t>(property));
    }
    ~LibevdevDevice() override {
        if (grabbed_) libevdev_grab(device_, LIBEVDEV_UNGRAB);
        libevdev_free(device_);
        ::close(fd_);
    }

    const std::string& path() const override { return path_; }
    const EvdevCapabilities& capabilities() const override { return capabilities_; }
    int fd() const override { return fd_; }

    Batch read() override {
        Batch batch;
        input_event event{};
        while (true) {
            int rc = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_NORMAL, &event);
            if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
                batch.records.push_back(event);
                continue;
            }
            if (rc == LIBEVDEV_READ_STATUS_SYNC) {
                // Events were lost. libevdev brings its own state up to date from the sync records; the tap
                // compares its held keys with heldKeys() instead of replaying them.
                batch.records.push_back(event);  // SYN_DROPPED
                while (libevdev_next_event(device_, LIBEVDEV_READ_FLAG_SYNC, &event) == LIBEVDEV_READ_STATUS_SYNC) {
                }
                input_event report{};
                report.type = EV_SYN;
                report.code = SYN_REPORT;
                batch.records.push_back(report);
                continue;
            }
            if (rc == -EAGAIN || rc == -EINTR) break;
            batch.gone = true;  // -ENODEV when unplugged; other errors do not pass either
            break;
        }
        return batch;
    }

    std::set<std::uint16_t> heldKeys() const override {
        std::set<std::uint16_t> held;
        for (std::uint16_t code : capabilities_.keys)
            if (libevdev_get_event_value(device_, EV_KEY, code) == 1) held.insert(code);
        return held;
    }

    bool capsLockLight() const override {
        return libevdev_has_event_code(device_, EV_LED, LED_CAPSL) &&
               libevdev_get_event_value(device_, EV_LED, LED_CAPSL) == 1;
    }

    void setLight(std::uint16_t light, bool on) override {
        if (capabilities_.lights.count(light))
            libevdev_kernel_set_led_value(device_, light, on ? LIBEVDEV_LED_ON : LIBEVDEV_LED_OFF);
    }

    bool grab() override {
        grabbed_ = libevdev_grab(device_, LIBEVDEV_GRAB) == 0;
        return grabbed_;
    }
    void ungrab() override {
        if (grabbed_) libevdev_grab(device_, LIBEVDEV_UNGRAB);
        grabbed_ = false;
    }

private:
    std::string path_;
    int fd_;
    libevdev* device_;
    EvdevCapabilities capabilities_;
    bool grabbed_ = false;
};

class UinputOutput final : public EvdevOutput {
public:
    UinputOutput(int fd, libevdev* prototype, libevdev_uinput* device)
        : fd_(fd), prototype_(prototype), device_(device) {}
    ~UinputOutput() override {
        // Destroying the device releases whatever it still holds, in the kernel.
        libevdev_uinput_destroy(device_);
        libevdev_free(prototype_);
        ::close(fd_);
    }

    // One system call for the whole batch, not one per record: every event the tap passes comes through here.
    // uinput stamps the events itself, so the records' own times do not matter.
    bool write(const std::vector<input_event>& records) override {
        const auto* bytes = reinterpret_cast<const char*>(records.data());
        std::size_t left = records.size() * sizeof(input_event);
        while (left > 0) {
            const ssize_t written = ::write(fd_, bytes, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
        return true;
    }

    std::string path() const override {
        const char* node = libevdev_uinput_get_devnode(device_);
        return node ? node : "";
    }

    int feedbackFd() const override { return fd_; }

    std::vector<input_event> takeFeedback() override {
        std::vector<input_event> lights;
        input_event events[16];
        while (true) {
            ssize_t length = ::read(fd_, events, sizeof events);
            if (length <= 0) break;
            for (std::size_t i = 0; i < static_cast<std::size_t>(length) / sizeof(input_event); ++i)
                if (events[i].type == EV_LED) lights.push_back(events[i]);
        }
        return lights;
    }

private:
    int fd_;
    libevdev* prototype_;
    libevdev_uinput* device_;
};

class InotifyWatch final : public EvdevFolderWatch {
public:
    InotifyWatch(int fd, std::filesystem::path folder) : fd_(fd), folder_(std::move(folder)) {}
    ~InotifyWatch() override { ::close(fd_); }

    int fd() const override { return fd_; }

    std::vector<std::string> takeChangedPaths() override {
        std::vector<std::string> paths;
        alignas(inotify_event) char buffer[4096];
        while (true) {
            ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0) break;
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                if (event->len > 0) {
                    std::string name(event->name);
                    if (eventNodeNumber(name)) {
                        std::string path = (folder_ / name).string();
                        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
                    }
                }
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return paths;
    }

private:
    int fd_;
    std::filesystem::path folder_;
};

}  // namespace

std::optional<unsigned> eventNodeNumber(std::string_view name) {
    constexpr std::string_view prefix = "event";
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) return std::nullopt;
    unsigned n = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    auto [end, error] = std::from_chars(first, last, n);
    if (error != std::errc() || end != last) return std::nullopt;
    return n;
}

std::vector<std::string> listEventNodes(const std::filesystem::path& folder) {
    std::vector<std::pair<unsigned, std::string>> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (auto n = eventNodeNumber(it->path().filename().string())) found.emplace_back(*n, it->path().string());
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (auto& [n, path] : found) paths.push_back(std::move(path));
    return paths;
}

LibevdevDeviceFolder::LibevdevDeviceFolder(std::filesystem::path folder, std::filesystem::path uinput)
    : folder_(std::move(folder)), uinput_(std::move(uinput)) {}

std::vector<std::string> LibevdevDeviceFolder::list() {
    return listEventNodes(folder_);
}

Result<std::unique_ptr<EvdevDevice>> LibevdevDeviceFolder::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(evdevError(errno, path + ": " + errnoText(errno)));
    libevdev* device = nullptr;
    int rc = libevdev_new_from_fd(fd, &device);
    if (rc < 0) {
        ::close(fd);
        return fail(evdevError(-rc, path + ": " + errnoText(-rc)));
    }
    return std::unique_ptr<EvdevDevice>(std::make_unique<LibevdevDevice>(path, fd, device));
}

Result<std::unique_ptr<EvdevOutput>> LibevdevDeviceFolder::createOutput() {
    int fd = ::open(uinput_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(evdevError(errno, uinput_.string() + ": " + errnoText(errno)));
    libevdev* prototype = libevdev_new();
    libevdev_set_name(prototype, kEvdevOutputName);
    libevdev_enable_event_type(prototype, EV_KEY);
    // Keyboard keys and the mouse buttons; not the joystick, gamepad or tablet ranges, which would make the
    // desktop take the device for one of those.
    for (unsigned code = KEY_ESC; code < BTN_MISC; ++code) libevdev_enable_event_code(prototype, EV_KEY, code, nullptr);
    for (unsigned code = BTN_LEFT; code <= BTN_TASK; ++code)
        libevdev_enable_event_code(prototype, EV_KEY, code, nullptr);
    for (unsigned code = KEY_OK; code < BTN_TRIGGER_HAPPY; ++code)
        libevdev_enable_event_code(prototype, EV_KEY, code, nullptr);
    libevdev_enable_event_type(prototype, EV_REL);
    for (unsigned code : {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES})
        libevdev_enable_event_code(prototype, EV_REL, code, nullptr);
    // The lights, so that the desktop sets them here and the tap can hand them to the keyboards it holds.
    libevdev_enable_event_type(prototype, EV_LED);
    for (unsigned code : {LED_NUML, LED_CAPSL, LED_SCROLLL, LED_COMPOSE, LED_KANA})
        libevdev_enable_event_code(prototype, EV_LED, code, nullptr);
    libevdev_enable_event_type(prototype, EV_MSC);
    libevdev_enable_event_code(prototype, EV_MSC, MSC_SCAN, nullptr);
    libevdev_uinput* device = nullptr;
    int rc = libevdev_uinput_create_from_device(prototype, fd, &device);
    if (rc < 0) {
        libevdev_free(prototype);
        ::close(fd);
        return fail(evdevError(-rc, "uinput: " + errnoText(-rc)));
    }
    return std::unique_ptr<EvdevOutput>(std::make_unique<UinputOutput>(fd, prototype, device));
}

Result<std::unique_ptr<EvdevFolderWatch>> LibevdevDeviceFolder::watch() {
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return fail(evdevError(errno, "inotify: " + errnoText(errno)));
    if (inotify_add_watch(fd, folder_.c_str(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0) {
        int error = errno;
        ::close(fd);
        return fail(evdevError(error, folder_.string() + ": " + errnoText(error)));
    }
    return std::unique_ptr<EvdevFolderWatch>(std::make_unique<InotifyWatch>(fd, folder_));
}

EvdevAccess LibevdevDeviceFolder::probe() const {
    EvdevAccess access;
    for (const std::string& node : listEventNodes(folder_)) {
        ++access.deviceCount;
        int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ++access.readableCount;
            ::close(fd);
        }
    }
    int fd = ::open(uinput_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        access.outputWritable = true;
        ::close(fd);
    }
    return access;
}

}  // namespace cvn::linux_backend
