#pragma once
// Touchpad event streams built by hand, a stand-in device folder that plays them, and a reader of the contact
// records the translator packs.

#include <linux/input.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Platform/MultitouchDevices.hpp"
#include "Platform/Linux/Evdev/EvdevTouchTranslator.hpp"
#include "Platform/Linux/Evdev/TouchpadDescription.hpp"
#include "Platform/Linux/Evdev/TouchpadDirectory.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn::linux_backend::test {

using namespace std::chrono_literals;

// A touchpad 100 mm by 60 mm at 10 units per millimetre, five slots, pressure 0...255.
inline TouchpadAxes touchpadAxes() {
    TouchpadAxes axes;
    axes.x = {0, 1000, 10};
    axes.y = {0, 600, 10};
    axes.pressure = AxisRange{0, 255, 0};
    axes.slotCount = 5;
    return axes;
}

inline TouchpadDescription touchpadDescription(std::string name = "Fixture Touchpad", std::uint16_t bus = BUS_I2C) {
    TouchpadDescription d;
    d.name = std::move(name);
    d.bus = bus;
    d.vendor = 0x04f3;
    d.product = 0x3195;
    d.pointerProperty = true;
    d.buttonpadProperty = true;
    d.fingerTool = true;
    d.trackingIds = true;
    d.positions = true;
    d.axes = touchpadAxes();
    return d;
}

inline TouchpadDescription keyboardDescription() {
    TouchpadDescription d;
    d.name = "Fixture Keyboard";
    d.bus = BUS_I8042;
    return d;
}

// Events in the order a device sends them. Every event of a frame carries the frame's time; report() closes the
// frame and moves the time on.
class TouchStream {
public:
    explicit TouchStream(Duration start = 1000s) : now_(start) {}

    TouchStream& slot(int s) { return abs(ABS_MT_SLOT, s); }
    TouchStream& track(int id) { return abs(ABS_MT_TRACKING_ID, id); }
    TouchStream& lift() { return abs(ABS_MT_TRACKING_ID, -1); }
    TouchStream& at(int x, int y) { return abs(ABS_MT_POSITION_X, x).abs(ABS_MT_POSITION_Y, y); }
    TouchStream& x(int x) { return abs(ABS_MT_POSITION_X, x); }
    TouchStream& y(int y) { return abs(ABS_MT_POSITION_Y, y); }
    TouchStream& pressure(int p) { return abs(ABS_MT_PRESSURE, p); }
    TouchStream& key(std::uint16_t code, int value) { return add(EV_KEY, code, value); }
    TouchStream& abs(std::uint16_t code, int value) { return add(EV_ABS, code, value); }
    TouchStream& report(Duration next = 10ms) {
        add(EV_SYN, SYN_REPORT, 0);
        now_ += next;
        return *this;
    }
    TouchStream& dropped() { return add(EV_SYN, SYN_DROPPED, 0); }
    TouchStream& wait(Duration d) {
        now_ += d;
        return *this;
    }

    Duration now() const { return now_; }
    const std::vector<TouchpadEvent>& events() const { return events_; }
    // The events so far, handed over and forgotten.
    std::vector<TouchpadEvent> take() { return std::exchange(events_, {}); }

private:
    TouchStream& add(std::uint16_t type, std::uint16_t code, int value) {
        events_.push_back({type, code, static_cast<std::int32_t>(value), now_});
        return *this;
    }

    Duration now_;
    std::vector<TouchpadEvent> events_;
};

// One packed record read back whole, ended contacts included.
struct Record {
    std::int32_t state = 0;
    std::int32_t id = 0;
    float x = 0;
    float y = 0;
    float velocityX = 0;
    float velocityY = 0;
    float size = 0;
    float angle = 0;
};

inline std::vector<Record> records(const std::byte* bytes, std::int32_t count) {
    auto u32 = [](const std::byte* p) {
        return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
               std::to_integer<std::uint32_t>(p[2]) << 16 | std::to_integer<std::uint32_t>(p[3]) << 24;
    };
    auto f32 = [&](const std::byte* p) { return std::bit_cast<float>(u32(p)); };
    std::vector<Record> out;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::byte* r = bytes + static_cast<std::size_t>(i) * kContactRecordStride;
        out.push_back({std::bit_cast<std::int32_t>(u32(r + 20)), std::bit_cast<std::int32_t>(u32(r + 24)), f32(r + 32),
                       f32(r + 36), f32(r + 40), f32(r + 44), f32(r + 48), f32(r + 56)});
    }
    return out;
}
inline std::vector<Record> records(const ContactFrame& frame) {
    const std::vector<std::byte> packed = packRecords(frame);
    return records(packed.data(), frame.count());
}

// A device that plays what the test hands it. The test keeps this side; the reader gets a FakeTouchpad on it.
class FakeTouchpadLine {
public:
    explicit FakeTouchpadLine(TouchpadDescription description, SlotSnapshot slots = {})
        : description_(std::move(description)), slots_(std::move(slots)), fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~FakeTouchpadLine() { ::close(fd_); }
    FakeTouchpadLine(const FakeTouchpadLine&) = delete;
    FakeTouchpadLine& operator=(const FakeTouchpadLine&) = delete;

    // Queued for the reader; like the kernel, a device nobody has open keeps no events for a later reader.
    void play(const std::vector<TouchpadEvent>& events) {
        std::lock_guard lock(mutex_);
        if (readers_ == 0) return;
        for (const auto& e : events) items_.push_back({false, e, {}});
        signal();
    }
    // The kernel's queue overflowed at `time`; afterwards the device holds `now`.
    void drop(Duration time, SlotSnapshot now) {
        std::lock_guard lock(mutex_);
        items_.push_back({true, {EV_SYN, SYN_DROPPED, 0, time}, std::move(now)});
        signal();
    }
    // The device's slots from now on, with no loss reported.
    void setSlots(SlotSnapshot now) {
        std::lock_guard lock(mutex_);
        slots_ = std::move(now);
    }
    // Unplugged: what was played is still read, then the device is gone.
    void unplug() {
        std::lock_guard lock(mutex_);
        gone_ = true;
        signal();
    }

    const TouchpadDescription& description() const { return description_; }
    int fd() const { return fd_; }

    // Waits (with a real deadline) until some reader has the device open.
    bool waitUntilOpened(std::chrono::nanoseconds timeout = cvn::test::kRealTimeout) {
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, timeout, [&] { return readers_ > 0; });
    }
    bool isOpen() const {
        std::lock_guard lock(mutex_);
        return readers_ > 0;
    }
    void opened() {
        std::lock_guard lock(mutex_);
        ++readers_;
        opened_.notify_all();
    }
    void closed() {
        std::lock_guard lock(mutex_);
        if (--readers_ == 0) items_.clear();
    }

    TouchpadDevice::Read next(TouchpadEvent& event) {
        std::lock_guard lock(mutex_);
        if (items_.empty()) {
            if (gone_) return TouchpadDevice::Read::gone;
            std::uint64_t count = 0;
            [[maybe_unused]] auto r = ::read(fd_, &count, sizeof count);
            return TouchpadDevice::Read::drained;
        }
        auto item = std::move(items_.front());
        items_.pop_front();
        event = item.event;
        if (!item.dropped) return TouchpadDevice::Read::event;
        slots_ = std::move(item.slots);
        return TouchpadDevice::Read::dropped;
    }
    SlotSnapshot slots() const {
        std::lock_guard lock(mutex_);
        return slots_;
    }

private:
    struct Item {
        bool dropped;
        TouchpadEvent event;
        SlotSnapshot slots;
    };
    void signal() {
        std::uint64_t one = 1;
        [[maybe_unused]] auto w = ::write(fd_, &one, sizeof one);
    }

    const TouchpadDescription description_;
    mutable std::mutex mutex_;
    std::deque<Item> items_;
    SlotSnapshot slots_;
    bool gone_ = false;
    int readers_ = 0;
    std::condition_variable opened_;
    const int fd_;
};

class FakeTouchpad final : public TouchpadDevice {
public:
    explicit FakeTouchpad(std::shared_ptr<FakeTouchpadLine> line) : line_(std::move(line)) { line_->opened(); }
    ~FakeTouchpad() override { line_->closed(); }
    FakeTouchpad(const FakeTouchpad&) = delete;
    FakeTouchpad& operator=(const FakeTouchpad&) = delete;
    const TouchpadDescription& description() const override { return line_->description(); }
    int pollDescriptor() const override { return line_->fd(); }
    Read next(TouchpadEvent& event) override { return line_->next(event); }
    SlotSnapshot slots() const override { return line_->slots(); }

private:
    std::shared_ptr<FakeTouchpadLine> line_;
};

// A device folder the test plugs devices into. Thread-safe: the test changes it while the reader uses it.
class FakeTouchpadDirectory final : public TouchpadDirectory {
public:
    FakeTouchpadDirectory() : changeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~FakeTouchpadDirectory() override { ::close(changeFd_); }

    // Plugs a device in at `node` ("/dev/input/event3"), replacing what was there, and tells the watcher.
    std::shared_ptr<FakeTouchpadLine> plug(const std::string& node, TouchpadDescription description,
                                           SlotSnapshot slots = {}) {
        auto line = std::make_shared<FakeTouchpadLine>(std::move(description), std::move(slots));
        std::lock_guard lock(mutex_);
        nodes_[node] = line;
        signal();
        return line;
    }
    void unplug(const std::string& node) {
        std::shared_ptr<FakeTouchpadLine> line;
        {
            std::lock_guard lock(mutex_);
            if (auto it = nodes_.find(node); it != nodes_.end()) {
                line = it->second;
                nodes_.erase(it);
            }
            signal();
        }
        if (line) line->unplug();
    }
    void setAccessible(bool accessible) {
        std::lock_guard lock(mutex_);
        accessible_ = accessible;
    }
    int opens() const {
        std::lock_guard lock(mutex_);
        return opens_;
    }

    bool accessible() override {
        std::lock_guard lock(mutex_);
        return accessible_ && !nodes_.empty();
    }
    std::vector<std::string> nodes() override {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& [node, line] : nodes_) out.push_back(node);
        return out;
    }
    std::unique_ptr<TouchpadDevice> open(const std::string& node) override {
        std::lock_guard lock(mutex_);
        ++opens_;
        auto it = nodes_.find(node);
        if (!accessible_ || it == nodes_.end()) return nullptr;
        return std::make_unique<FakeTouchpad>(it->second);
    }
    int changeDescriptor() override { return changeFd_; }
    void drainChanges() override {
        std::uint64_t count = 0;
        [[maybe_unused]] auto r = ::read(changeFd_, &count, sizeof count);
    }

private:
    void signal() {
        std::uint64_t one = 1;
        [[maybe_unused]] auto w = ::write(changeFd_, &one, sizeof one);
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<FakeTouchpadLine>> nodes_;  // in name order, as the fixtures name them
    bool accessible_ = true;
    int opens_ = 0;
    const int changeFd_;
};

}  // namespace cvn::linux_backend::test
