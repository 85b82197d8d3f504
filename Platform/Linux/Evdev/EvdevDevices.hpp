#pragma once
// The device side of the evdev input tap, kept thin and behind interfaces so that the tap runs in tests over
// fixture devices: the folder of event nodes, one opened device, the one output (uinput) device, and the watch
// that tells when nodes appear. LibevdevDevices.hpp is the real implementation.
//
// All of it is used on the tap thread only.

#include <linux/input.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn::linux_backend {

inline constexpr const char* kEvdevErrorDomain = "CVNEvdev";
// The output device's name: the tap never takes it as input.
inline constexpr const char* kEvdevOutputName = "Corvane virtual input";

// One absolute axis as the device reports it.
struct EvdevAbsoluteAxis {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t resolution = 0;  // units per millimetre; 0 when the device does not say

    bool operator==(const EvdevAbsoluteAxis&) const = default;
};

struct EvdevCapabilities {
    std::string name;
    std::set<std::uint16_t> keys;                             // EV_KEY codes, buttons included
    std::set<std::uint16_t> relativeAxes;                     // EV_REL codes
    std::set<std::uint16_t> lights;                           // EV_LED codes (caps lock, num lock…)
    bool hasAbsoluteAxes = false;                             // touchpads, tablets, touchscreens, joysticks
    bool hasSwitches = false;                                 // lids and tablet-mode switches
    std::map<std::uint16_t, EvdevAbsoluteAxis> absoluteAxes;  // ABS_X and ABS_Y at least, when there are any
    std::set<std::uint16_t> properties;                       // INPUT_PROP_* (direct, button pad…)

    bool operator==(const EvdevCapabilities&) const = default;
};

enum class EvdevDeviceKind {
    keyboard,  // typing keys
    pointer,   // a relative pointer with buttons, or a wheel
    both,
    observed,  // touchpads, tablets and touch screens: read without taking them, so the desktop keeps its own
               // reading of their gestures; their events reach the tap as events it cannot swallow or change
    ignored,   // not read: joysticks, switches, power buttons, the output
};

// Which devices the tap takes. Absolute pointing devices are only watched, and devices with only system keys (power
// and sleep buttons), which the session's own daemons must keep seeing, are left alone.
EvdevDeviceKind classifyEvdevDevice(const EvdevCapabilities& capabilities);

class EvdevDevice {
public:
    virtual ~EvdevDevice() = default;

    virtual const std::string& path() const = 0;
    virtual const EvdevCapabilities& capabilities() const = 0;
    // Readable while records wait (or the device is gone).
    virtual int fd() const = 0;

    struct Batch {
        std::vector<input_event> records;  // in order; a loss shows as SYN_DROPPED followed by SYN_REPORT
        bool gone = false;                 // the device went away (unplugged, or an error that will not pass)
    };
    // What can be read without blocking.
    virtual Batch read() = 0;
    // Keys and buttons down now, as the device says (after a loss, and before taking it).
    virtual std::set<std::uint16_t> heldKeys() const = 0;
    virtual bool capsLockLight() const = 0;
    // Lights the desktop keeps: while the device is taken the desktop sets them on the output instead.
    virtual void setLight(std::uint16_t light, bool on) = 0;

    // Exclusive use: while taken, the device's events reach nobody else.
    virtual bool grab() = 0;
    virtual void ungrab() = 0;
};

// The one virtual device that sends on what passes and what the program posts.
class EvdevOutput {
public:
    virtual ~EvdevOutput() = default;
    // The records, in order (each frame ends with its SYN_REPORT). False when the device failed.
    virtual bool write(const std::vector<input_event>& records) = 0;
    // Its event node, when known, so the tap does not take its own output.
    virtual std::string path() const = 0;
    // Readable when the desktop has set the output's lights; -1 when it cannot tell.
    virtual int feedbackFd() const = 0;
    // The EV_LED records the desktop wrote since the last call.
    virtual std::vector<input_event> takeFeedback() = 0;
};

// Tells when event nodes may have appeared (created, or their permissions changed).
class EvdevFolderWatch {
public:
    virtual ~EvdevFolderWatch() = default;
    virtual int fd() const = 0;
    // Paths of nodes that changed since the last call.
    virtual std::vector<std::string> takeChangedPaths() = 0;
};

class EvdevDeviceFolder {
public:
    virtual ~EvdevDeviceFolder() = default;
    // The event nodes there are now.
    virtual std::vector<std::string> list() = 0;
    virtual Result<std::unique_ptr<EvdevDevice>> open(const std::string& path) = 0;
    virtual Result<std::unique_ptr<EvdevOutput>> createOutput() = 0;
    virtual Result<std::unique_ptr<EvdevFolderWatch>> watch() = 0;
};

}  // namespace cvn::linux_backend
