#pragma once
// Port: the microphone (on Linux the PulseAudio default source). A capture delivers the sound as buffers of a fixed
// number of frames, 32-bit float samples interleaved by channel, in the input's own format, to a tap that runs on
// the backend's audio thread.
//
// Starting may make the desktop ask the user for the microphone; a refusal is a start failure like any other.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

inline constexpr const char* kAudioInputErrorDomain = "CVNAudioInput";

enum class AudioInputErrorCode : std::int64_t {
    unavailable = 1,   // no sound server or no input device
    notPermitted = 2,  // the user or the session refused the microphone
    startFailed = 3,   // the device would not start; the description says why, in the user's words
    busy = 4,          // this backend runs one capture at a time
};

struct AudioFormat {
    double sampleRate = 16000;
    std::uint32_t channels = 1;

    bool operator==(const AudioFormat&) const = default;
};

struct AudioBuffer {
    AudioFormat format;
    std::uint32_t frameCount = 0;  // the capture's frames per buffer; fewer only in the last buffer of a capture
    std::vector<float> samples;    // frameCount × channels
};

struct AudioInputCapabilities {
    bool available = true;

    bool operator==(const AudioInputCapabilities&) const = default;
};

// A running capture. Destroying it stops the sound: once the destructor returns the tap is not running and is
// never called again. It must not be destroyed inside its own tap, and must not outlive the AudioInput.
class AudioCapture {
public:
    virtual ~AudioCapture() = default;
};

class AudioInput {
public:
    using Tap = std::function<void(const AudioBuffer& buffer)>;
    static constexpr std::uint32_t kDefaultFramesPerBuffer = 1024;

    virtual ~AudioInput() = default;

    virtual AudioInputCapabilities capabilities() const = 0;
    // The format buffers will come in; nothing when there is no input device.
    virtual std::optional<AudioFormat> inputFormat() = 0;
    // Starts capturing from the default input. Any thread may call; the tap runs on the audio thread, one buffer at
    // a time, and must be quick.
    virtual Result<std::unique_ptr<AudioCapture>> startCapture(std::uint32_t framesPerBuffer, Tap tap) = 0;
};

}  // namespace cvn
