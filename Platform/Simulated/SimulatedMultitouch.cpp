#include "Platform/Simulated/SimulatedMultitouch.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace cvn::sim {

namespace {

class Device final : public MultitouchDevice {
public:
    explicit Device(SimulatedTouchDevice spec) : spec(spec) {}
    const SimulatedTouchDevice spec;
};

void writeUInt32(std::byte* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::byte>((v >> (8 * i)) & 0xFFu);
}

}  // namespace

std::vector<std::byte> packContactRecords(const std::vector<RawContact>& contacts) {
    std::vector<std::byte> bytes(contacts.size() * kContactRecordStride, std::byte{0xA5});
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        std::byte* r = bytes.data() + i * kContactRecordStride;
        const RawContact& c = contacts[i];
        writeUInt32(r + ContactRecordField::state, std::bit_cast<std::uint32_t>(c.state));
        writeUInt32(r + ContactRecordField::identifier, std::bit_cast<std::uint32_t>(c.id));
        writeUInt32(r + ContactRecordField::x, std::bit_cast<std::uint32_t>(c.x));
        writeUInt32(r + ContactRecordField::y, std::bit_cast<std::uint32_t>(c.y));
        writeUInt32(r + ContactRecordField::velocityX, std::bit_cast<std::uint32_t>(c.velocityX));
        writeUInt32(r + ContactRecordField::velocityY, std::bit_cast<std::uint32_t>(c.velocityY));
        writeUInt32(r + ContactRecordField::size, std::bit_cast<std::uint32_t>(c.size));
        writeUInt32(r + ContactRecordField::angle, std::bit_cast<std::uint32_t>(c.angle));
    }
    return bytes;
}

RawFrame RawFrame::of(const std::vector<RawContact>& contacts, double timestamp) {
    RawFrame frame;
    frame.records = packContactRecords(contacts);
    frame.count = static_cast<std::int32_t>(contacts.size());
    frame.timestamp = timestamp;
    return frame;
}

struct detail::MultitouchSimShared {
    using DeviceCalls = SimulatedMultitouchDevices::DeviceCalls;
    struct Record {
        std::weak_ptr<Device> device;
        std::shared_ptr<Device> owned;  // the library's own reference, dropped when the device is unplugged
        const MultitouchDevice* address = nullptr;
        bool listed = true;
        std::vector<ContactFrameCallback> callbacks;
        DeviceCalls calls;
    };
    struct State {
        bool available = true;
        std::set<MultitouchFunction> omitted;
        bool listMissing = false;
        bool listHoldsNull = false;
        std::vector<Record> devices;  // in the order they were added
        std::vector<ContactFrameCallback> everRegistered;
        int openCount = 0;
    };
    Guarded<State> state;

    static Record* find(State& s, const MultitouchDevice* device) {
        // A record whose device is gone never matches, even if its address has been reused.
        auto it = std::ranges::find_if(
            s.devices, [device](const Record& r) { return r.address == device && !r.device.expired(); });
        return it == s.devices.end() ? nullptr : &*it;
    }
};

namespace {

class Library final : public MultitouchLibrary {
public:
    using Shared = detail::MultitouchSimShared;

    explicit Library(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    bool provides(MultitouchFunction function) const override {
        return shared_->state.withLock([&](auto& s) { return !s.omitted.contains(function); });
    }

    std::optional<std::vector<MultitouchDeviceHandle>> createDeviceList() override {
        return shared_->state.withLock([&](auto& s) -> std::optional<std::vector<MultitouchDeviceHandle>> {
            if (s.omitted.contains(MultitouchFunction::createDeviceList) || s.listMissing) return std::nullopt;
            std::vector<MultitouchDeviceHandle> list;
            for (const auto& r : s.devices)
                if (r.listed && r.owned) list.push_back(r.owned);
            if (s.listHoldsNull) list.push_back(nullptr);
            return list;
        });
    }

    void registerContactFrameCallback(MultitouchDevice& device, ContactFrameCallback callback) override {
        withDevice(MultitouchFunction::registerContactFrameCallback, device, [&](auto& s, auto& r) {
            ++r.calls.registrations;
            if (std::ranges::find(r.callbacks, callback) == r.callbacks.end()) r.callbacks.push_back(callback);
            if (std::ranges::find(s.everRegistered, callback) == s.everRegistered.end())
                s.everRegistered.push_back(callback);
        });
    }

    void startDevice(MultitouchDevice& device) override {
        withDevice(MultitouchFunction::startDevice, device, [](auto&, auto& r) {
            ++r.calls.starts;
            if (r.listed) r.calls.delivering = true;
        });
    }

    void stopDevice(MultitouchDevice& device) override {
        withDevice(MultitouchFunction::stopDevice, device, [](auto&, auto& r) {
            ++r.calls.stops;
            r.calls.delivering = false;
        });
    }

    std::uint32_t isBuiltIn(MultitouchDevice& device) override {
        return spec(MultitouchFunction::isBuiltIn, device).builtInFlag;
    }
    std::int32_t familyId(MultitouchDevice& device) override {
        return spec(MultitouchFunction::familyId, device).familyId;
    }
    SensorSurfaceDimensions sensorSurfaceDimensions(MultitouchDevice& device) override {
        return spec(MultitouchFunction::sensorSurfaceDimensions, device).surface;
    }

private:
    template <class F>
    void withDevice(MultitouchFunction function, MultitouchDevice& device, F&& fn) {
        shared_->state.withLock([&](auto& s) {
            if (s.omitted.contains(function)) return;
            if (auto* r = Shared::find(s, &device)) fn(s, *r);
        });
    }

    // A missing function, or a device of another library, answers zeros.
    SimulatedTouchDevice spec(MultitouchFunction function, MultitouchDevice& device) const {
        return shared_->state.withLock([&](auto& s) {
            if (s.omitted.contains(function)) return SimulatedTouchDevice{0, 0, {}};
            auto* r = Shared::find(s, &device);
            auto device = r ? r->device.lock() : nullptr;
            return device ? device->spec : SimulatedTouchDevice{0, 0, {}};
        });
    }

    std::shared_ptr<Shared> shared_;
};

void deliver(const std::vector<ContactFrameCallback>& callbacks, MultitouchDevice* device, RawFrame& frame) {
    if (frame.count > 0) {
        const std::size_t needed = static_cast<std::size_t>(frame.count) * kContactRecordStride;
        if (frame.records.size() < needed) frame.records.resize(needed, std::byte{0});
    }
    // A frame without records still passes a valid pointer, as the library does; only nullRecords passes null.
    static const std::byte noRecords[kContactRecordStride] = {};
    const std::byte* records = frame.nullRecords ? nullptr : frame.records.empty() ? noRecords : frame.records.data();
    for (auto callback : callbacks) callback(device, records, frame.count, frame.timestamp, frame.frameNumber);
}

}  // namespace

SimulatedMultitouchDevices::SimulatedMultitouchDevices()
    : shared_(std::make_shared<Shared>()), frameQueue_(std::make_unique<SerialQueue>("com.corvane.sim.multitouch")) {}

SimulatedMultitouchDevices::~SimulatedMultitouchDevices() = default;

std::shared_ptr<MultitouchLibrary> SimulatedMultitouchDevices::open() {
    const bool available = shared_->state.withLock([](Shared::State& s) {
        ++s.openCount;
        return s.available;
    });
    if (!available) return nullptr;
    return std::make_shared<Library>(shared_);
}

void SimulatedMultitouchDevices::setAvailable(bool available) {
    shared_->state.withLock([&](Shared::State& s) { s.available = available; });
}

void SimulatedMultitouchDevices::omit(MultitouchFunction function) {
    shared_->state.withLock([&](Shared::State& s) { s.omitted.insert(function); });
}

void SimulatedMultitouchDevices::setDeviceListMissing(bool missing) {
    shared_->state.withLock([&](Shared::State& s) { s.listMissing = missing; });
}

void SimulatedMultitouchDevices::setListHoldsNull(bool holdsNull) {
    shared_->state.withLock([&](Shared::State& s) { s.listHoldsNull = holdsNull; });
}

MultitouchDeviceHandle SimulatedMultitouchDevices::addDevice(SimulatedTouchDevice device) {
    auto handle = std::make_shared<Device>(device);
    shared_->state.withLock([&](Shared::State& s) {
        Shared::Record record;
        record.device = handle;
        record.owned = handle;
        record.address = handle.get();
        s.devices.push_back(std::move(record));
    });
    return handle;
}

void SimulatedMultitouchDevices::removeDevice(const MultitouchDeviceHandle& device) {
    shared_->state.withLock([&](Shared::State& s) {
        if (auto* r = Shared::find(s, device.get())) {
            r->listed = false;
            r->owned.reset();
            r->calls.delivering = false;
        }
    });
}

void SimulatedMultitouchDevices::play(const MultitouchDeviceHandle& device, RawFrame frame) {
    frameQueue_->post([shared = shared_, device, frame = std::move(frame)]() mutable {
        auto callbacks = shared->state.withLock([&](Shared::State& s) {
            auto* r = Shared::find(s, device.get());
            return r && r->calls.delivering ? r->callbacks : std::vector<ContactFrameCallback>{};
        });
        deliver(callbacks, device.get(), frame);
    });
}

void SimulatedMultitouchDevices::playAs(MultitouchDevice* device, RawFrame frame) {
    frameQueue_->post([shared = shared_, device, frame = std::move(frame)]() mutable {
        auto callbacks = shared->state.withLock([](Shared::State& s) { return s.everRegistered; });
        deliver(callbacks, device, frame);
    });
}

void SimulatedMultitouchDevices::flush() {
    frameQueue_->sync([] {});
}

SimulatedMultitouchDevices::DeviceCalls SimulatedMultitouchDevices::calls(const MultitouchDeviceHandle& device) const {
    return shared_->state.withLock([&](Shared::State& s) {
        auto* r = Shared::find(s, device.get());
        return r ? r->calls : DeviceCalls{};
    });
}

int SimulatedMultitouchDevices::openCount() const {
    return shared_->state.withLock([](const Shared::State& s) { return s.openCount; });
}

std::thread::id SimulatedMultitouchDevices::frameThread() const {
    return frameQueue_->sync([] { return std::this_thread::get_id(); });
}

}  // namespace cvn::sim
