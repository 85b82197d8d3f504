#pragma once
// The multitouch library over evdev touch surfaces (touchpads and touch mice among /dev/input/event*).
//
// The library opens when this session may read input devices. Its list holds the touch surfaces present at that
// moment; the same device keeps its handle while it stays. One reader thread follows every listed device that some
// handle still references and turns its events into frames, delivered to the device's registered callbacks while it
// is started, on that thread, in order: decoded to the touch-frame callbacks (what the bridge takes), packed into
// contact records to the contact-frame callbacks.
//
// A device that goes ends its contacts in one last frame and delivers nothing more; it is no longer listed, and its
// handle stays valid. When the same device comes back (reconnected, or re-created after a resume) it resumes on its
// handle, started or not as it was. A new device is listed from the next list on.

#include <memory>
#include <thread>

#include "CVNKit/Platform/MultitouchDevices.hpp"
#include "Platform/Linux/Evdev/TouchpadDirectory.hpp"

namespace cvn::linux_backend {

namespace detail {
class EvdevTouchHub;
}

class EvdevMultitouch final : public MultitouchDevices {
public:
    // The touch surfaces of /dev/input.
    EvdevMultitouch();
    explicit EvdevMultitouch(std::shared_ptr<TouchpadDirectory> directory);
    ~EvdevMultitouch() override;
    EvdevMultitouch(const EvdevMultitouch&) = delete;
    EvdevMultitouch& operator=(const EvdevMultitouch&) = delete;

    // Null when no input device can be read (no folder, no permission).
    std::shared_ptr<MultitouchLibrary> open() override;

    // The reader thread, on which frames are delivered.
    std::thread::id frameThread() const;
    // Returns once everything the reader thread was given before has run.
    void flush() const;

private:
    std::shared_ptr<detail::EvdevTouchHub> hub_;
};

}  // namespace cvn::linux_backend
