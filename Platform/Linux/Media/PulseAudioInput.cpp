#include "Platform/Linux/Media/PulseAudioInput.hpp"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/ThreadName.hpp"

namespace cvn {

namespace {

struct SimpleStream {
    pa_simple* stream = nullptr;
    int error = 0;
    SimpleStream(const PulseAudioInputOptions& options, std::uint32_t framesPerBuffer) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(PulseAudioInput::kFormat.sampleRate),
                                  static_cast<std::uint8_t>(PulseAudioInput::kFormat.channels)};
        // Fragments of one buffer, so each read returns as soon as a buffer's worth was captured.
        const std::uint32_t bytes = framesPerBuffer * static_cast<std::uint32_t>(sizeof(float));
        const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                                  static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1), bytes};
        stream = pa_simple_new(options.server ? options.server->c_str() : nullptr, "Corvane", PA_STREAM_RECORD,
                               options.source ? options.source->c_str() : nullptr, "Voice commands", &spec, nullptr,
                               &attr, &error);
    }
    SimpleStream(const SimpleStream&) = delete;
    SimpleStream& operator=(const SimpleStream&) = delete;
    ~SimpleStream() {
        if (stream) pa_simple_free(stream);
    }
};

Error startError(int paError) {
    AudioInputErrorCode code = AudioInputErrorCode::startFailed;
    if (paError == PA_ERR_CONNECTIONREFUSED || paError == PA_ERR_NOENTITY || paError == PA_ERR_INVALIDSERVER)
        code = AudioInputErrorCode::unavailable;
    else if (paError == PA_ERR_ACCESS || paError == PA_ERR_AUTHKEY)
        code = AudioInputErrorCode::notPermitted;
    return Error{kAudioInputErrorDomain, static_cast<std::int64_t>(code),
                 std::string("The microphone could not be opened: ") + pa_strerror(paError) + "."};
}

class PulseCapture final : public AudioCapture {
public:
    PulseCapture(std::unique_ptr<SimpleStream> stream, std::uint32_t framesPerBuffer, AudioInput::Tap tap)
        : stream_(std::move(stream)) {
        thread_ = std::thread([this, framesPerBuffer, tap = std::move(tap)] {
            nameCurrentThread("com.corvane.audio.pulse");
            AudioBuffer buffer{PulseAudioInput::kFormat, framesPerBuffer, std::vector<float>(framesPerBuffer)};
            int error = 0;
            while (!stopped_.load()) {
                if (pa_simple_read(stream_->stream, buffer.samples.data(), buffer.samples.size() * sizeof(float),
                                   &error) < 0)
                    return;  // the server went away: the sound ends
                if (!stopped_.load()) tap(buffer);
            }
        });
    }
    ~PulseCapture() override {
        stopped_.store(true);
        thread_.join();  // a read returns within one buffer's time
    }

private:
    std::unique_ptr<SimpleStream> stream_;
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

}  // namespace

PulseAudioInput::PulseAudioInput(PulseAudioInputOptions options) : options_(std::move(options)) {}
PulseAudioInput::~PulseAudioInput() = default;

std::optional<AudioFormat> PulseAudioInput::inputFormat() {
    SimpleStream probe(options_, AudioInput::kDefaultFramesPerBuffer);
    if (!probe.stream) return std::nullopt;
    return kFormat;
}

Result<std::unique_ptr<AudioCapture>> PulseAudioInput::startCapture(std::uint32_t framesPerBuffer, Tap tap) {
    if (framesPerBuffer == 0 || !tap)
        return fail(kAudioInputErrorDomain, static_cast<std::int64_t>(AudioInputErrorCode::startFailed),
                    "A capture needs a tap and at least one frame a buffer.");
    auto stream = std::make_unique<SimpleStream>(options_, framesPerBuffer);
    if (!stream->stream) return fail(startError(stream->error));
    return std::unique_ptr<AudioCapture>(
        std::make_unique<PulseCapture>(std::move(stream), framesPerBuffer, std::move(tap)));
}

}  // namespace cvn
