#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"
#include "Platform/Linux/Media/PocketSphinxRecognizer.hpp"
#include "Platform/Linux/Media/WavFileAudioInput.hpp"
#include "support/SpokenCommands.hpp"
#include "support/TestSupport.hpp"
#include "support/VoiceIntentPrinting.hpp"

namespace cvn {
namespace {

using Intent = VoiceCommandRouter::RoutedVoiceIntent;
using namespace std::chrono_literals;

using test::routerPhrases;
using test::SpokenCommand;
using test::spokenCommands;

// Collects a recognition's reports from the decoder's thread.
struct Reports {
    std::mutex mutex;
    std::vector<SpeechRecognitionUpdate> updates;
    void add(const SpeechRecognitionUpdate& u) {
        std::lock_guard lock(mutex);
        updates.push_back(u);
    }
    std::optional<SpeechRecognitionUpdate> last() {
        std::lock_guard lock(mutex);
        if (updates.empty()) return std::nullopt;
        return updates.back();
    }
    bool ended() {
        auto u = last();
        return u && (u->isFinal || u->error);
    }
};

TEST(PocketSphinxGrammar, KeepsOnlyPhrasesTheDictionaryCanSpell) {
    const auto known = [](const std::string& word) { return word != "merkez"; };
    using Alternatives = std::vector<std::vector<std::string>>;
    EXPECT_EQ(PocketSphinxGrammar::commandAlternatives(
                  {"left half", "sol yarı", "merkez", "tile", "left  half", "Tile"}, known),
              (Alternatives{{"left", "half"}, {"tile"}}));
    EXPECT_EQ(PocketSphinxGrammar::commandAlternatives({"büyüt", "merkez", ""}, known), Alternatives{});
    EXPECT_EQ(PocketSphinxGrammar::words("pin reference"), (std::vector<std::string>{"pin", "reference"}));
    EXPECT_EQ(PocketSphinxGrammar::words("odak; modu"), std::nullopt);
}

TEST(PocketSphinxRecognizer, LocalesFallBackToTheOneModel) {
    const test::TemporaryFolder folder;
    WavFileAudioInput missing(folder / "none.wav");
    PocketSphinxRecognizer recognizer(missing, routerPhrases());
    EXPECT_EQ(recognizer.recognizer("EN_us"), (SpeechRecognizerInfo{"en-US", true}));
    EXPECT_EQ(recognizer.recognizer("tr-TR"), std::nullopt);
    EXPECT_EQ(recognizer.defaultRecognizer(), (SpeechRecognizerInfo{"en-US", true}));
    auto refused = recognizer.startRecognition("tr-TR", {}, [](const SpeechRecognitionUpdate&) {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, static_cast<std::int64_t>(SpeechRecognizerErrorCode::unsupportedLocale));

    // Without a model the recogniser is there but unavailable.
    PocketSphinxRecognizer modelless(missing, routerPhrases(), folder.path());
    EXPECT_EQ(modelless.defaultRecognizer(), (SpeechRecognizerInfo{"en-US", false}));
    auto unavailable = modelless.startRecognition("en-US", {}, [](const SpeechRecognitionUpdate&) {});
    ASSERT_FALSE(unavailable);
    EXPECT_EQ(unavailable.error().code, static_cast<std::int64_t>(SpeechRecognizerErrorCode::unavailable));
}

TEST(PocketSphinxRecognizer, AuthorisedOnlyWhenThereIsSoundToCapture) {
    const test::TemporaryFolder folder;
    std::ofstream(folder / "empty.wav") << "not a wav file";
    for (auto [file, expected] : {std::pair{std::string("empty.wav"), SpeechAuthorization::denied},
                                  std::pair{std::string("tile.wav"), SpeechAuthorization::authorized}}) {
        if (file == "tile.wav") test::speakToWav(folder, "tile");
        WavFileAudioInput audio(folder / file);
        PocketSphinxRecognizer recognizer(audio, routerPhrases());
        std::mutex mutex;
        std::optional<SpeechAuthorization> answer;
        recognizer.requestAuthorization([&](SpeechAuthorization a) {
            std::lock_guard lock(mutex);
            answer = a;
        });
        ASSERT_TRUE(test::eventually([&] {
            std::lock_guard lock(mutex);
            return answer.has_value();
        }));
        std::lock_guard lock(mutex);
        EXPECT_EQ(answer, expected) << file;
    }
}

TEST(PocketSphinxRecognizer, SpokenCommandsFromAFileBecomeTheirIntents) {
    const test::TemporaryFolder folder;
    for (const SpokenCommand& command : spokenCommands()) {
        SCOPED_TRACE(command.phrase);
        WavFileAudioInput audio(test::speakToWav(folder, command.phrase));
        PocketSphinxRecognizer recognizer(audio, routerPhrases());
        Reports reports;
        auto recognition = recognizer.startRecognition("en-US", {.reportPartialResults = false},
                                                       [&](const SpeechRecognitionUpdate& u) { reports.add(u); });
        ASSERT_TRUE(recognition);
        std::shared_ptr<SpeechRecognition> shared = std::move(recognition).value();
        auto capture = audio.startCapture(1024, [shared](const AudioBuffer& b) { shared->append(b); });
        ASSERT_TRUE(capture);
        ASSERT_TRUE(test::eventually([&] { return reports.ended(); }, 20s));
        capture->reset();
        const auto final = reports.last();
        ASSERT_TRUE(final->isFinal);
        ASSERT_TRUE(final->transcript);
        EXPECT_EQ(VoiceCommandRouter::route(*final->transcript, VoiceControlMode::smartCommandOrDictate),
                  command.intent)
            << *final->transcript;
    }
}

TEST(PocketSphinxRecognizer, EndOfAudioGivesTheFinalAndCancelGivesTheError) {
    const test::TemporaryFolder folder;
    WavFileAudioInput audio(folder / "unused.wav");
    PocketSphinxRecognizer recognizer(audio, routerPhrases());

    // Ended before any sound: a final report with nothing heard.
    Reports ended;
    auto recognition =
        recognizer.startRecognition("en-US", {}, [&](const SpeechRecognitionUpdate& u) { ended.add(u); });
    ASSERT_TRUE(recognition);
    (*recognition)->endAudio();
    (*recognition)->append(AudioBuffer{{}, 4, std::vector<float>(4, 0.5f)});  // ignored after the end
    ASSERT_TRUE(test::eventually([&] { return ended.ended(); }, 20s));
    EXPECT_EQ(ended.last(), (SpeechRecognitionUpdate{"", true, std::nullopt}));

    Reports cancelled;
    recognition = recognizer.startRecognition("en-US", {}, [&](const SpeechRecognitionUpdate& u) { cancelled.add(u); });
    ASSERT_TRUE(recognition);
    (*recognition)->cancel();
    ASSERT_TRUE(test::eventually([&] { return cancelled.ended(); }, 20s));
    ASSERT_TRUE(cancelled.last()->error);
    EXPECT_EQ(cancelled.last()->error->code, static_cast<std::int64_t>(SpeechRecognizerErrorCode::cancelled));
    recognition->reset();
    EXPECT_EQ(cancelled.updates.size(), 1u);
}

// The whole pass on the real backends: the controller hears the file through its capture and the recogniser ends
// the utterance at the pause that follows it.
TEST(PocketSphinxRecognizer, ControllerDeliversTheSpokenCommand) {
    const test::TemporaryFolder folder;
    for (const SpokenCommand& command : spokenCommands()) {
        SCOPED_TRACE(command.phrase);
        WavFileAudioInput audio(test::speakToWav(folder, command.phrase));
        PocketSphinxRecognizer recognizer(audio, routerPhrases());
        ManualExecutor executor;
        LanguageManager language(AppLanguage::en);
        auto controller = VoiceCommandController::create(recognizer, audio, executor, language);
        std::vector<Intent> delivered;
        controller->toggleListening({}, [&](const Intent& intent) { delivered.push_back(intent); });
        ASSERT_TRUE(executor.runUntil([&] { return !delivered.empty(); }, 20s)) << controller->liveTranscript();
        EXPECT_EQ(delivered, std::vector<Intent>{command.intent});
        EXPECT_FALSE(controller->isListening());
        EXPECT_EQ(controller->statusMessage(), std::nullopt);
    }
}

TEST(WavFileAudioInput, DeliversTheFileInBuffersOfTheAskedSize) {
    const test::TemporaryFolder folder;
    const auto wav = test::speakToWav(folder, "tile");
    auto sound = readWavFile(wav);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->format, (AudioFormat{16000, 1}));
    WavFileAudioInput audio(wav);
    EXPECT_EQ(audio.inputFormat(), (AudioFormat{16000, 1}));

    std::mutex mutex;
    std::vector<std::uint32_t> frames;
    auto capture = audio.startCapture(1024, [&](const AudioBuffer& b) {
        std::lock_guard lock(mutex);
        frames.push_back(b.frameCount);
        EXPECT_EQ(b.samples.size(), b.frameCount);
    });
    ASSERT_TRUE(capture);
    const std::size_t total = sound->samples.size();
    ASSERT_TRUE(test::eventually([&] {
        std::lock_guard lock(mutex);
        std::size_t sum = 0;
        for (auto f : frames) sum += f;
        return sum == total;
    }));
    capture->reset();
    std::lock_guard lock(mutex);
    EXPECT_EQ(frames.front(), 1024u);
    EXPECT_EQ(frames.back(), total % 1024 ? total % 1024 : 1024);

    WavFileAudioInput missing(folder / "none.wav");
    EXPECT_EQ(missing.inputFormat(), std::nullopt);
    auto failed = missing.startCapture(1024, [](const AudioBuffer&) {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, static_cast<std::int64_t>(AudioInputErrorCode::unavailable));
}

}  // namespace
}  // namespace cvn
