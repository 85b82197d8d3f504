#include "Platform/Linux/Evdev/EvdevMultitouch.hpp"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "Platform/Linux/Evdev/EvdevTouchpadDirectory.hpp"

namespace cvn::linux_backend {

namespace detail {

class EvdevTouchHub;

// A listed device. Valid as long as it is referenced, whether or not the device is still there.
class Touchpad final : public MultitouchDevice {
public:
    Touchpad(std::shared_ptr<EvdevTouchHub> hub, std::uint64_t serial, TouchpadDescription description)
        : hub(std::move(hub)), serial(serial), description(std::move(description)) {}
    ~Touchpad() override;

    const std::shared_ptr<EvdevTouchHub> hub;
    const std::uint64_t serial;
    const TouchpadDescription description;  // as first listed
};

class EvdevTouchHub final : public std::enable_shared_from_this<EvdevTouchHub> {
public:
    explicit EvdevTouchHub(std::shared_ptr<TouchpadDirectory> directory)
        : directory_(std::move(directory)), queue_(std::make_unique<SerialQueue>("com.corvane.evdev.multitouch")) {}

    SerialQueue& queue() { return *queue_; }

    // On the queue.
    bool accessible() { return directory_->accessible(); }
    std::vector<MultitouchDeviceHandle> list();

    // Any thread.
    void registerCallback(std::uint64_t serial, ContactFrameCallback callback);
    void registerCallback(std::uint64_t serial, TouchFrameCallback callback);
    void setStarted(std::uint64_t serial, bool started);
    void forget(std::uint64_t serial);

private:
    struct Control {
        std::vector<ContactFrameCallback> callbacks;
        std::vector<TouchFrameCallback> decodedCallbacks;
        bool started = false;
    };
    // What the reader thread alone touches for one device.
    struct Reader {
        std::weak_ptr<Touchpad> handle;
        TouchpadDescription description;
        std::string node;                        // empty while the device is away
        std::unique_ptr<TouchpadDevice> device;  // null while the device is away
        std::optional<EvdevTouchTranslator> translator;
        ScopedCancellable watch;  // last, so it goes before the device closes its descriptor
    };

    static constexpr int kEventsPerWake = 512;  // then the other devices get their turn

    bool attach(std::uint64_t serial, Reader& reader, std::string node, std::unique_ptr<TouchpadDevice> device);
    void detach(Reader& reader);
    void readAvailable(std::uint64_t serial);
    void deliver(std::uint64_t serial, const std::shared_ptr<Touchpad>& handle,
                 const std::vector<ContactFrame>& frames);
    void watchForChanges();
    void onChanges();
    Reader* readerOnNode(const std::string& node);
    Reader* awayReaderLike(const TouchpadDescription& description, std::uint64_t& serial);

    std::shared_ptr<TouchpadDirectory> directory_;
    Guarded<std::unordered_map<std::uint64_t, Control>> control_;
    // The reader thread's own.
    std::map<std::uint64_t, Reader> readers_;
    std::uint64_t nextSerial_ = 1;
    ScopedCancellable changeWatch_;
    // Last: it goes first, so no job runs while the rest is taken apart.
    std::unique_ptr<SerialQueue> queue_;
};

Touchpad::~Touchpad() {
    hub->forget(serial);
}

namespace {

template <class Callback>
void addOnce(std::vector<Callback>& callbacks, Callback callback) {
    if (std::ranges::find(callbacks, callback) == callbacks.end()) callbacks.push_back(callback);
}

}  // namespace

void EvdevTouchHub::registerCallback(std::uint64_t serial, ContactFrameCallback callback) {
    if (!callback) return;
    control_.withLock([&](auto& control) {
        if (auto it = control.find(serial); it != control.end()) addOnce(it->second.callbacks, callback);
    });
}

void EvdevTouchHub::registerCallback(std::uint64_t serial, TouchFrameCallback callback) {
    if (!callback) return;
    control_.withLock([&](auto& control) {
        if (auto it = control.find(serial); it != control.end()) addOnce(it->second.decodedCallbacks, callback);
    });
}

void EvdevTouchHub::setStarted(std::uint64_t serial, bool started) {
    control_.withLock([&](auto& control) {
        if (auto it = control.find(serial); it != control.end()) it->second.started = started;
    });
}

void EvdevTouchHub::forget(std::uint64_t serial) {
    control_.withLock([&](auto& control) { control.erase(serial); });
    // Always later, never inside whatever job dropped the last reference: that job may be walking the readers.
    queue_->post([weak = weak_from_this(), serial] {
        if (auto hub = weak.lock()) hub->readers_.erase(serial);
    });
}

EvdevTouchHub::Reader* EvdevTouchHub::readerOnNode(const std::string& node) {
    for (auto& [serial, reader] : readers_) {
        if (reader.device && reader.node == node) return &reader;
    }
    return nullptr;
}

EvdevTouchHub::Reader* EvdevTouchHub::awayReaderLike(const TouchpadDescription& description, std::uint64_t& serial) {
    for (auto& [s, reader] : readers_) {
        if (reader.device || reader.handle.expired()) continue;
        if (!TouchpadRules::sameDevice(reader.description, description)) continue;
        serial = s;
        return &reader;
    }
    return nullptr;
}

std::vector<MultitouchDeviceHandle> EvdevTouchHub::list() {
    watchForChanges();
    std::vector<MultitouchDeviceHandle> devices;
    for (const auto& node : directory_->nodes()) {
        if (Reader* known = readerOnNode(node)) {
            if (auto handle = known->handle.lock()) {
                devices.push_back(std::move(handle));
                continue;
            }
            // Its last handle went; the reader is being dropped. The node is opened afresh below.
            detach(*known);
        }
        auto device = directory_->open(node);
        if (!device || !TouchpadRules::isTouchSurface(device->description())) continue;

        std::uint64_t serial = 0;
        if (Reader* away = awayReaderLike(device->description(), serial)) {
            auto handle = away->handle.lock();
            if (handle && attach(serial, *away, node, std::move(device))) devices.push_back(std::move(handle));
            continue;
        }
        serial = nextSerial_++;
        auto handle = std::make_shared<Touchpad>(shared_from_this(), serial, device->description());
        control_.withLock([&](auto& control) { control.emplace(serial, Control{}); });
        Reader& reader = readers_[serial];
        reader.handle = handle;
        reader.description = device->description();
        if (attach(serial, reader, node, std::move(device))) devices.push_back(std::move(handle));
    }
    return devices;
}

bool EvdevTouchHub::attach(std::uint64_t serial, Reader& reader, std::string node,
                           std::unique_ptr<TouchpadDevice> device) {
    auto watch = queue_->watchReadable(device->pollDescriptor(), [weak = weak_from_this(), serial] {
        if (auto hub = weak.lock()) hub->readAvailable(serial);
    });
    if (!watch) return false;
    reader.node = std::move(node);
    reader.translator.emplace(device->description().axes, device->slots());
    reader.device = std::move(device);
    reader.watch = std::move(*watch);
    return true;
}

void EvdevTouchHub::detach(Reader& reader) {
    reader.watch.cancel();
    reader.translator.reset();
    reader.device.reset();
    reader.node.clear();
}

void EvdevTouchHub::readAvailable(std::uint64_t serial) {
    auto it = readers_.find(serial);
    if (it == readers_.end() || !it->second.device) return;
    Reader& reader = it->second;

    std::vector<ContactFrame> frames;
    bool gone = false;
    TouchpadEvent event;
    for (int i = 0; i < kEventsPerWake; ++i) {
        const auto read = reader.device->next(event);
        if (read == TouchpadDevice::Read::drained || read == TouchpadDevice::Read::gone) {
            gone = read == TouchpadDevice::Read::gone;
            break;
        }
        if (read == TouchpadDevice::Read::event) {
            if (auto frame = reader.translator->feed(event)) frames.push_back(std::move(*frame));
            // A loss passed on as a plain event is followed by reading the slots back all the same.
            if (!reader.translator->awaitingResynchronisation()) continue;
        }
        for (auto& frame : reader.translator->resynchronise(reader.device->slots(), event.time))
            frames.push_back(std::move(frame));
    }
    if (gone) {
        // The fingers that were down are lifted, so nothing downstream waits for them.
        if (auto frame = reader.translator->endAll()) frames.push_back(std::move(*frame));
        detach(reader);
    }
    auto handle = reader.handle.lock();
    // A callback may call back into the library and change the readers: nothing of `reader` is used from here on.
    deliver(serial, handle, frames);
}

void EvdevTouchHub::deliver(std::uint64_t serial, const std::shared_ptr<Touchpad>& handle,
                            const std::vector<ContactFrame>& frames) {
    if (!handle || frames.empty()) return;
    auto [callbacks, decodedCallbacks] = control_.withLock([&](auto& control) {
        auto it = control.find(serial);
        if (it == control.end() || !it->second.started)
            return std::pair(std::vector<ContactFrameCallback>{}, std::vector<TouchFrameCallback>{});
        return std::pair(it->second.callbacks, it->second.decodedCallbacks);
    });
    for (const auto& frame : frames) {
        for (auto callback : decodedCallbacks) {
            callback(handle.get(), frame.contacts.data(), frame.count(), frame.seconds(), frame.number);
        }
        if (callbacks.empty()) continue;
        // Packed only for whoever reads records.
        const std::vector<std::byte> records = packRecords(frame);
        for (auto callback : callbacks) {
            callback(handle.get(), records.data(), frame.count(), frame.seconds(), frame.number);
        }
    }
}

void EvdevTouchHub::watchForChanges() {
    if (changeWatch_.isActive()) return;
    const int fd = directory_->changeDescriptor();
    if (fd < 0) return;
    auto watch = queue_->watchReadable(fd, [weak = weak_from_this()] {
        if (auto hub = weak.lock()) hub->onChanges();
    });
    if (watch) changeWatch_ = std::move(*watch);
}

void EvdevTouchHub::onChanges() {
    directory_->drainChanges();
    // Only a device that went and is still referenced is looked for; new ones wait for the next list.
    const bool anyAway = std::ranges::any_of(
        readers_, [](const auto& entry) { return !entry.second.device && !entry.second.handle.expired(); });
    if (!anyAway) return;
    for (const auto& node : directory_->nodes()) {
        if (readerOnNode(node)) continue;
        auto device = directory_->open(node);
        if (!device || !TouchpadRules::isTouchSurface(device->description())) continue;
        std::uint64_t serial = 0;
        if (Reader* away = awayReaderLike(device->description(), serial))
            attach(serial, *away, node, std::move(device));
    }
}

namespace {

class Library final : public MultitouchLibrary {
public:
    explicit Library(std::shared_ptr<EvdevTouchHub> hub) : hub_(std::move(hub)) {}

    bool provides(MultitouchFunction) const override { return true; }

    std::optional<std::vector<MultitouchDeviceHandle>> createDeviceList() override {
        return hub_->queue().sync([hub = hub_.get()] { return hub->list(); });
    }

    void registerContactFrameCallback(MultitouchDevice& device, ContactFrameCallback callback) override {
        if (auto* touchpad = ours(device)) hub_->registerCallback(touchpad->serial, callback);
    }
    bool deliversDecodedFrames() const override { return true; }
    void registerTouchFrameCallback(MultitouchDevice& device, TouchFrameCallback callback) override {
        if (auto* touchpad = ours(device)) hub_->registerCallback(touchpad->serial, callback);
    }
    void startDevice(MultitouchDevice& device) override {
        if (auto* touchpad = ours(device)) hub_->setStarted(touchpad->serial, true);
    }
    void stopDevice(MultitouchDevice& device) override {
        if (auto* touchpad = ours(device)) hub_->setStarted(touchpad->serial, false);
    }

    std::uint32_t isBuiltIn(MultitouchDevice& device) override {
        auto* touchpad = ours(device);
        return touchpad && TouchpadRules::isBuiltIn(touchpad->description.bus) ? 1u : 0u;
    }
    std::int32_t familyId(MultitouchDevice& device) override {
        auto* touchpad = ours(device);
        return touchpad ? TouchpadRules::familyId(touchpad->description) : 0;
    }
    SensorSurfaceDimensions sensorSurfaceDimensions(MultitouchDevice& device) override {
        auto* touchpad = ours(device);
        return touchpad ? TouchpadRules::surfaceDimensions(touchpad->description.axes) : SensorSurfaceDimensions{};
    }

private:
    // A device of another library answers zeros and is left alone.
    Touchpad* ours(MultitouchDevice& device) const {
        auto* touchpad = dynamic_cast<Touchpad*>(&device);
        return touchpad && touchpad->hub == hub_ ? touchpad : nullptr;
    }

    std::shared_ptr<EvdevTouchHub> hub_;
};

}  // namespace

}  // namespace detail

EvdevMultitouch::EvdevMultitouch() : EvdevMultitouch(std::make_shared<EvdevTouchpadDirectory>()) {}

EvdevMultitouch::EvdevMultitouch(std::shared_ptr<TouchpadDirectory> directory)
    : hub_(std::make_shared<detail::EvdevTouchHub>(std::move(directory))) {}

EvdevMultitouch::~EvdevMultitouch() = default;

std::shared_ptr<MultitouchLibrary> EvdevMultitouch::open() {
    const bool accessible = hub_->queue().sync([hub = hub_.get()] { return hub->accessible(); });
    if (!accessible) return nullptr;
    return std::make_shared<detail::Library>(hub_);
}

std::thread::id EvdevMultitouch::frameThread() const {
    return hub_->queue().sync([] { return std::this_thread::get_id(); });
}

void EvdevMultitouch::flush() const {
    hub_->queue().sync([] {});
}

}  // namespace cvn::linux_backend
