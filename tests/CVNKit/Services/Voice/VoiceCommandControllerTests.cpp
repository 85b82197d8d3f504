#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Platform/AudioInput.hpp"
#include "CVNKit/Platform/SpeechRecognizer.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"
#include "support/VoiceIntentPrinting.hpp"

namespace cvn {
namespace {

using Intent = VoiceCommandRouter::RoutedVoiceIntent;
using Field = VoiceCommandController::Field;

constexpr std::string_view kPermissionTr = "Konuşma tanıma için mikrofon erişimi gerekli: ses ayarlarını denetleyin.";
constexpr std::string_view kUnavailableEn = "Speech recognizer is currently unavailable.";

// Records what the controller asks of the recogniser; the test answers and reports by hand.
class RecordingRecognizer final : public SpeechRecognizer {
public:
    struct Recognition {
        std::string locale;
        UpdateHandler handler;
        std::vector<AudioBuffer> buffers;
        bool endedAudio = false;
        bool cancelled = false;
        bool destroyed = false;
    };

    std::set<std::string> locales = {"tr-TR", "en-US"};
    std::optional<std::string> defaultLocale = "en-US";
    bool available = true;
    bool decidesAtTheEnd = false;
    std::optional<Error> startError;
    std::vector<AuthorizationHandler> pendingAuthorizations;
    std::vector<std::shared_ptr<Recognition>> recognitions;

    SpeechRecognizerCapabilities capabilities() const override { return {available, decidesAtTheEnd}; }
    void requestAuthorization(AuthorizationHandler handler) override {
        pendingAuthorizations.push_back(std::move(handler));
    }
    std::optional<SpeechRecognizerInfo> recognizer(std::string_view locale) override {
        if (!locales.contains(std::string(locale))) return std::nullopt;
        return SpeechRecognizerInfo{std::string(locale), true};
    }
    std::optional<SpeechRecognizerInfo> defaultRecognizer() override {
        if (!defaultLocale) return std::nullopt;
        return SpeechRecognizerInfo{*defaultLocale, available};
    }
    Result<std::unique_ptr<SpeechRecognition>> startRecognition(std::string_view locale, SpeechRecognitionOptions,
                                                                UpdateHandler handler) override {
        if (startError) return fail(*startError);
        auto record = std::make_shared<Recognition>();
        record->locale = std::string(locale);
        record->handler = std::move(handler);
        recognitions.push_back(record);
        return std::unique_ptr<SpeechRecognition>(std::make_unique<Handle>(record));
    }

    // Answers every waiting request, as the backend would on its own thread.
    void answer(SpeechAuthorization value) {
        auto handlers = std::exchange(pendingAuthorizations, {});
        for (auto& handler : handlers) handler(value);
    }
    void report(std::size_t index, SpeechRecognitionUpdate update) { recognitions.at(index)->handler(update); }
    void partial(std::size_t index, std::string text) { report(index, {std::move(text), false, std::nullopt}); }

private:
    class Handle final : public SpeechRecognition {
    public:
        explicit Handle(std::shared_ptr<Recognition> record) : record_(std::move(record)) {}
        ~Handle() override { record_->destroyed = true; }
        void append(const AudioBuffer& buffer) override { record_->buffers.push_back(buffer); }
        void endAudio() override { record_->endedAudio = true; }
        // As a real recogniser does: one last report with the cancellation.
        void cancel() override {
            record_->cancelled = true;
            record_->handler({std::nullopt, false,
                              Error{kSpeechRecognizerErrorDomain,
                                    static_cast<std::int64_t>(SpeechRecognizerErrorCode::cancelled), "Cancelled"}});
        }

    private:
        std::shared_ptr<Recognition> record_;
    };
};

class RecordingAudioInput final : public AudioInput {
public:
    std::optional<Error> startError;
    std::optional<std::uint32_t> framesPerBuffer;
    Tap tap;
    int running = 0;

    AudioInputCapabilities capabilities() const override { return {}; }
    std::optional<AudioFormat> inputFormat() override { return AudioFormat{}; }
    Result<std::unique_ptr<AudioCapture>> startCapture(std::uint32_t frames, Tap newTap) override {
        if (startError) return fail(*startError);
        framesPerBuffer = frames;
        tap = std::move(newTap);
        return std::unique_ptr<AudioCapture>(std::make_unique<Capture>(*this));
    }
    void feed(std::uint32_t frames) { tap(AudioBuffer{{}, frames, std::vector<float>(frames, 0.25f)}); }

private:
    class Capture final : public AudioCapture {
    public:
        explicit Capture(RecordingAudioInput& input) : input_(input) { ++input_.running; }
        ~Capture() override {
            --input_.running;
            input_.tap = nullptr;
        }

    private:
        RecordingAudioInput& input_;
    };
};

class VoiceCommandControllerTest : public ::testing::Test {
protected:
    VoiceCommandControllerTest() {
        observation = controller->addScopedObserver([this](Field field) {
            changes.push_back(field);
            if (field == Field::isListening) listeningValues.push_back(controller->isListening());
        });
    }

    VoiceCommandController::IntentHandler recorder() {
        return [this](const Intent& intent) { delivered.push_back(intent); };
    }

    // A pass that is listening, authorised and running.
    void startListening(VoiceConfig voice = {}) {
        controller->toggleListening(voice, recorder());
        recognizer.answer(SpeechAuthorization::authorized);
        executor.runUntilIdle();
        ASSERT_TRUE(controller->isListening());
    }

    ManualExecutor executor;
    LanguageManager language{AppLanguage::en};
    RecordingRecognizer recognizer;
    RecordingAudioInput audio;
    std::shared_ptr<VoiceCommandController> controller =
        VoiceCommandController::create(recognizer, audio, executor, language);
    std::vector<Intent> delivered;
    std::vector<Field> changes;
    std::vector<bool> listeningValues;
    ScopedObserver observation;
};

TEST_F(VoiceCommandControllerTest, ToggleCommitsThePartialTranscriptOnce) {
    startListening();
    ASSERT_EQ(recognizer.recognitions.size(), 1u);
    EXPECT_EQ(recognizer.recognitions[0]->locale, "tr-TR");
    EXPECT_EQ(audio.framesPerBuffer, 1024u);
    audio.feed(1024);
    EXPECT_EQ(recognizer.recognitions[0]->buffers.size(), 1u);

    recognizer.partial(0, "sol");
    recognizer.partial(0, "Sol Yarı");
    executor.runUntilIdle();
    EXPECT_EQ(controller->liveTranscript(), "Sol Yarı");
    EXPECT_TRUE(delivered.empty());

    controller->toggleListening({}, recorder());
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], Intent::executeAction(ActionKind::snapWindow(SnapLayout::leftHalf), "Sol Yarı"));
    EXPECT_FALSE(controller->isListening());
    EXPECT_EQ(audio.running, 0);
    EXPECT_TRUE(recognizer.recognitions[0]->endedAudio);
    EXPECT_TRUE(recognizer.recognitions[0]->cancelled);
    EXPECT_TRUE(recognizer.recognitions[0]->destroyed);

    // The cancellation's error and a straggling result arrive after the stop: nothing more is delivered.
    recognizer.report(0, {"sağ yarı", true, std::nullopt});
    executor.runUntilIdle();
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_EQ(controller->liveTranscript(), "Sol Yarı");
    EXPECT_EQ(listeningValues, (std::vector<bool>{true, false}));
}

TEST_F(VoiceCommandControllerTest, FinalResultOrErrorEndsThePassByItself) {
    struct Case {
        SpeechRecognitionUpdate update;
        std::optional<Intent> expected;
    };
    const Error failure{kSpeechRecognizerErrorDomain, 5, "Decoder failed"};
    const std::vector<Case> cases = {
        {{"tile", true, std::nullopt},
         Intent::executeAction(ActionKind::systemCommand(SystemCommand::tileCurrentDisplay), "Ekranı Döşe")},
        // An error commits what was heard so far (here "left half" from the partial below).
        {{std::nullopt, false, failure},
         Intent::executeAction(ActionKind::snapWindow(SnapLayout::leftHalf), "Sol Yarı")},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        delivered.clear();
        startListening();
        const std::size_t index = recognizer.recognitions.size() - 1;
        recognizer.partial(index, "left half");
        recognizer.report(index, cases[i].update);
        executor.runUntilIdle();
        EXPECT_FALSE(controller->isListening());
        EXPECT_EQ(audio.running, 0);
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0], *cases[i].expected);
    }
    // A later toggle starts a new pass with an empty transcript.
    startListening();
    EXPECT_EQ(recognizer.recognitions.size(), 3u);
    EXPECT_EQ(controller->liveTranscript(), "");
}

// A recogniser that decides at the end is trusted with its verdict only: a toggle stops the sound and waits for
// it, and the partial transcript it showed is never routed.
TEST_F(VoiceCommandControllerTest, ARecogniserThatDecidesAtTheEndIsTrustedWithItsVerdictOnly) {
    recognizer.decidesAtTheEnd = true;
    const Error failure{kSpeechRecognizerErrorDomain, 5, "The speech decoder failed."};
    const struct {
        bool toggleFirst;  // the user stops; otherwise the recogniser ends the pass at a pause
        SpeechRecognitionUpdate verdict;
        std::optional<Intent> expected;
        std::optional<std::string> status;
    } cases[] = {
        {true, {"left half", true, std::nullopt, SpeechTranscriptKind::command},
         Intent::executeAction(ActionKind::snapWindow(SnapLayout::leftHalf), "Sol Yarı"), std::nullopt},
        {false, {"i left half my lunch", true, std::nullopt, SpeechTranscriptKind::dictation},
         Intent::typeDictation("i left half my lunch"), std::nullopt},
        {true, {"type hello world", true, std::nullopt, SpeechTranscriptKind::dictation},
         Intent::typeDictation("hello world"), std::nullopt},
        {true, {"", true, std::nullopt, SpeechTranscriptKind::unrecognised}, std::nullopt,
         "The speech was not clear enough: nothing was typed."},
        {false, {std::nullopt, false, failure}, std::nullopt, "The speech decoder failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verdict.transcript.value_or("error"));
        delivered.clear();
        startListening();
        EXPECT_EQ(controller->statusMessage(), std::nullopt);
        const std::size_t index = recognizer.recognitions.size() - 1;
        recognizer.partial(index, "left half");
        executor.runUntilIdle();
        EXPECT_EQ(controller->liveTranscript(), "left half");
        if (c.toggleFirst) {
            controller->toggleListening({}, recorder());
            EXPECT_TRUE(delivered.empty()) << "the partial transcript is not acted on";
            EXPECT_FALSE(controller->isListening());
            EXPECT_EQ(audio.running, 0);
            EXPECT_TRUE(recognizer.recognitions[index]->endedAudio);
            EXPECT_FALSE(recognizer.recognitions[index]->cancelled) << "it finishes what it heard";
        }
        recognizer.report(index, c.verdict);
        executor.runUntilIdle();
        EXPECT_FALSE(controller->isListening());
        EXPECT_EQ(audio.running, 0);
        EXPECT_TRUE(recognizer.recognitions[index]->destroyed);
        EXPECT_EQ(delivered, c.expected ? std::vector<Intent>{*c.expected} : std::vector<Intent>{});
        EXPECT_EQ(controller->statusMessage(), c.status);
        EXPECT_EQ(controller->liveTranscript(), c.verdict.transcript.value_or("left half"));
    }
}

TEST_F(VoiceCommandControllerTest, AReportOfAnEndedPassDoesNotEndTheNextOne) {
    startListening();
    controller->toggleListening({}, recorder());
    startListening();
    recognizer.report(0, {"tile", true, std::nullopt});
    executor.runUntilIdle();
    EXPECT_TRUE(controller->isListening());
    EXPECT_EQ(controller->liveTranscript(), "");
    EXPECT_TRUE(delivered.empty());
}

TEST_F(VoiceCommandControllerTest, StopWithNothingHeardDeliversNothing) {
    startListening();
    controller->stopAndCommit();
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(controller->hasIntentHandler());
}

TEST_F(VoiceCommandControllerTest, DenialShowsThePermissionTextInTheLanguageOfTheAnswer) {
    controller->toggleListening({}, recorder());
    language.setLanguage(AppLanguage::tr);
    recognizer.answer(SpeechAuthorization::denied);
    executor.runUntilIdle();
    EXPECT_EQ(controller->statusMessage(), std::string(kPermissionTr));
    EXPECT_FALSE(controller->isListening());
    EXPECT_TRUE(listeningValues.empty());
    EXPECT_TRUE(recognizer.recognitions.empty());
    EXPECT_EQ(audio.running, 0);
}

TEST_F(VoiceCommandControllerTest, UnknownLocaleUsesTheDefaultRecognizer) {
    VoiceConfig voice;
    voice.localeIdentifier = "xx-XX";
    startListening(voice);
    EXPECT_EQ(recognizer.recognitions.at(0)->locale, "en-US");
    EXPECT_EQ(controller->activeConfig(), voice);
}

TEST_F(VoiceCommandControllerTest, NoUsableRecognizerLeavesItIdle) {
    struct Case {
        std::set<std::string> locales;
        std::optional<std::string> defaultLocale;
        bool available;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt, true},    // none for the locale nor the default
        {{}, "en-US", false},        // the default exists but cannot run
        {{"tr-TR"}, "en-US", false}  // the backend has no recognisers at all
    };
    for (const Case& c : cases) {
        recognizer.locales = c.locales;
        recognizer.defaultLocale = c.defaultLocale;
        recognizer.available = c.available;
        controller->toggleListening({}, recorder());
        recognizer.answer(SpeechAuthorization::authorized);
        executor.runUntilIdle();
        EXPECT_EQ(controller->statusMessage(), std::string(kUnavailableEn));
        EXPECT_FALSE(controller->isListening());
        EXPECT_TRUE(recognizer.recognitions.empty());
        EXPECT_EQ(audio.running, 0);
    }
}

TEST_F(VoiceCommandControllerTest, AudioThatWillNotStartShowsItsErrorAndHoldsNothing) {
    audio.startError = Error{kAudioInputErrorDomain, 1, "No microphone is connected."};
    controller->toggleListening({}, recorder());
    recognizer.answer(SpeechAuthorization::authorized);
    executor.runUntilIdle();
    EXPECT_EQ(controller->statusMessage(), "No microphone is connected.");
    EXPECT_FALSE(controller->isListening());
    ASSERT_EQ(recognizer.recognitions.size(), 1u);
    EXPECT_TRUE(recognizer.recognitions[0]->cancelled);
    EXPECT_TRUE(recognizer.recognitions[0]->destroyed);
    EXPECT_TRUE(delivered.empty());

    // The status stays until an engine starts.
    audio.startError.reset();
    controller->toggleListening({}, recorder());
    EXPECT_EQ(controller->statusMessage(), "No microphone is connected.");
    recognizer.answer(SpeechAuthorization::authorized);
    executor.runUntilIdle();
    EXPECT_TRUE(controller->isListening());
    EXPECT_EQ(controller->statusMessage(), std::nullopt);
}

TEST_F(VoiceCommandControllerTest, RecognitionRefusedAsUnauthorisedShowsThePermissionText) {
    recognizer.startError =
        Error{kSpeechRecognizerErrorDomain, static_cast<std::int64_t>(SpeechRecognizerErrorCode::notAuthorized), "No"};
    controller->toggleListening({}, recorder());
    recognizer.answer(SpeechAuthorization::authorized);
    executor.runUntilIdle();
    EXPECT_EQ(controller->statusMessage(), "Microphone access required for speech recognition: check the sound settings.");
    EXPECT_EQ(audio.running, 0);
}

TEST_F(VoiceCommandControllerTest, TextCommandGoesToTheGivenHandlerOnly) {
    std::vector<Intent> typed;
    VoiceConfig dictating;
    dictating.mode = VoiceControlMode::dictateOnly;
    startListening();
    controller->runTextCommand("sol yarı", {}, [&](const Intent& intent) { typed.push_back(intent); });
    controller->runTextCommand("sol yarı", dictating, [&](const Intent& intent) { typed.push_back(intent); });
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0], Intent::executeAction(ActionKind::snapWindow(SnapLayout::leftHalf), "Sol Yarı"));
    EXPECT_EQ(typed[1], Intent::typeDictation("sol yarı"));
    EXPECT_TRUE(controller->isListening());
    EXPECT_EQ(controller->activeConfig(), VoiceConfig{});
    EXPECT_EQ(controller->liveTranscript(), "sol yarı");

    // The stored handler is still the one of the pass.
    controller->stopAndCommit();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(typed.size(), 2u);
}

TEST_F(VoiceCommandControllerTest, ObserversHearOnlyRealChangesButEveryHandler) {
    controller->toggleListening({}, recorder());
    const auto handlerChanges = [&] { return std::count(changes.begin(), changes.end(), Field::onIntentHandler); };
    EXPECT_EQ(handlerChanges(), 1);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), Field::activeConfig), 0);  // the same as the initial one
    EXPECT_EQ(std::count(changes.begin(), changes.end(), Field::liveTranscript), 0);
    recognizer.answer(SpeechAuthorization::authorized);
    executor.runUntilIdle();
    recognizer.partial(0, "pano");
    recognizer.partial(0, "pano");
    executor.runUntilIdle();
    EXPECT_EQ(std::count(changes.begin(), changes.end(), Field::liveTranscript), 1);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), Field::audioCapture), 1);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), Field::recognition), 1);
    controller->stopAndCommit();
    EXPECT_EQ(std::count(changes.begin(), changes.end(), Field::audioCapture), 2);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), Field::recognition), 2);
}

TEST_F(VoiceCommandControllerTest, TheApplicationCanShowATranscriptAndAPassCommitsIt) {
    const auto transcriptChanges = [&] { return std::count(changes.begin(), changes.end(), Field::liveTranscript); };
    controller->setLiveTranscript("sol yarı");
    controller->setLiveTranscript("sol yarı");
    EXPECT_EQ(controller->liveTranscript(), "sol yarı");
    EXPECT_EQ(transcriptChanges(), 1);
    EXPECT_TRUE(delivered.empty());  // showing a text routes nothing

    startListening();
    EXPECT_EQ(controller->liveTranscript(), "");  // a new pass starts empty
    EXPECT_EQ(transcriptChanges(), 2);
    controller->setLiveTranscript("sol yarı");
    controller->stopAndCommit();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], *VoiceCommandRouter::route("sol yarı", VoiceControlMode::smartCommandOrDictate));
}

TEST_F(VoiceCommandControllerTest, AnswerAfterTheControllerIsGoneDoesNothing) {
    controller->toggleListening({}, recorder());
    observation.reset();
    controller.reset();
    recognizer.answer(SpeechAuthorization::authorized);
    executor.runUntilIdle();
    EXPECT_TRUE(recognizer.recognitions.empty());
}

}  // namespace
}  // namespace cvn
