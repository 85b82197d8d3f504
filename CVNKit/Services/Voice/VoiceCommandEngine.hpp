#pragma once
// Voice commands. VoiceCommandRouter turns one utterance into one intent: an action with its notice label, or text
// to type. VoiceCommandController runs the listening passes: it captures the microphone, streams the sound into the
// speech recogniser, shows the partial transcript and, when the pass ends, hands the routed intent to the handler
// the application gave it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/ActionKind.hpp"
#include "CVNKit/Models/TaggedUnion.hpp"
#include "CVNKit/Models/VoiceConfig.hpp"

namespace cvn {

class AudioCapture;
class AudioInput;
class Executor;
class LanguageManager;
class SpeechRecognition;
class SpeechRecognizer;
enum class SpeechTranscriptKind;
struct SpeechRecognitionUpdate;

// Stateless; safe on any thread.
namespace VoiceCommandRouter {

class RoutedVoiceIntent : public TaggedUnion<RoutedVoiceIntent> {
    friend class TaggedUnion<RoutedVoiceIntent>;

public:
    struct ExecuteAction {
        ActionKind action;
        std::string label;  // for the notice; Turkish whatever the interface language
        bool operator==(const ExecuteAction&) const = default;
    };
    struct TypeDictation {
        std::string text;
        bool operator==(const TypeDictation&) const = default;
    };

    using Value = std::variant<ExecuteAction, TypeDictation>;
    static constexpr std::array<std::string_view, 2> caseNames = {"executeAction", "typeDictation"};

    template <CaseOf<Value> Case>
    RoutedVoiceIntent(Case&& value) : value_(std::forward<Case>(value)) {}

    static RoutedVoiceIntent executeAction(ActionKind action, std::string label) {
        return ExecuteAction{std::move(action), std::move(label)};
    }
    static RoutedVoiceIntent typeDictation(std::string text) { return TypeDictation{std::move(text)}; }

    bool operator==(const RoutedVoiceIntent&) const = default;

private:
    Value value_;
};

// One row of the keyword table: the first row with a phrase inside the key wins.
struct KeywordRow {
    std::span<const std::string_view> phrases;
    std::string_view exactKey;  // matched only as the whole key; empty for none
    ActionKind action;
    std::string_view label;
};

// The rows in the order they are tried.
std::span<const KeywordRow> keywordTable();

// Every phrase of the table (and the exact keys), in table order: what a command grammar should recognise.
std::vector<std::string_view> keywordPhrases();

// Lower case by the rules of the Turkish locale ("I" → "ı", "İ" → "i"), canonically composed.
std::string turkishLowercased(std::string_view text);

// Nothing for text that is empty after trimming; in dictateOnly mode always dictation.
std::optional<RoutedVoiceIntent> route(std::string_view transcript, VoiceControlMode mode);

// Text a recogniser heard as no command: always dictation (a dictation prefix is still dropped), never an action.
std::optional<RoutedVoiceIntent> routeDictation(std::string_view transcript, VoiceControlMode mode);

}  // namespace VoiceCommandRouter

// Runs on the main executor only. Observable: observers are told which field changed, only when its value really
// changes (the handler at every assignment).
//
// A pass: startListening asks for authorisation, then starts a recognition of the configured locale (or of the
// default locale when that one has none) and a capture whose 1024-frame buffers go straight into it. Partial
// transcripts show in liveTranscript; a toggle, a final result or a recognition error ends the pass and routes the
// transcript heard so far. Reports of a pass that has ended are ignored, so the cancellation a stop causes never
// commits twice, nor ends the next pass.
//
// A recogniser that decides at the end (see SpeechRecognizerCapabilities) is trusted with its final transcript
// only: a toggle stops the sound and waits for that verdict (isListening is false meanwhile); a command phrase is
// routed, other speech is typed as dictation and never runs a command, and speech it could not make out types
// nothing and says so in statusMessage. An error of such a recognition commits nothing.
class VoiceCommandController : public std::enable_shared_from_this<VoiceCommandController> {
public:
    using IntentHandler = std::function<void(const VoiceCommandRouter::RoutedVoiceIntent&)>;

    enum class Field {
        isListening,
        liveTranscript,
        statusMessage,
        audioCapture,
        recognition,
        activeConfig,
        onIntentHandler,
    };

    static constexpr std::uint32_t kFramesPerBuffer = 1024;

    // The ports and the language manager must outlive the controller.
    static std::shared_ptr<VoiceCommandController> create(SpeechRecognizer& recognizer, AudioInput& audio,
                                                          Executor& mainExecutor, LanguageManager& language);
    ~VoiceCommandController();
    VoiceCommandController(const VoiceCommandController&) = delete;
    VoiceCommandController& operator=(const VoiceCommandController&) = delete;

    bool isListening() const;
    std::string liveTranscript() const;
    std::optional<std::string> statusMessage() const;
    VoiceConfig activeConfig() const;
    bool hasIntentHandler() const;

    [[nodiscard]] ObserverToken addObserver(std::function<void(Field)> observer) {
        return observers_.add(std::move(observer));
    }
    bool removeObserver(ObserverToken token) { return observers_.remove(token); }
    [[nodiscard]] ScopedObserver addScopedObserver(std::function<void(Field)> observer) {
        return observers_.addScoped(std::move(observer));
    }

    void toggleListening(const VoiceConfig& config, IntentHandler onIntent);
    void startListening(const VoiceConfig& config, IntentHandler onIntent);
    // Ends the pass and delivers the intent of what was heard so far.
    void stopAndCommit();
    // Routes typed text and hands its intent to `onIntent` at once; the pass, the stored configuration and the
    // stored handler stay as they are.
    void runTextCommand(std::string_view text, const VoiceConfig& config, const IntentHandler& onIntent);
    // Shows a text as the transcript (the voice card's test field does); announced only when it differs. A pass
    // that is listening replaces it with its next partial result and commits whatever it shows when it ends.
    void setLiveTranscript(std::string value);

private:
    VoiceCommandController(SpeechRecognizer& recognizer, AudioInput& audio, Executor& mainExecutor,
                           LanguageManager& language);

    struct State {
        bool isListening = false;
        std::string liveTranscript;
        std::optional<std::string> statusMessage;
        std::unique_ptr<AudioCapture> capture;
        std::shared_ptr<SpeechRecognition> recognition;
        VoiceConfig activeConfig;
        IntentHandler onIntentHandler;
        std::uint64_t pass = 0;  // the pass whose reports count
        bool decidesAtTheEnd = false;  // of the recogniser of this pass
        bool finishing = false;        // the sound has stopped; the recogniser's verdict is awaited
    };

    void beginAudioSession(const VoiceConfig& config);
    void cleanupAudio();
    void authorizationAnswered(bool authorized);
    void recognitionUpdated(std::uint64_t pass, const SpeechRecognitionUpdate& update);
    // Stops the sound and lets the recognition finish: its final report commits.
    void finishPass();
    void commit(const std::string& transcript, SpeechTranscriptKind kind);
    void setListening(bool value);
    void setStatusMessage(std::optional<std::string> value);
    std::string localizedText(std::string_view en, std::string_view tr) const;

    SpeechRecognizer& recognizer_;
    AudioInput& audio_;
    Executor& executor_;
    LanguageManager& language_;
    Guarded<State> state_;
    ObserverList<Field> observers_;
};

}  // namespace cvn
