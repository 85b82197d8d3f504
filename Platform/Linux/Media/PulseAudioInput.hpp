#pragma once
// Sound input from PulseAudio (PipeWire's pulse server answers too): the server's default source, or a named one,
// recorded as 16 kHz mono float samples (the server converts), read on a thread of the capture's own.

#include <optional>
#include <string>

#include "CVNKit/Platform/AudioInput.hpp"

namespace cvn {

struct PulseAudioInputOptions {
    std::optional<std::string> server;  // "unix:/run/user/1000/pulse/native"; none: the client library's own choice
    std::optional<std::string> source;  // none: the server's default source
};

class PulseAudioInput final : public AudioInput {
public:
    static constexpr AudioFormat kFormat{16000, 1};

    explicit PulseAudioInput(PulseAudioInputOptions options = {});
    ~PulseAudioInput() override;

    AudioInputCapabilities capabilities() const override { return {.available = true}; }
    // The format when the server answers and has the source; nothing otherwise.
    std::optional<AudioFormat> inputFormat() override;
    Result<std::unique_ptr<AudioCapture>> startCapture(std::uint32_t framesPerBuffer, Tap tap) override;

private:
    const PulseAudioInputOptions options_;
};

}  // namespace cvn
