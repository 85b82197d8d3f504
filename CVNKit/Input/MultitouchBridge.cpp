#include "CVNKit/Input/MultitouchBridge.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace cvn {

namespace {

std::uint32_t readUInt32(const std::byte* p) {
    return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
           std::to_integer<std::uint32_t>(p[2]) << 16 | std::to_integer<std::uint32_t>(p[3]) << 24;
}
std::int32_t readInt32(const std::byte* p) {
    return std::bit_cast<std::int32_t>(readUInt32(p));
}
double readFloat(const std::byte* p) {
    return static_cast<double>(std::bit_cast<float>(readUInt32(p)));
}

// The bridge that receives the library's frames. Never destroyed, so a frame that arrives while the process exits
// still finds a valid lock.
Guarded<std::shared_ptr<MultitouchBridge>>& currentBridge() {
    static auto* slot = new Guarded<std::shared_ptr<MultitouchBridge>>();
    return *slot;
}

}  // namespace

namespace MultitouchRecords {

std::vector<TouchContact> contacts(const std::byte* records, std::int32_t count) {
    std::vector<TouchContact> result;
    if (records == nullptr || count < 1 || count > kMaxContacts) return result;
    result.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::byte* r = records + static_cast<std::size_t>(i) * kContactRecordStride;
        const std::int32_t state = readInt32(r + ContactRecordField::state);
        TouchPhase phase;
        if (state == rawValue(TouchPhase::makeTouch)) {
            phase = TouchPhase::makeTouch;
        } else if (state == rawValue(TouchPhase::touching)) {
            phase = TouchPhase::touching;
        } else {
            continue;
        }
        result.push_back(TouchContact{
            .id = readInt32(r + ContactRecordField::identifier),
            .x = readFloat(r + ContactRecordField::x),
            .y = readFloat(r + ContactRecordField::y),
            .velocityX = readFloat(r + ContactRecordField::velocityX),
            .velocityY = readFloat(r + ContactRecordField::velocityY),
            .size = readFloat(r + ContactRecordField::size),
            .angle = readFloat(r + ContactRecordField::angle),
            .phase = phase,
        });
    }
    return result;
}

std::vector<TouchContact> contacts(const TouchContact* decoded, std::int32_t count) {
    std::vector<TouchContact> result;
    if (decoded == nullptr || count < 1 || count > kMaxContacts) return result;
    result.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        if (isTouchingSurface(decoded[i].phase)) result.push_back(decoded[i]);
    }
    return result;
}

TouchDeviceKind deviceKind(bool builtIn, std::int32_t family, SensorSurfaceDimensions surface) {
    if (std::ranges::find(kMagicMouseFamilies, family) != std::end(kMagicMouseFamilies))
        return TouchDeviceKind::magicMouse;
    if (!builtIn && 0 < surface.width && surface.width < surface.height) return TouchDeviceKind::magicMouse;
    return TouchDeviceKind::trackpad;
}

Duration frameTime(double seconds) {
    if (!std::isfinite(seconds)) return Duration::zero();
    // Just inside the range of 64-bit nanoseconds (about 292 years).
    constexpr double limit = 9.2e9;
    return Duration(static_cast<Duration::rep>(std::llround(std::clamp(seconds, -limit, limit) * 1e9)));
}

}  // namespace MultitouchRecords

std::shared_ptr<MultitouchBridge> MultitouchBridge::create(std::shared_ptr<MultitouchDevices> devices) {
    return std::make_shared<MultitouchBridge>(Token{}, std::move(devices));
}

MultitouchBridge::MultitouchBridge(Token, std::shared_ptr<MultitouchDevices> devices) : devices_(std::move(devices)) {}

bool MultitouchBridge::isAvailable() const {
    return devices_ && devices_->open() != nullptr;
}

void MultitouchBridge::setFrameHandler(FrameHandler handler) {
    std::shared_ptr<const FrameHandler> next;
    if (handler) next = std::make_shared<const FrameHandler>(std::move(handler));
    // The old handler is released here, outside the lock: its captures may do anything when they go.
    auto previous = state_.withLock([&](State& s) { return std::exchange(s.onFrame, std::move(next)); });
}

bool MultitouchBridge::isRunning() const {
    return state_.withLock([](const State& s) { return s.isRunning; });
}

void MultitouchBridge::start() {
    if (isRunning() || !devices_) return;
    auto library = devices_->open();
    if (!library) return;
    // Decoded frames where the library gives them: the same contacts without packing them only to read them back.
    const bool decoded = library->deliversDecodedFrames();
    for (auto required : {MultitouchFunction::createDeviceList, MultitouchFunction::registerContactFrameCallback,
                          MultitouchFunction::startDevice}) {
        if (decoded && required == MultitouchFunction::registerContactFrameCallback) continue;
        if (!library->provides(required)) return;
    }
    const bool hasBuiltIn = library->provides(MultitouchFunction::isBuiltIn);
    const bool hasFamily = library->provides(MultitouchFunction::familyId);
    const bool hasDimensions = library->provides(MultitouchFunction::sensorSurfaceDimensions);

    auto list = library->createDeviceList();
    if (!list) return;

    auto previous = currentBridge().withLock(
        [&](std::shared_ptr<MultitouchBridge>& current) { return std::exchange(current, shared_from_this()); });
    previous.reset();

    std::vector<MultitouchDeviceHandle> started;
    std::unordered_map<const MultitouchDevice*, TouchDeviceKind> kinds;
    for (const auto& device : *list) {
        if (!device) continue;
        const bool builtIn = !hasBuiltIn || (library->isBuiltIn(*device) & 1u) != 0;
        const std::int32_t family = hasFamily ? library->familyId(*device) : 0;
        const SensorSurfaceDimensions surface =
            hasDimensions ? library->sensorSurfaceDimensions(*device) : SensorSurfaceDimensions{};
        kinds[device.get()] = MultitouchRecords::deviceKind(builtIn, family, surface);
        started.push_back(device);
    }

    // The kinds are in place before any device starts, so a device's very first frame already carries its kind.
    auto stale = state_.withLock([&](State& s) { return std::exchange(s.deviceKinds, std::move(kinds)); });
    for (const auto& device : started) {
        if (decoded)
            library->registerTouchFrameCallback(*device, &MultitouchBridge::decodedCallback);
        else
            library->registerContactFrameCallback(*device, &MultitouchBridge::contactCallback);
        library->startDevice(*device);
    }

    auto [oldHandle, oldDevices] = state_.withLock([&](State& s) {
        auto old = std::pair(std::exchange(s.handle, library), std::exchange(s.activeDevices, std::move(started)));
        s.isRunning = true;
        return old;
    });
    // The list, and whatever the state held before, are released outside the lock; the started devices stay
    // referenced until stop().
}

void MultitouchBridge::stop() {
    auto [handle, devices] = state_.withLock([](State& s) {
        s.isRunning = false;
        return std::pair(s.handle, std::exchange(s.activeDevices, {}));
    });
    if (handle && handle->provides(MultitouchFunction::stopDevice)) {
        for (const auto& device : devices) {
            if (device) handle->stopDevice(*device);
        }
    }
    devices.clear();
    handle.reset();
    // Last, since the slot's reference may be what keeps this bridge alive only for callers holding none.
    auto released = currentBridge().withLock([this](std::shared_ptr<MultitouchBridge>& current) {
        return current.get() == this ? std::exchange(current, nullptr) : nullptr;
    });
}

std::optional<std::pair<TouchDeviceKind, std::shared_ptr<const MultitouchBridge::FrameHandler>>>
MultitouchBridge::receiver(const MultitouchDevice* device) {
    auto bridge = currentBridge().withLock([](const std::shared_ptr<MultitouchBridge>& current) { return current; });
    if (!bridge) return std::nullopt;
    auto [kind, handler] = bridge->state_.withLock([device](const State& s) {
        TouchDeviceKind kind = TouchDeviceKind::trackpad;
        if (device != nullptr) {
            if (auto it = s.deviceKinds.find(device); it != s.deviceKinds.end()) kind = it->second;
        }
        return std::pair(kind, s.onFrame);
    });
    if (!handler) return std::nullopt;
    return std::pair(kind, std::move(handler));
}

std::int32_t MultitouchBridge::contactCallback(MultitouchDevice* device, const std::byte* records, std::int32_t count,
                                               double timestamp, std::int32_t /*frame*/) {
    auto target = receiver(device);
    if (!target) return 0;
    (*target->second)(
        TouchFrame{target->first, MultitouchRecords::frameTime(timestamp), MultitouchRecords::contacts(records, count)});
    return 0;
}

std::int32_t MultitouchBridge::decodedCallback(MultitouchDevice* device, const TouchContact* contacts,
                                               std::int32_t count, double timestamp, std::int32_t /*frame*/) {
    auto target = receiver(device);
    if (!target) return 0;
    (*target->second)(TouchFrame{target->first, MultitouchRecords::frameTime(timestamp),
                                 MultitouchRecords::contacts(contacts, count)});
    return 0;
}

}  // namespace cvn
