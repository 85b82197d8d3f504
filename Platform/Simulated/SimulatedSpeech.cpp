#include "Platform/Simulated/SimulatedSpeech.hpp"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

#include "Platform/Simulated/SimulatedCompletion.hpp"

namespace cvn::sim {

// --- Audio input ----------------------------------------------------------------------------------------------

struct SimulatedAudioInput::Capture {
    std::uint32_t framesPerBuffer = 0;
    AudioFormat format;
    Tap tap;
    CallGate gate;
};

namespace {

class CaptureHandle final : public AudioCapture {
public:
    CaptureHandle(std::shared_ptr<SimulatedAudioInput::Capture> capture, std::function<void()> detach)
        : capture_(std::move(capture)), detach_(std::move(detach)) {}
    ~CaptureHandle() override {
        capture_->gate.close();
        detach_();
    }

private:
    std::shared_ptr<SimulatedAudioInput::Capture> capture_;
    std::function<void()> detach_;
};

Error audioError(AudioInputErrorCode code, std::string description) {
    return Error{kAudioInputErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

Error speechError(SpeechRecognizerErrorCode code, std::string description) {
    return Error{kSpeechRecognizerErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

std::string normalizedLocale(std::string_view locale) {
    std::string out;
    for (char c : locale)
        out.push_back(c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

}  // namespace

AudioInputCapabilities SimulatedAudioInput::capabilities() const {
    return {.available = state_->withLock([](const State& s) { return s.available; })};
}

std::optional<AudioFormat> SimulatedAudioInput::inputFormat() {
    return state_->withLock([](const State& s) -> std::optional<AudioFormat> {
        if (!s.available) return std::nullopt;
        return s.format;
    });
}

Result<std::unique_ptr<AudioCapture>> SimulatedAudioInput::startCapture(std::uint32_t framesPerBuffer, Tap tap) {
    auto capture = std::make_shared<Capture>();
    capture->framesPerBuffer = framesPerBuffer;
    capture->tap = std::move(tap);
    auto refused = state_->withLock([&](State& s) -> std::optional<Error> {
        if (!s.available) return audioError(AudioInputErrorCode::unavailable, "No input device.");
        if (s.nextError) return *std::exchange(s.nextError, std::nullopt);
        if (framesPerBuffer == 0 || !capture->tap)
            return audioError(AudioInputErrorCode::startFailed, "A capture needs a tap and a buffer size.");
        if (s.capture) return audioError(AudioInputErrorCode::busy, "The microphone is already capturing.");
        capture->format = s.format;
        s.capture = capture;
        return std::nullopt;
    });
    if (refused) return fail(std::move(*refused));
    std::weak_ptr<Guarded<State>> weak = state_;
    return std::unique_ptr<AudioCapture>(std::make_unique<CaptureHandle>(capture, [weak, capture] {
        if (auto state = weak.lock())
            state->withLock([&](State& s) {
                if (s.capture == capture) s.capture.reset();
            });
    }));
}

std::size_t SimulatedAudioInput::speak(std::uint32_t frames, float level) {
    auto capture = state_->withLock([](const State& s) { return s.capture; });
    if (!capture) return 0;
    std::size_t delivered = 0;
    for (std::uint32_t done = 0; done < frames;) {
        AudioBuffer buffer;
        buffer.format = capture->format;
        buffer.frameCount = std::min(capture->framesPerBuffer, frames - done);
        buffer.samples.assign(static_cast<std::size_t>(buffer.frameCount) * buffer.format.channels, level);
        done += buffer.frameCount;
        if (!capture->gate.call([&] { capture->tap(buffer); })) break;
        ++delivered;
    }
    return delivered;
}

bool SimulatedAudioInput::isCapturing() const {
    return state_->withLock([](const State& s) { return s.capture != nullptr; });
}

std::optional<std::uint32_t> SimulatedAudioInput::framesPerBuffer() const {
    return state_->withLock([](const State& s) -> std::optional<std::uint32_t> {
        if (!s.capture) return std::nullopt;
        return s.capture->framesPerBuffer;
    });
}

void SimulatedAudioInput::failNextStart(Error error) {
    state_->withLock([&](State& s) { s.nextError = std::move(error); });
}

void SimulatedAudioInput::setAvailable(bool available) {
    state_->withLock([&](State& s) { s.available = available; });
}

// --- Speech recognition ---------------------------------------------------------------------------------------

struct SimulatedSpeechRecognizer::Recognition {
    Executor* executor = nullptr;
    bool decidesAtTheEnd = false;
    SpeechRecognitionOptions options;
    UpdateHandler handler;
    CallGate gate;
    Guarded<RecognitionState> state;
    Guarded<std::string> lastTranscript;

    // Sends an update unless the recognition finished; a final one or an error finishes it.
    bool send(SpeechRecognitionUpdate update, std::shared_ptr<Recognition> self) {
        bool ends = update.isFinal || update.error.has_value();
        bool sent = state.withLock([&](RecognitionState& s) {
            if (s.finished) return false;
            if (ends) s.finished = true;
            return true;
        });
        if (!sent) return false;
        if (update.transcript) lastTranscript.set(*update.transcript);
        executor->post(
            [self = std::move(self), update = std::move(update)] { self->gate.call([&] { self->handler(update); }); });
        return true;
    }
};

namespace {

class RecognitionHandle final : public SpeechRecognition {
public:
    using Recognition = SimulatedSpeechRecognizer::Recognition;
    explicit RecognitionHandle(std::shared_ptr<Recognition> recognition) : r_(std::move(recognition)) {}
    ~RecognitionHandle() override {
        r_->state.withLock([](auto& s) { s.finished = true; });
        r_->gate.close();
    }

    void append(const AudioBuffer& buffer) override {
        r_->state.withLock([&](auto& s) {
            if (s.audioEnded || s.finished) return;
            ++s.buffers;
            s.frames += buffer.frameCount;
        });
    }
    void endAudio() override {
        bool first = r_->state.withLock([](auto& s) { return !std::exchange(s.audioEnded, true); });
        if (first && !r_->decidesAtTheEnd) r_->send({.transcript = r_->lastTranscript.copy(), .isFinal = true, .error = std::nullopt}, r_);
    }
    void cancel() override {
        r_->state.withLock([](auto& s) { s.audioEnded = true; });
        r_->send({.transcript = std::nullopt,
                  .isFinal = false,
                  .error = speechError(SpeechRecognizerErrorCode::cancelled, "Recognition cancelled.")},
                 r_);
    }

private:
    std::shared_ptr<Recognition> r_;
};

}  // namespace

SimulatedSpeechRecognizer::SimulatedSpeechRecognizer(Executor& mainExecutor) : executor_(mainExecutor) {}

SpeechRecognizerCapabilities SimulatedSpeechRecognizer::capabilities() const {
    return {.decidesAtTheEnd = state_->withLock([](const State& s) { return s.decidesAtTheEnd; })};
}

void SimulatedSpeechRecognizer::setDecidesAtTheEnd(bool decides) {
    state_->withLock([&](State& s) { s.decidesAtTheEnd = decides; });
}

void SimulatedSpeechRecognizer::requestAuthorization(AuthorizationHandler handler) {
    auto answer = state_->withLock([](State& s) {
        ++s.requests;
        // Once answered, the user is not asked again.
        if (s.status == SpeechAuthorization::notDetermined) s.status = s.answer;
        return s.status;
    });
    if (handler) executor_.post([handler = std::move(handler), answer] { handler(answer); });
}

std::optional<SpeechRecognizerInfo> SimulatedSpeechRecognizer::find(const State& s, std::string_view locale) const {
    std::string wanted = normalizedLocale(locale);
    for (const auto& r : s.recognizers)
        if (normalizedLocale(r.locale) == wanted) return r;
    return std::nullopt;
}

std::optional<SpeechRecognizerInfo> SimulatedSpeechRecognizer::recognizer(std::string_view locale) {
    return state_->withLock([&](const State& s) { return find(s, locale); });
}

std::optional<SpeechRecognizerInfo> SimulatedSpeechRecognizer::defaultRecognizer() {
    return state_->withLock([&](const State& s) -> std::optional<SpeechRecognizerInfo> {
        if (!s.defaultLocale) return std::nullopt;
        return find(s, *s.defaultLocale);
    });
}

Result<std::unique_ptr<SpeechRecognition>> SimulatedSpeechRecognizer::startRecognition(std::string_view locale,
                                                                                       SpeechRecognitionOptions options,
                                                                                       UpdateHandler handler) {
    auto recognition = std::make_shared<Recognition>();
    recognition->executor = &executor_;
    recognition->options = options;
    recognition->handler = std::move(handler);
    auto refused = state_->withLock([&](State& s) -> std::optional<Error> {
        if (s.status != SpeechAuthorization::authorized)
            return speechError(SpeechRecognizerErrorCode::notAuthorized, "Speech recognition is not authorised.");
        auto info = find(s, locale);
        if (!info)
            return speechError(SpeechRecognizerErrorCode::unsupportedLocale,
                               "No recogniser for " + std::string(locale) + ".");
        if (!info->isAvailable)
            return speechError(SpeechRecognizerErrorCode::unavailable, "The recogniser cannot run now.");
        if (!recognition->handler)
            return speechError(SpeechRecognizerErrorCode::failed, "A recognition needs an update handler.");
        recognition->state.withLock([&](RecognitionState& r) { r.locale = info->locale; });
        recognition->decidesAtTheEnd = s.decidesAtTheEnd;
        s.latest = recognition;
        return std::nullopt;
    });
    if (refused) return fail(std::move(*refused));
    return std::unique_ptr<SpeechRecognition>(std::make_unique<RecognitionHandle>(recognition));
}

void SimulatedSpeechRecognizer::setAuthorizationAnswer(SpeechAuthorization answer) {
    state_->withLock([&](State& s) {
        s.answer = answer;
        s.status = SpeechAuthorization::notDetermined;  // asked afresh, as after the user reset the permission
    });
}

void SimulatedSpeechRecognizer::setRecognizers(std::vector<SpeechRecognizerInfo> recognizers,
                                               std::optional<std::string> defaultLocale) {
    state_->withLock([&](State& s) {
        s.recognizers = std::move(recognizers);
        s.defaultLocale = std::move(defaultLocale);
    });
}

bool SimulatedSpeechRecognizer::hearPartial(std::string transcript) {
    auto latest = state_->withLock([](const State& s) { return s.latest; });
    if (!latest || latest->state.withLock([](const RecognitionState& r) { return r.finished; })) return false;
    if (!latest->options.reportPartialResults) {
        latest->lastTranscript.set(std::move(transcript));
        return true;
    }
    return latest->send({.transcript = std::move(transcript), .isFinal = false, .error = std::nullopt}, latest);
}

bool SimulatedSpeechRecognizer::hearFinal(std::string transcript, SpeechTranscriptKind kind) {
    auto latest = state_->withLock([](const State& s) { return s.latest; });
    return latest &&
           latest->send({.transcript = std::move(transcript), .isFinal = true, .error = std::nullopt, .kind = kind},
                        latest);
}

bool SimulatedSpeechRecognizer::failRecognition(Error error) {
    auto latest = state_->withLock([](const State& s) { return s.latest; });
    return latest && latest->send({.transcript = std::nullopt, .isFinal = false, .error = std::move(error)}, latest);
}

std::optional<SimulatedSpeechRecognizer::RecognitionState> SimulatedSpeechRecognizer::latestRecognition() const {
    auto latest = state_->withLock([](const State& s) { return s.latest; });
    if (!latest) return std::nullopt;
    return latest->state.copy();
}

std::size_t SimulatedSpeechRecognizer::authorizationRequests() const {
    return state_->withLock([](const State& s) { return s.requests; });
}

}  // namespace cvn::sim
