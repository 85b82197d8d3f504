#pragma once
// Port: the platform's multitouch library, which lists touch surfaces (trackpads, touch mice) and reports each
// device's raw contact frames to a registered callback on a thread of its own.
//
// The library is opened at run time and each of its functions may be missing, as with a library whose symbols are
// looked up one by one: provides() answers for each. Calling a function the library does not provide does nothing
// and returns zeros.
//
// Frames arrive as packed contact records of a fixed stride (kContactRecordStride bytes each, little-endian; see
// MultitouchBridge for the fields read). A library of our own in the same process may also hand its frames over
// already decoded (deliversDecodedFrames), which spares packing records only to read them back. Neither callback
// carries a context pointer, like the platform's own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/RawValues.hpp"

namespace cvn {

inline constexpr std::size_t kContactRecordStride = 96;

// Where a contact record keeps the fields read from it; every other byte is unused.
namespace ContactRecordField {
inline constexpr std::size_t state = 20;       // Int32
inline constexpr std::size_t identifier = 24;  // Int32
inline constexpr std::size_t x = 32;           // Float32, and the rest
inline constexpr std::size_t y = 36;
inline constexpr std::size_t velocityX = 40;
inline constexpr std::size_t velocityY = 44;
inline constexpr std::size_t size = 48;
inline constexpr std::size_t angle = 56;
}  // namespace ContactRecordField

// Contact states of the multitouch library.
enum class TouchPhase {
    notTracking,
    startInRange,
    hoverInRange,
    makeTouch,
    touching,
    breakTouch,
    lingerInRange,
    outOfRange,
};

template <>
struct RawValues<TouchPhase> {
    static constexpr std::string_view typeName = "TouchPhase";
    static constexpr std::array table = {
        std::pair{TouchPhase::notTracking, std::int64_t{0}},   std::pair{TouchPhase::startInRange, std::int64_t{1}},
        std::pair{TouchPhase::hoverInRange, std::int64_t{2}},  std::pair{TouchPhase::makeTouch, std::int64_t{3}},
        std::pair{TouchPhase::touching, std::int64_t{4}},      std::pair{TouchPhase::breakTouch, std::int64_t{5}},
        std::pair{TouchPhase::lingerInRange, std::int64_t{6}}, std::pair{TouchPhase::outOfRange, std::int64_t{7}},
    };
};

constexpr bool isTouchingSurface(TouchPhase phase) {
    return phase == TouchPhase::makeTouch || phase == TouchPhase::touching;
}

enum class TouchDeviceKind { trackpad, magicMouse };

template <>
struct RawValues<TouchDeviceKind> {
    static constexpr std::string_view typeName = "TouchDeviceKind";
    static constexpr std::array table = {
        std::pair{TouchDeviceKind::trackpad, std::string_view("trackpad")},
        std::pair{TouchDeviceKind::magicMouse, std::string_view("magicMouse")},
    };
};

// One finger in one frame. Positions are normalised 0...1 with the origin at the bottom left (y grows upwards);
// velocity, size and angle are the library's values, copied without interpretation.
struct TouchContact {
    std::int32_t id = 0;  // stable while the finger stays on the surface
    double x = 0;
    double y = 0;
    double velocityX = 0;
    double velocityY = 0;
    double size = 0;
    double angle = 0;
    TouchPhase phase = TouchPhase::touching;

    bool operator==(const TouchContact&) const = default;
};

namespace MultitouchRecords {

inline constexpr std::int32_t kMaxContacts = 16;
// Family numbers of the touch mice.
inline constexpr std::int32_t kMagicMouseFamilies[] = {112, 113};

}  // namespace MultitouchRecords

// An opaque device of the library. A handle keeps its device valid for as long as the handle lives; frames name
// their device by its address.
class MultitouchDevice {
public:
    virtual ~MultitouchDevice() = default;
};
using MultitouchDeviceHandle = std::shared_ptr<MultitouchDevice>;

// (device or null, first contact record or null, number of records, frame time in seconds, frame number) → 0.
using ContactFrameCallback = std::int32_t (*)(MultitouchDevice* device, const std::byte* records, std::int32_t count,
                                              double timestamp, std::int32_t frame);

// (device or null, first contact or null, number of contacts, frame time in seconds, frame number) → 0. A decoded
// frame holds every contact the device reports in it, in every state, as a packed frame would.
using TouchFrameCallback = std::int32_t (*)(MultitouchDevice* device, const TouchContact* contacts,
                                            std::int32_t count, double timestamp, std::int32_t frame);

enum class MultitouchFunction {
    createDeviceList,
    registerContactFrameCallback,
    startDevice,
    isBuiltIn,
    familyId,
    sensorSurfaceDimensions,
    stopDevice,
};

struct SensorSurfaceDimensions {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const SensorSurfaceDimensions&) const = default;
};

// An opened library. Any thread may call it.
class MultitouchLibrary {
public:
    virtual ~MultitouchLibrary() = default;

    virtual bool provides(MultitouchFunction function) const = 0;

    // Every device the library knows, owned by the caller; entries may be null. Nothing when the library has no list.
    virtual std::optional<std::vector<MultitouchDeviceHandle>> createDeviceList() = 0;
    // Installs callback for the device's frames (installing the same callback again does not duplicate it).
    virtual void registerContactFrameCallback(MultitouchDevice& device, ContactFrameCallback callback) = 0;
    // Starts the device's frame delivery to its registered callbacks; stopDevice ends it.
    virtual void startDevice(MultitouchDevice& device) = 0;
    virtual void stopDevice(MultitouchDevice& device) = 0;
    // Bool-like: bit 0 is the answer.
    virtual std::uint32_t isBuiltIn(MultitouchDevice& device) = 0;
    virtual std::int32_t familyId(MultitouchDevice& device) = 0;
    virtual SensorSurfaceDimensions sensorSurfaceDimensions(MultitouchDevice& device) = 0;

    // Whether the library also hands its frames over decoded. One that does not ignores the registration.
    virtual bool deliversDecodedFrames() const { return false; }
    // Installs callback for the device's decoded frames, started and stopped with the device like the packed ones.
    virtual void registerTouchFrameCallback(MultitouchDevice& device, TouchFrameCallback callback) {
        (void)device;
        (void)callback;
    }
};

class MultitouchDevices {
public:
    virtual ~MultitouchDevices() = default;
    // Opens the library; null when it cannot be opened. Each call gives a handle of its own on the same library.
    virtual std::shared_ptr<MultitouchLibrary> open() = 0;
};

}  // namespace cvn
