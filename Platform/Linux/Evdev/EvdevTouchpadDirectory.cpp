#include "Platform/Linux/Evdev/EvdevTouchpadDirectory.hpp"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <system_error>
#include <utility>

#include "Platform/Linux/Evdev/LibevdevDevices.hpp"

namespace cvn::linux_backend {

namespace {

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

std::optional<AxisRange> axis(const libevdev* dev, unsigned code) {
    const input_absinfo* info = libevdev_get_abs_info(dev, code);
    if (!info) return std::nullopt;
    return AxisRange{info->minimum, info->maximum, info->resolution};
}

TouchpadDescription describe(const libevdev* dev, std::string driver) {
    TouchpadDescription d;
    d.driver = std::move(driver);
    d.name = text(libevdev_get_name(dev));
    d.phys = text(libevdev_get_phys(dev));
    d.uniq = text(libevdev_get_uniq(dev));
    d.bus = static_cast<std::uint16_t>(libevdev_get_id_bustype(dev));
    d.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(dev));
    d.product = static_cast<std::uint16_t>(libevdev_get_id_product(dev));
    d.version = static_cast<std::uint16_t>(libevdev_get_id_version(dev));
    d.pointerProperty = libevdev_has_property(dev, INPUT_PROP_POINTER) == 1;
    d.buttonpadProperty = libevdev_has_property(dev, INPUT_PROP_BUTTONPAD) == 1;
    d.directProperty = libevdev_has_property(dev, INPUT_PROP_DIRECT) == 1;
    d.semiMultitouch = libevdev_has_property(dev, INPUT_PROP_SEMI_MT) == 1;
    d.fingerTool = libevdev_has_event_code(dev, EV_KEY, BTN_TOOL_FINGER) == 1;
    d.trackingIds = libevdev_has_event_code(dev, EV_ABS, ABS_MT_TRACKING_ID) == 1;
    auto x = axis(dev, ABS_MT_POSITION_X);
    auto y = axis(dev, ABS_MT_POSITION_Y);
    d.positions = x && y;
    if (x) d.axes.x = *x;
    if (y) d.axes.y = *y;
    d.axes.pressure = axis(dev, ABS_MT_PRESSURE);
    d.axes.touchMajor = axis(dev, ABS_MT_TOUCH_MAJOR);
    d.axes.orientation = axis(dev, ABS_MT_ORIENTATION);
    d.axes.slotCount = std::max(libevdev_get_num_slots(dev), 0);
    return d;
}

Duration eventTime(const input_event& ev) {
    return std::chrono::seconds(ev.input_event_sec) + std::chrono::microseconds(ev.input_event_usec);
}

class LibevdevTouchpad final : public TouchpadDevice {
public:
    LibevdevTouchpad(int fd, libevdev* dev, std::string driver)
        : fd_(fd), dev_(dev), description_(describe(dev, std::move(driver))) {}
    ~LibevdevTouchpad() override {
        libevdev_free(dev_);
        ::close(fd_);
    }
    LibevdevTouchpad(const LibevdevTouchpad&) = delete;
    LibevdevTouchpad& operator=(const LibevdevTouchpad&) = delete;

    const TouchpadDescription& description() const override { return description_; }
    int pollDescriptor() const override { return fd_; }

    Read next(TouchpadEvent& event) override {
        if (gone_) return Read::gone;
        input_event ev{};
        int rc = 0;
        do {
            rc = libevdev_next_event(dev_, LIBEVDEV_READ_FLAG_NORMAL, &ev);
        } while (rc == -EINTR);
        if (rc == -EAGAIN) return Read::drained;
        if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
            event = {ev.type, ev.code, ev.value, eventTime(ev)};
            return Read::event;
        }
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // libevdev has read the device's state back; its replayed differences are not needed, only the slots.
            event = {ev.type, ev.code, ev.value, eventTime(ev)};
            input_event synced{};
            int more = 0;
            do {
                more = libevdev_next_event(dev_, LIBEVDEV_READ_FLAG_SYNC, &synced);
            } while (more == LIBEVDEV_READ_STATUS_SYNC || more == -EINTR);
            if (more != -EAGAIN && more != LIBEVDEV_READ_STATUS_SUCCESS) {
                gone_ = true;
                return Read::gone;
            }
            return Read::dropped;
        }
        // ENODEV once unplugged; any other failure leaves the device unreadable as well.
        gone_ = true;
        return Read::gone;
    }

    SlotSnapshot slots() const override {
        SlotSnapshot snapshot;
        const int count = std::max(libevdev_get_num_slots(dev_), 0);
        snapshot.currentSlot = libevdev_get_current_slot(dev_);
        snapshot.slots.resize(static_cast<std::size_t>(count));
        for (int s = 0; s < count; ++s) {
            auto& slot = snapshot.slots[static_cast<std::size_t>(s)];
            auto value = [&](unsigned code) { return libevdev_get_slot_value(dev_, static_cast<unsigned>(s), code); };
            slot.trackingId = value(ABS_MT_TRACKING_ID);
            if (slot.trackingId < 0) slot.trackingId = -1;
            slot.x = value(ABS_MT_POSITION_X);
            slot.y = value(ABS_MT_POSITION_Y);
            slot.pressure = value(ABS_MT_PRESSURE);
            slot.touchMajor = value(ABS_MT_TOUCH_MAJOR);
            slot.orientation = value(ABS_MT_ORIENTATION);
        }
        return snapshot;
    }

private:
    int fd_;
    libevdev* dev_;
    TouchpadDescription description_;
    bool gone_ = false;
};

}  // namespace

EvdevTouchpadDirectory::EvdevTouchpadDirectory(std::filesystem::path folder, std::filesystem::path sysfsInput)
    : folder_(std::move(folder)), sysfsInput_(std::move(sysfsInput)) {}

std::string EvdevTouchpadDirectory::driverOf(const std::filesystem::path& sysfsInput, const std::string& nodeName) {
    // eventN/device is the input device; its own device is the one a driver is bound to.
    std::error_code error;
    auto link = std::filesystem::read_symlink(sysfsInput / nodeName / "device" / "device" / "driver", error);
    return error ? std::string() : link.filename().string();
}

EvdevTouchpadDirectory::~EvdevTouchpadDirectory() {
    if (inotifyFd_ >= 0) ::close(inotifyFd_);
}

std::vector<std::string> EvdevTouchpadDirectory::nodes() {
    return listEventNodes(folder_);
}

bool EvdevTouchpadDirectory::accessible() {
    for (const auto& node : nodes()) {
        const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

std::unique_ptr<TouchpadDevice> EvdevTouchpadDirectory::open(const std::string& node) {
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    libevdev* dev = nullptr;
    if (libevdev_new_from_fd(fd, &dev) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Event times on the clock the frames' differences are measured on; a kernel that refuses keeps its own.
    libevdev_set_clock_id(dev, CLOCK_MONOTONIC);
    const auto nodeName = std::filesystem::path(node).filename().string();
    return std::make_unique<LibevdevTouchpad>(fd, dev, driverOf(sysfsInput_, nodeName));
}

int EvdevTouchpadDirectory::changeDescriptor() {
    if (!watchTried_) {
        watchTried_ = true;
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Nodes appear, and become readable once their permissions are set.
        if (fd >= 0 && inotify_add_watch(fd, folder_.c_str(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO | IN_DELETE) >= 0) {
            inotifyFd_ = fd;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    return inotifyFd_;
}

void EvdevTouchpadDirectory::drainChanges() {
    if (inotifyFd_ < 0) return;
    alignas(inotify_event) char buffer[4096];
    while (true) {
        const ssize_t n = ::read(inotifyFd_, buffer, sizeof buffer);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
}

}  // namespace cvn::linux_backend
