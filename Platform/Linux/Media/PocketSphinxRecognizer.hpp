#pragma once
// Speech recognition through PocketSphinx (Debian's en-US model) with a command grammar: the decoder only hears the
// phrases it is given, which is what recognises short commands reliably offline; free dictation is beyond it.
// Authorisation is granted when the audio input has a capture source.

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

    AudioInput& audio_;
    const std::vector<std::string> phrases_;
    const std::filesystem::path modelFolder_;
    std::unique_ptr<SerialQueue> answers_;
};

namespace PocketSphinxGrammar {
// Splits a phrase into grammar words; nothing when it holds anything but ASCII letters, digits, apostrophes and
// spaces, or no word at all.
std::optional<std::vector<std::string>> words(std::string_view phrase);
// The phrases whose every word passes `known`, split into words, each once, in order: the grammar's alternatives.
std::vector<std::vector<std::string>> commandAlternatives(const std::vector<std::string>& phrases,
                                                          const std::function<bool(const std::string&)>& known);
}  // namespace PocketSphinxGrammar

}  // namespace cvn
