#pragma once
// The only source of finger data: starts every device the multitouch library lists and turns each raw contact frame
// (packed records, or decoded contacts where the library delivers those) into a TouchFrame (device kind, frame time, the fingers on the surface) for one installed handler. It recognises
// nothing itself.
//
// Threads: the handler runs on the library's frame thread, concurrently with start(), stop() and setFrameHandler()
// on the owner's thread, so it must be safe to call from any thread. The library's callback has no context pointer:
// it finds its bridge through one process-wide slot, which holds the bridge that called start() last. A started
// bridge is kept alive by that slot until it stops.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/RawValues.hpp"
#include "CVNKit/Platform/MultitouchDevices.hpp"

namespace cvn {

// No contacts means no finger touches the surface. The timestamp is the device's own frame time: only differences
// between timestamps mean anything.
struct TouchFrame {
    TouchDeviceKind deviceKind = TouchDeviceKind::trackpad;
    Duration timestamp{};
    std::vector<TouchContact> contacts;  // in the order of the library's records

    bool operator==(const TouchFrame&) const = default;
};

// Reading the library's records and devices.
namespace MultitouchRecords {

// The touching contacts of `count` packed records. A null pointer, or a count outside 1...kMaxContacts, gives none
// (an oversized frame is not cut short); records in states other than makeTouch and touching are left out.
std::vector<TouchContact> contacts(const std::byte* records, std::int32_t count);
// The same for a frame the library decoded itself.
std::vector<TouchContact> contacts(const TouchContact* decoded, std::int32_t count);

// A touch mouse by family; otherwise an external device with a surface taller than wide; otherwise a trackpad.
TouchDeviceKind deviceKind(bool builtIn, std::int32_t family, SensorSurfaceDimensions surface);

// The library's frame time in seconds as a duration, to the nearest nanosecond (values that are not finite count as
// zero; values beyond the range of a duration are held at its ends).
Duration frameTime(double seconds);

}  // namespace MultitouchRecords

class MultitouchBridge final : public std::enable_shared_from_this<MultitouchBridge> {
    struct Token {};

public:
    using FrameHandler = std::function<void(TouchFrame)>;

    // Nothing is opened until start().
    static std::shared_ptr<MultitouchBridge> create(std::shared_ptr<MultitouchDevices> devices);
    MultitouchBridge(Token, std::shared_ptr<MultitouchDevices> devices);
    MultitouchBridge(const MultitouchBridge&) = delete;
    MultitouchBridge& operator=(const MultitouchBridge&) = delete;

    // Whether the library can be opened; starts nothing and keeps nothing open.
    bool isAvailable() const;

    // Replaces the handler (an empty one drops frames from then on). Allowed before and after start().
    void setFrameHandler(FrameHandler handler);

    // Opens the library, becomes the bridge that receives frames, and registers and starts every listed device.
    // Does nothing while running. A library that cannot be opened, lacks a required function or has no device list
    // leaves the bridge stopped and the current receiver unchanged.
    void start();

    // Stops the started devices and gives up receiving frames (another bridge that took over is left alone).
    void stop();

    bool isRunning() const;

private:
    struct State {
        std::shared_ptr<MultitouchLibrary> handle;
        std::vector<MultitouchDeviceHandle> activeDevices;  // kept alive until stop(), in list order
        std::unordered_map<const MultitouchDevice*, TouchDeviceKind> deviceKinds;
        std::shared_ptr<const FrameHandler> onFrame;
        bool isRunning = false;
    };

    static std::int32_t contactCallback(MultitouchDevice* device, const std::byte* records, std::int32_t count,
                                        double timestamp, std::int32_t frame);
    static std::int32_t decodedCallback(MultitouchDevice* device, const TouchContact* contacts, std::int32_t count,
                                        double timestamp, std::int32_t frame);
    // The receiving bridge's handler for a frame of `device`, with the device's kind; none without one.
    static std::optional<std::pair<TouchDeviceKind, std::shared_ptr<const FrameHandler>>> receiver(
        const MultitouchDevice* device);

    std::shared_ptr<MultitouchDevices> devices_;
    Guarded<State> state_;
};

}  // namespace cvn
