#pragma once
// Speech recognition through PocketSphinx (Debian's en-US model). While the user speaks it decodes with the model's
// language model (the partial transcripts); when the speaker pauses, or the sound ends, it decides on the utterance:
//   - a command, when a grammar of the command phrases, beside a loop of the language model's most frequent words
//     that takes any other speech, comes out as exactly one phrase (a short phrase alone beats a few frequent
//     words; a sentence does not fit a phrase);
//   - else dictation, when the language model gives the same words three times (as heard, decoded again from the
//     utterance's own cepstral means, and again with a heavier language weight), enough of them for the speech's
//     length, with a mean word posterior of at least one half;
//   - else nothing it made out (no text).
// Authorisation is granted when the audio input has a capture source. The decoder is loaded at the first
// recognition and kept for the next ones, each of which starts from the model's cepstral means.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Platform/SpeechRecognizer.hpp"

namespace cvn {

class AudioInput;
class SerialQueue;

class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    static constexpr const char* kDefaultModelFolder = "/usr/share/pocketsphinx/model/en-us";
    static constexpr const char* kLocale = "en-US";
    // The loop that takes speech that is no command phrase: the language model's most frequent words, each
    // weighted by this probability over and above its share of the loop.
    static constexpr std::size_t kGarbageWords = 100;
    static constexpr double kGarbageWordProbability = 1e-16;

    // `phrases`: what the grammar accepts (lower case); those with a word the dictionary lacks are left out.
    // `audio` must outlive the recogniser.
    PocketSphinxRecognizer(AudioInput& audio, std::vector<std::string> phrases,
                           std::filesystem::path modelFolder = kDefaultModelFolder);
    ~PocketSphinxRecognizer() override;
    PocketSphinxRecognizer(const PocketSphinxRecognizer&) = delete;
    PocketSphinxRecognizer& operator=(const PocketSphinxRecognizer&) = delete;

    SpeechRecognizerCapabilities capabilities() const override;
    void requestAuthorization(AuthorizationHandler handler) override;
    std::optional<SpeechRecognizerInfo> recognizer(std::string_view locale) override;
    std::optional<SpeechRecognizerInfo> defaultRecognizer() override;
    Result<std::unique_ptr<SpeechRecognition>> startRecognition(std::string_view locale,
                                                                SpeechRecognitionOptions options,
                                                                UpdateHandler handler) override;

    class Recognition;

private:
    bool modelPresent() const;

    struct DecoderPool;

    AudioInput& audio_;
    const std::vector<std::string> phrases_;
    const std::filesystem::path modelFolder_;
    std::unique_ptr<SerialQueue> answers_;
    std::shared_ptr<DecoderPool> decoders_;
};

namespace PocketSphinxGrammar {
// Splits a phrase into grammar words; nothing when it holds anything but ASCII letters, digits, apostrophes and
// spaces, or no word at all.
std::optional<std::vector<std::string>> words(std::string_view phrase);
// The phrases whose every word passes `known`, split into words, each once, in order: the grammar's alternatives.
std::vector<std::vector<std::string>> commandAlternatives(const std::vector<std::string>& phrases,
                                                          const std::function<bool(const std::string&)>& known);

// What the language model made of an utterance that is no command.
struct DictationEvidence {
    std::string streamed;        // while listening
    std::string adapted;         // decoded again with the utterance's own cepstral means
    std::string weighted;        // the same with a heavier language weight
    double meanWordPosterior = 0;  // of `adapted`'s words
    double speechSeconds = 0;      // of `adapted`'s utterance, silence left out
};
inline constexpr std::size_t kMinimumDictationWords = 2;
// Fewer words than this for the speech's length: the model left out what it could not make out.
inline constexpr double kMinimumWordsPerSecond = 1.5;
inline constexpr double kMinimumMeanWordPosterior = 0.5;
// The three agree on at least kMinimumDictationWords words, as many as the speech's length asks for, whose mean
// posterior reaches the minimum.
bool isConfidentDictation(const DictationEvidence& evidence);
}  // namespace PocketSphinxGrammar

}  // namespace cvn
