#pragma once
// Fixture devices for the evdev tap: event nodes whose records the test writes, an output that keeps what it is
// sent, and a folder where nodes appear and go. Each fixture signals readability through an eventfd, so the tap
// thread's descriptor watches run as they do over real devices.

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/Linux/Evdev/EvdevDevices.hpp"
#include "Platform/Linux/Evdev/EvdevTranslator.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn::linux_backend::test {

inline input_event ev(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    return evdevRecord(type, code, value);
}
inline input_event key(std::uint16_t code, std::int32_t value) {
    return ev(EV_KEY, code, value);
}
inline input_event rel(std::uint16_t code, std::int32_t value) {
    return ev(EV_REL, code, value);
}
inline input_event abs(std::uint16_t code, std::int32_t value) {
    return ev(EV_ABS, code, value);
}
inline input_event syn() {
    return ev(EV_SYN, SYN_REPORT, 0);
}
inline input_event dropped() {
    return ev(EV_SYN, SYN_DROPPED, 0);
}

inline EvdevCapabilities keyboardCapabilities(std::string name = "Fixture keyboard") {
    EvdevCapabilities c;
    c.name = std::move(name);
    for (std::uint16_t code = KEY_ESC; code <= KEY_MICMUTE; ++code) c.keys.insert(code);
    c.lights = {LED_NUML, LED_CAPSL, LED_SCROLLL};
    return c;
}

inline EvdevCapabilities mouseCapabilities(std::string name = "Fixture mouse") {
    EvdevCapabilities c;
    c.name = std::move(name);
    for (std::uint16_t code = BTN_LEFT; code <= BTN_TASK; ++code) c.keys.insert(code);
    c.relativeAxes = {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES};
    return c;
}

inline EvdevCapabilities touchpadCapabilities() {
    EvdevCapabilities c;
    c.name = "Fixture touchpad";
    c.keys = {BTN_LEFT, BTN_TOUCH, BTN_TOOL_FINGER};
    c.hasAbsoluteAxes = true;
    c.absoluteAxes = {{ABS_X, {0, 1000, 0}}, {ABS_Y, {0, 700, 0}}};
    c.properties = {INPUT_PROP_POINTER};
    return c;
}

// What the test and the tap thread share about one node.
struct FixtureNode {
    explicit FixtureNode(EvdevCapabilities caps)
        : capabilities(std::move(caps)), fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~FixtureNode() { ::close(fd); }

    // Records as one batch (frames end with syn()); the held keys follow the key records.
    void send(std::vector<input_event> records) {
        std::lock_guard lock(mutex);
        for (const auto& r : records) {
            pending.push_back(r);
            if (r.type == EV_KEY && r.value == 1) held.insert(r.code);
            if (r.type == EV_KEY && r.value == 0) held.erase(r.code);
        }
        signal();
    }
    // Records lost in the kernel: the tap reads SYN_DROPPED and the state the keys are in now.
    void loseEvents(std::set<std::uint16_t> heldNow) {
        std::lock_guard lock(mutex);
        held = std::move(heldNow);
        pending.push_back(dropped());
        pending.push_back(syn());
        signal();
    }
    void unplug() {
        std::lock_guard lock(mutex);
        gone = true;
        signal();
    }
    void setHeld(std::set<std::uint16_t> keys) {
        std::lock_guard lock(mutex);
        held = std::move(keys);
    }
    bool isGrabbed() const {
        std::lock_guard lock(mutex);
        return grabbed;
    }
    std::map<std::uint16_t, bool> lightsSet() const {
        std::lock_guard lock(mutex);
        return lights;
    }
    void signal() {
        std::uint64_t one = 1;
        (void)!::write(fd, &one, sizeof one);
    }

    const EvdevCapabilities capabilities;
    const int fd;
    mutable std::mutex mutex;
    std::deque<input_event> pending;
    std::set<std::uint16_t> held;
    bool gone = false;
    bool grabbed = false;
    bool capsLight = false;
    std::map<std::uint16_t, bool> lights;  // as the tap set them
};

class FixtureDevice final : public EvdevDevice {
public:
    FixtureDevice(std::string path, std::shared_ptr<FixtureNode> node)
        : path_(std::move(path)), node_(std::move(node)) {}
    ~FixtureDevice() override { ungrab(); }

    const std::string& path() const override { return path_; }
    const EvdevCapabilities& capabilities() const override { return node_->capabilities; }
    int fd() const override { return node_->fd; }
    Batch read() override {
        std::uint64_t count;
        (void)!::read(node_->fd, &count, sizeof count);
        std::lock_guard lock(node_->mutex);
        Batch batch;
        batch.records.assign(node_->pending.begin(), node_->pending.end());
        node_->pending.clear();
        batch.gone = node_->gone;
        if (node_->gone) node_->signal();  // a gone device stays readable, as a real one does
        return batch;
    }
    std::set<std::uint16_t> heldKeys() const override {
        std::lock_guard lock(node_->mutex);
        return node_->held;
    }
    bool capsLockLight() const override {
        std::lock_guard lock(node_->mutex);
        return node_->capsLight;
    }
    void setLight(std::uint16_t light, bool on) override {
        std::lock_guard lock(node_->mutex);
        node_->lights[light] = on;
    }
    bool grab() override {
        std::lock_guard lock(node_->mutex);
        node_->grabbed = true;
        return true;
    }
    void ungrab() override {
        std::lock_guard lock(node_->mutex);
        node_->grabbed = false;
    }

private:
    std::string path_;
    std::shared_ptr<FixtureNode> node_;
};

// Keeps every record it is sent; the desktop's light changes come back from it.
struct FixtureSink {
    FixtureSink() = default;
    ~FixtureSink() { ::close(feedbackFd); }
    // The desktop sets a light on the output device.
    void setLightFromDesktop(std::uint16_t light, bool on) {
        std::lock_guard lock(mutex);
        feedback.push_back(ev(EV_LED, light, on ? 1 : 0));
        std::uint64_t one = 1;
        (void)!::write(feedbackFd, &one, sizeof one);
    }
    void add(const std::vector<input_event>& records) {
        std::lock_guard lock(mutex);
        for (const auto& r : records) this->records.push_back(r);
        changed.notify_all();
    }
    std::vector<input_event> all() const {
        std::lock_guard lock(mutex);
        return records;
    }
    // Waits until the records hold this key motion.
    bool waitForKey(std::uint16_t code, std::int32_t value, std::size_t occurrences = 1) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, cvn::test::kRealTimeout, [&] {
            std::size_t n = 0;
            for (const auto& r : records)
                if (r.type == EV_KEY && r.code == code && r.value == value) ++n;
            return n >= occurrences;
        });
    }
    bool waitFor(const std::function<bool(const std::vector<input_event>&)>& done) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, cvn::test::kRealTimeout, [&] { return done(records); });
    }

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<input_event> records;
    bool failWrites = false;
    std::vector<input_event> feedback;
    int feedbackFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
};

class FixtureOutput final : public EvdevOutput {
public:
    explicit FixtureOutput(std::shared_ptr<FixtureSink> sink) : sink_(std::move(sink)) {}
    bool write(const std::vector<input_event>& records) override {
        {
            std::lock_guard lock(sink_->mutex);
            if (sink_->failWrites) return false;
        }
        sink_->add(records);
        return true;
    }
    std::string path() const override { return "/dev/input/event99"; }
    int feedbackFd() const override { return sink_->feedbackFd; }
    std::vector<input_event> takeFeedback() override {
        std::uint64_t count;
        (void)!::read(sink_->feedbackFd, &count, sizeof count);
        std::lock_guard lock(sink_->mutex);
        return std::exchange(sink_->feedback, {});
    }

private:
    std::shared_ptr<FixtureSink> sink_;
};

// A folder of nodes the test adds and removes.
class FixtureFolder final : public EvdevDeviceFolder {
public:
    struct Shared {
        std::mutex mutex;
        std::map<std::string, std::shared_ptr<FixtureNode>> nodes;
        std::set<std::string> unreadable;
        std::vector<std::string> changed;
        int watchFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        bool outputRefused = false;
        std::shared_ptr<FixtureSink> sink = std::make_shared<FixtureSink>();
        ~Shared() { ::close(watchFd); }
    };

    explicit FixtureFolder(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    std::vector<std::string> list() override {
        std::lock_guard lock(shared_->mutex);
        std::vector<std::string> paths;
        for (const auto& [path, node] : shared_->nodes) paths.push_back(path);
        for (const auto& path : shared_->unreadable) paths.push_back(path);
        return paths;
    }
    Result<std::unique_ptr<EvdevDevice>> open(const std::string& path) override {
        std::lock_guard lock(shared_->mutex);
        auto found = shared_->nodes.find(path);
        if (found == shared_->nodes.end()) return fail(kEvdevErrorDomain, 13, path + ": Permission denied");
        return std::unique_ptr<EvdevDevice>(std::make_unique<FixtureDevice>(path, found->second));
    }
    Result<std::unique_ptr<EvdevOutput>> createOutput() override {
        std::lock_guard lock(shared_->mutex);
        if (shared_->outputRefused) return fail(kEvdevErrorDomain, 13, "/dev/uinput: Permission denied");
        return std::unique_ptr<EvdevOutput>(std::make_unique<FixtureOutput>(shared_->sink));
    }
    Result<std::unique_ptr<EvdevFolderWatch>> watch() override {
        class Watch final : public EvdevFolderWatch {
        public:
            explicit Watch(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
            int fd() const override { return shared_->watchFd; }
            std::vector<std::string> takeChangedPaths() override {
                std::uint64_t count;
                (void)!::read(shared_->watchFd, &count, sizeof count);
                std::lock_guard lock(shared_->mutex);
                return std::exchange(shared_->changed, {});
            }

        private:
            std::shared_ptr<Shared> shared_;
        };
        return std::unique_ptr<EvdevFolderWatch>(std::make_unique<Watch>(shared_));
    }

private:
    std::shared_ptr<Shared> shared_;
};

// The test's side of a fixture folder.
struct FixtureDesk {
    std::shared_ptr<FixtureFolder::Shared> shared = std::make_shared<FixtureFolder::Shared>();

    std::unique_ptr<EvdevDeviceFolder> folder() const { return std::make_unique<FixtureFolder>(shared); }
    // A node present from the start.
    std::shared_ptr<FixtureNode> add(const std::string& path, EvdevCapabilities capabilities) {
        auto node = std::make_shared<FixtureNode>(std::move(capabilities));
        std::lock_guard lock(shared->mutex);
        shared->nodes[path] = node;
        return node;
    }
    // A node that appears while the tap runs.
    std::shared_ptr<FixtureNode> plugIn(const std::string& path, EvdevCapabilities capabilities) {
        auto node = add(path, std::move(capabilities));
        std::lock_guard lock(shared->mutex);
        shared->changed.push_back(path);
        std::uint64_t one = 1;
        (void)!::write(shared->watchFd, &one, sizeof one);
        return node;
    }
    FixtureSink& sink() const { return *shared->sink; }
};

}  // namespace cvn::linux_backend::test
