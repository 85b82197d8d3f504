#pragma once
// The device I/O under the evdev multitouch backend, kept small so that tests can stand in for it with event
// streams they build: a folder of device nodes that can change, and opened devices that yield events.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Linux/Evdev/EvdevTouchTranslator.hpp"
#include "Platform/Linux/Evdev/TouchpadDescription.hpp"

namespace cvn::linux_backend {

// One opened device. Used from one thread at a time.
class TouchpadDevice {
public:
    enum class Read {
        event,    // `event` holds the next event
        dropped,  // events were lost (the kernel's SYN_DROPPED, its time in `event`); slots() is current again
        drained,  // nothing more for now
        gone,     // unplugged or failed: nothing more, ever
    };

    virtual ~TouchpadDevice() = default;
    virtual const TouchpadDescription& description() const = 0;
    // Readable while events wait, and once the device is gone.
    virtual int pollDescriptor() const = 0;
    virtual Read next(TouchpadEvent& event) = 0;
    // The device's slots as it holds them now.
    virtual SlotSnapshot slots() const = 0;
};

// The folder of device nodes. Used from one thread at a time.
class TouchpadDirectory {
public:
    virtual ~TouchpadDirectory() = default;
    // Whether this session may read input devices at all: some device node opens for reading.
    virtual bool accessible() = 0;
    // The device nodes present now, in a stable order.
    virtual std::vector<std::string> nodes() = 0;
    // The node opened for reading with its clock set to the monotonic one; null when it cannot be opened or is not
    // an event device. Whether it is a touch surface is for the caller to decide.
    virtual std::unique_ptr<TouchpadDevice> open(const std::string& node) = 0;
    // Readable when nodes may have come or gone; -1 when changes cannot be watched. drainChanges() empties it.
    virtual int changeDescriptor() = 0;
    virtual void drainChanges() = 0;
};

}  // namespace cvn::linux_backend
