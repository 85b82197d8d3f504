#pragma once
// Sound input from a WAV file (16-bit or 32-bit integer PCM, or 32-bit float), for tests and for running recognition
// over a recording. A capture delivers the whole file in buffers of the asked size, the last one shorter, on a
// thread of its own, then stops.

#include <filesystem>
#include <memory>
#include <optional>

#include "CVNKit/Platform/AudioInput.hpp"

namespace cvn {

// The file's sound as float samples interleaved by channel.
struct WavSound {
    AudioFormat format;
    std::vector<float> samples;
};

// Nothing with the reason when the file is missing or not a WAV file this reader takes.
Result<WavSound> readWavFile(const std::filesystem::path& path);

class WavFileAudioInput final : public AudioInput {
public:
    explicit WavFileAudioInput(std::filesystem::path path);
    ~WavFileAudioInput() override;

    AudioInputCapabilities capabilities() const override { return {.available = true}; }
    std::optional<AudioFormat> inputFormat() override;
    Result<std::unique_ptr<AudioCapture>> startCapture(std::uint32_t framesPerBuffer, Tap tap) override;

private:
    const std::filesystem::path path_;
};

}  // namespace cvn
