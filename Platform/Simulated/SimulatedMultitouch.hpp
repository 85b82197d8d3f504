#pragma once
// Simulated multitouch library: devices of each kind, functions that can be left out, and raw contact frames played
// to the registered callbacks on a frame thread of its own, in the order they were played. Calls are counted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Platform/MultitouchDevices.hpp"

namespace cvn::sim {

namespace detail {
struct MultitouchSimShared;
}

// One contact record's fields as the library packs them.
struct RawContact {
    std::int32_t state = 4;  // touching
    std::int32_t id = 0;
    float x = 0;
    float y = 0;
    float velocityX = 0;
    float velocityY = 0;
    float size = 0;
    float angle = 0;
};

// The records at the library's stride, little-endian. Bytes no reader should look at hold a filler pattern.
std::vector<std::byte> packContactRecords(const std::vector<RawContact>& contacts);

struct RawFrame {
    std::vector<std::byte> records;  // packed records; padded with zeros to `count` records when shorter
    std::int32_t count = 0;
    double timestamp = 0;  // seconds
    std::int32_t frameNumber = 0;
    bool nullRecords = false;  // pass a null record pointer whatever `records` holds

    static RawFrame of(const std::vector<RawContact>& contacts, double timestamp);
};

struct SimulatedTouchDevice {
    std::uint32_t builtInFlag = 1;  // only bit 0 means built in
    std::int32_t familyId = 0;
    SensorSurfaceDimensions surface;

    static SimulatedTouchDevice builtInTrackpad() { return {1, 0, {1600, 900}}; }
    static SimulatedTouchDevice externalTrackpad() { return {0, 0, {1600, 1000}}; }
    static SimulatedTouchDevice magicMouse() { return {0, 112, {900, 1600}}; }
};

class SimulatedMultitouchDevices final : public MultitouchDevices {
public:
    struct DeviceCalls {
        int registrations = 0;  // calls of registerContactFrameCallback
        int starts = 0;
        int stops = 0;
        bool delivering = false;  // started and not stopped since
    };

    SimulatedMultitouchDevices();
    ~SimulatedMultitouchDevices() override;
    SimulatedMultitouchDevices(const SimulatedMultitouchDevices&) = delete;
    SimulatedMultitouchDevices& operator=(const SimulatedMultitouchDevices&) = delete;

    std::shared_ptr<MultitouchLibrary> open() override;

    void setAvailable(bool available);
    // The library lacks the function from now on.
    void omit(MultitouchFunction function);
    // The device list comes back as nothing.
    void setDeviceListMissing(bool missing);
    // The list also holds a null entry, after the devices.
    void setListHoldsNull(bool holdsNull);

    // Listed from now on, after the devices added before.
    MultitouchDeviceHandle addDevice(SimulatedTouchDevice device);
    // Unplugged: no longer listed, no longer delivering, and no longer referenced by the library; handles held
    // elsewhere keep it valid.
    void removeDevice(const MultitouchDeviceHandle& device);

    // The device's frame, delivered to its callbacks if it is delivering when the frame thread reaches it.
    void play(const MultitouchDeviceHandle& device, RawFrame frame);
    // A frame that names `device` (which may be null or never listed), delivered to every callback ever registered.
    void playAs(MultitouchDevice* device, RawFrame frame);
    // Returns once every frame played before has been delivered or dropped.
    void flush();

    DeviceCalls calls(const MultitouchDeviceHandle& device) const;
    int openCount() const;
    std::thread::id frameThread() const;

private:
    using Shared = detail::MultitouchSimShared;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<SerialQueue> frameQueue_;
};

}  // namespace cvn::sim
