#include "Platform/Linux/Media/WavFileAudioInput.hpp"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>

#include "CVNKit/Foundation/ThreadName.hpp"

namespace cvn {

namespace {

Failure<Error> audioError(AudioInputErrorCode code, std::string description) {
    return fail(kAudioInputErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

class FileCapture final : public AudioCapture {
public:
    FileCapture(WavSound sound, std::uint32_t framesPerBuffer, AudioInput::Tap tap) {
        thread_ = std::thread([this, sound = std::move(sound), framesPerBuffer, tap = std::move(tap)] {
            nameCurrentThread("com.corvane.audio.file");
            const std::uint32_t channels = sound.format.channels;
            const std::size_t frames = sound.samples.size() / channels;
            for (std::size_t start = 0; start < frames && !stopped_.load(); start += framesPerBuffer) {
                const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(framesPerBuffer, frames - start));
                AudioBuffer buffer{sound.format, count,
                                   std::vector<float>(sound.samples.begin() + start * channels,
                                                      sound.samples.begin() + (start + count) * channels)};
                tap(buffer);
            }
        });
    }
    ~FileCapture() override {
        stopped_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

}  // namespace

Result<WavSound> readWavFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return audioError(AudioInputErrorCode::unavailable, "The sound file " + path.string() + " cannot be read.");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto notWav = audioError(AudioInputErrorCode::unavailable, path.string() + " is not a WAV file.");
    if (bytes.size() < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return notWav;

    std::optional<std::uint16_t> formatTag;
    std::uint16_t channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        const std::uint32_t size = le32(data + offset + 4);
        const std::size_t body = offset + 8;
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - body);
        if (std::memcmp(data + offset, "fmt ", 4) == 0 && available >= 16) {
            formatTag = le16(data + body);
            channels = le16(data + body + 2);
            rate = le32(data + body + 4);
            bits = le16(data + body + 14);
            if (*formatTag == kFormatExtensible && available >= 26) formatTag = le16(data + body + 24);
        } else if (std::memcmp(data + offset, "data", 4) == 0) {
            if (!formatTag || channels == 0 || rate == 0) return notWav;
            WavSound sound{{static_cast<double>(rate), channels}, {}};
            const std::size_t width = bits / 8;
            const bool supported =
                (*formatTag == kFormatPcm && (bits == 16 || bits == 32)) || (*formatTag == kFormatFloat && bits == 32);
            if (!supported)
                return audioError(AudioInputErrorCode::unavailable,
                                  path.string() + " holds a sample format other than 16/32-bit PCM or float.");
            const std::size_t count = available / width / channels * channels;
            sound.samples.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned char* p = data + body + i * width;
                if (*formatTag == kFormatFloat) {
                    float value;
                    std::uint32_t raw = le32(p);
                    std::memcpy(&value, &raw, sizeof value);
                    sound.samples.push_back(value);
                } else if (bits == 16) {
                    sound.samples.push_back(static_cast<float>(static_cast<std::int16_t>(le16(p))) / 32768.0f);
                } else {
                    sound.samples.push_back(static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0));
                }
            }
            return sound;
        }
        offset = body + size + (size & 1);
    }
    return notWav;
}

WavFileAudioInput::WavFileAudioInput(std::filesystem::path path) : path_(std::move(path)) {}
WavFileAudioInput::~WavFileAudioInput() = default;

std::optional<AudioFormat> WavFileAudioInput::inputFormat() {
    auto sound = readWavFile(path_);
    if (!sound) return std::nullopt;
    return sound->format;
}

Result<std::unique_ptr<AudioCapture>> WavFileAudioInput::startCapture(std::uint32_t framesPerBuffer, Tap tap) {
    if (framesPerBuffer == 0 || !tap)
        return audioError(AudioInputErrorCode::startFailed, "A capture needs a tap and at least one frame a buffer.");
    auto sound = readWavFile(path_);
    if (!sound) return fail(sound.error());
    return std::unique_ptr<AudioCapture>(
        std::make_unique<FileCapture>(std::move(sound).value(), framesPerBuffer, std::move(tap)));
}

}  // namespace cvn
