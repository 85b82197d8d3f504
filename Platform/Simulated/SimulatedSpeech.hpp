#pragma once
// The simulated microphone and speech recogniser: a speech source the test feeds. The test plays the user, who
// answers the authorisation request and speaks (speak() pushes frames through the running capture's tap, on the
// calling thread as the audio thread), and the recogniser, which hears partial and final transcripts
// (hearPartial, hearFinal) or fails. Ending the audio finishes a recognition with the last partial transcript,
// unless the recogniser decides at the end (setDecidesAtTheEnd): then the test gives the verdict with hearFinal.
// Authorisation answers and recognition updates run on the main executor.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/AudioInput.hpp"
#include "CVNKit/Platform/SpeechRecognizer.hpp"

namespace cvn::sim {

class SimulatedAudioInput final : public AudioInput {
public:
    AudioInputCapabilities capabilities() const override;
    std::optional<AudioFormat> inputFormat() override;
    Result<std::unique_ptr<AudioCapture>> startCapture(std::uint32_t framesPerBuffer, Tap tap) override;

    // The user speaks for `frames` frames: they reach the running capture's tap in buffers of its size, the last
    // one shorter. The number of buffers delivered (0 without a capture).
    std::size_t speak(std::uint32_t frames, float level = 0.25f);
    bool isCapturing() const;
    // The running capture's buffer size; nothing without a capture.
    std::optional<std::uint32_t> framesPerBuffer() const;
    // The next start fails with this error.
    void failNextStart(Error error);
    // No input device (or one again): inputFormat() and starts follow.
    void setAvailable(bool available);

    struct Capture;

private:
    struct State {
        bool available = true;
        AudioFormat format{};
        std::optional<Error> nextError;
        std::shared_ptr<Capture> capture;
    };
    std::shared_ptr<Guarded<State>> state_ = std::make_shared<Guarded<State>>();
};

class SimulatedSpeechRecognizer final : public SpeechRecognizer {
public:
    // The executor must outlive this and what it posts. The recognisers are en-US (the default) and tr-TR, both
    // available; the user grants authorisation when asked.
    explicit SimulatedSpeechRecognizer(Executor& mainExecutor);

    SpeechRecognizerCapabilities capabilities() const override;
    void requestAuthorization(AuthorizationHandler handler) override;
    std::optional<SpeechRecognizerInfo> recognizer(std::string_view locale) override;
    std::optional<SpeechRecognizerInfo> defaultRecognizer() override;
    Result<std::unique_ptr<SpeechRecognition>> startRecognition(std::string_view locale,
                                                                SpeechRecognitionOptions options,
                                                                UpdateHandler handler) override;

    // The story.
    void setAuthorizationAnswer(SpeechAuthorization answer);  // what the user answers when asked
    void setRecognizers(std::vector<SpeechRecognizerInfo> recognizers, std::optional<std::string> defaultLocale);
    // What the latest recognition still running hears; false when none runs. A partial is not reported to a
    // recognition that asked for none.
    bool hearPartial(std::string transcript);
    bool hearFinal(std::string transcript, SpeechTranscriptKind kind = SpeechTranscriptKind::unclassified);
    // Whether partial transcripts are only for show (the capability); off at first.
    void setDecidesAtTheEnd(bool decides);
    bool failRecognition(Error error);

    // What the latest recognition (running or not) got; nothing when none was started.
    struct RecognitionState {
        std::string locale;
        std::size_t buffers = 0;
        std::size_t frames = 0;
        bool audioEnded = false;
        bool finished = false;  // its final update or error has gone out
    };
    std::optional<RecognitionState> latestRecognition() const;
    std::size_t authorizationRequests() const;

    struct Recognition;

private:
    struct State {
        SpeechAuthorization answer = SpeechAuthorization::authorized;
        SpeechAuthorization status = SpeechAuthorization::notDetermined;
        std::size_t requests = 0;
        std::vector<SpeechRecognizerInfo> recognizers{{"en-US", true}, {"tr-TR", true}};
        std::optional<std::string> defaultLocale = std::string("en-US");
        std::shared_ptr<Recognition> latest;
        bool decidesAtTheEnd = false;
    };
    std::optional<SpeechRecognizerInfo> find(const State& s, std::string_view locale) const;

    Executor& executor_;
    std::shared_ptr<Guarded<State>> state_ = std::make_shared<Guarded<State>>();
};

}  // namespace cvn::sim
