#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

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
    for (auto [file, expected] : {std::pair{folder / "empty.wav", SpeechAuthorization::denied},
                                  std::pair{test::speakToWav(folder, "tile"), SpeechAuthorization::authorized}}) {
        WavFileAudioInput audio(file);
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

// What the recogniser decides on a sound file: its last report. The file ends in a second of silence, the pause
// that ends the utterance.
SpeechRecognitionUpdate finalReportFor(PocketSphinxRecognizer& recognizer, const std::filesystem::path& wav) {
    WavFileAudioInput audio(wav);
    Reports reports;
    auto recognition = recognizer.startRecognition("en-US", {.reportPartialResults = false},
                                                   [&](const SpeechRecognitionUpdate& u) { reports.add(u); });
    EXPECT_TRUE(recognition);
    if (!recognition) return {};
    std::shared_ptr<SpeechRecognition> shared = std::move(recognition).value();
    auto capture = audio.startCapture(1024, [shared](const AudioBuffer& b) { shared->append(b); });
    EXPECT_TRUE(capture);
    EXPECT_TRUE(test::eventually([&] { return reports.ended(); }, 60s)) << wav;
    if (capture) capture->reset();
    shared.reset();  // the handler is not called any more: the reports can be read without the lock
    return reports.last().value_or(SpeechRecognitionUpdate{});
}

// The intent the controller would deliver for a final report.
std::optional<Intent> intentOf(const SpeechRecognitionUpdate& final) {
    const std::string text = final.transcript.value_or("");
    if (final.kind == SpeechTranscriptKind::dictation)
        return VoiceCommandRouter::routeDictation(text, VoiceControlMode::smartCommandOrDictate);
    if (final.kind == SpeechTranscriptKind::unrecognised) return std::nullopt;
    return VoiceCommandRouter::route(text, VoiceControlMode::smartCommandOrDictate);
}

TEST(PocketSphinxGrammar, DictationMustComeOutTheSameThreeTimesAndBeSureOfItsWords) {
    using Evidence = PocketSphinxGrammar::DictationEvidence;
    const struct {
        Evidence evidence;
        bool confident;
    } cases[] = {
        {{"how was your weekend", "how was your weekend", "how was your weekend", 0.56, 1.8}, true},
        {{"how was your weekend", "how was your weekend", "how was your weekend", 0.5, 2.6}, true},
        {{"how was your weekend", "how was your weekend", "how was your weekend", 0.49, 1.8}, false},
        {{"how was your weekend", "how was your week and", "how was your weekend", 0.9, 1.8}, false},
        {{"how was your weekend", "how was your weekend", "how was your week and", 0.9, 1.8}, false},
        {{"i was your weekend", "how was your weekend", "how was your weekend", 0.9, 1.8}, false},
        // Two words for nearly two seconds of "the weather is nice today": the rest was left out.
        {{"do you", "do you", "do you", 0.56, 1.83}, false},
        {{"do you", "do you", "do you", 0.56, 1.3}, true},
        {{"if", "if", "if", 1.0, 0.5}, false},  // one word: what white noise gives
        {{"", "", "", 1.0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PocketSphinxGrammar::isConfidentDictation(c.evidence), c.confident)
            << c.evidence.adapted << " " << c.evidence.meanWordPosterior << " " << c.evidence.speechSeconds;
}

// Each phrase of the router's table, spoken alone, is the command; the rate is printed (commands that come out as
// another phrase or as no command count against it).
TEST(PocketSphinxRecognizer, CommandPhrasesSpokenAloneAreTheirCommands) {
    const test::TemporaryFolder folder;
    WavFileAudioInput unused(folder / "none.wav");
    PocketSphinxRecognizer recognizer(unused, routerPhrases());
    const auto commands = test::routerSpokenCommands();
    ASSERT_GE(commands.size(), 12u);
    std::size_t recognised = 0;
    for (const SpokenCommand& command : commands) {
        const auto final = finalReportFor(recognizer, test::speakToWav(folder, command.phrase));
        EXPECT_TRUE(final.isFinal) << command.phrase;
        const bool right = final.kind == SpeechTranscriptKind::command && intentOf(final) == command.intent;
        recognised += right;
        if (!right)
            std::cout << "not recognised: \"" << command.phrase << "\", heard as \"" << final.transcript.value_or("")
                      << "\"\n";
    }
    std::cout << "command phrases recognised: " << recognised << " of " << commands.size() << "\n";
    EXPECT_GE(recognised * 4, commands.size() * 3) << "at least three in four";
}

// Ordinary speech runs no command: each sentence is typed as dictation, or nothing is typed.
TEST(PocketSphinxRecognizer, EverydaySentencesRunNoCommand) {
    const test::TemporaryFolder folder;
    WavFileAudioInput unused(folder / "none.wav");
    PocketSphinxRecognizer recognizer(unused, routerPhrases());
    for (const std::string& sentence : test::everydaySentences()) {
        const auto final = finalReportFor(recognizer, test::speakToWav(folder, sentence));
        ASSERT_TRUE(final.isFinal) << sentence;
        EXPECT_NE(final.kind, SpeechTranscriptKind::command) << sentence << " -> " << final.transcript.value_or("");
        const auto intent = intentOf(final);
        EXPECT_FALSE(intent && intent->as<Intent::ExecuteAction>()) << sentence;
        std::cout << "\"" << sentence << "\": "
                  << (final.kind == SpeechTranscriptKind::dictation ? "dictated \"" + *final.transcript + "\""
                                                                    : std::string("nothing typed"))
                  << "\n";
    }
}

// Speech the model cannot make out (Turkish, which it has no words for) types nothing, and the controller says so.
TEST(PocketSphinxRecognizer, SpeechItCannotMakeOutTypesNothingAndSaysSo) {
    const test::TemporaryFolder folder;
    WavFileAudioInput audio(test::speakToWav(folder, "bugün hava çok güzel", {.name = "tr"}));
    PocketSphinxRecognizer recognizer(audio, routerPhrases());
    test::ListeningController pass(recognizer, audio);
    ASSERT_TRUE(pass.executor.runUntil([&] { return pass.controller->statusMessage().has_value(); }, 60s))
        << pass.controller->liveTranscript();
    EXPECT_EQ(pass.controller->statusMessage(), "The speech was not clear enough: nothing was typed.");
    EXPECT_TRUE(pass.delivered.empty());
    EXPECT_EQ(pass.controller->liveTranscript(), "");
    EXPECT_FALSE(pass.controller->isListening());
}

// The figures for the recogniser's choices: every command phrase and sentence in five voices. Slow; run by hand
// with --gtest_also_run_disabled_tests.
TEST(PocketSphinxRecognizer, DISABLED_FiguresInFiveVoices) {
    const test::TemporaryFolder folder;
    WavFileAudioInput unused(folder / "none.wav");
    PocketSphinxRecognizer recognizer(unused, routerPhrases());
    const std::vector<test::Voice> voices = {
        {"en-us", 175}, {"en-us", 130}, {"en-us", 210}, {"en-us+f3", 175}, {"en-us+m3", 160}};
    std::size_t recognised = 0, phrases = 0, commandsRun = 0, dictated = 0, sentences = 0;
    for (const auto& voice : voices) {
        for (const SpokenCommand& command : test::routerSpokenCommands()) {
            const auto final = finalReportFor(recognizer, test::speakToWav(folder, command.phrase, voice));
            recognised += final.kind == SpeechTranscriptKind::command && intentOf(final) == command.intent;
            ++phrases;
        }
        for (const std::string& sentence : test::everydaySentences()) {
            const auto final = finalReportFor(recognizer, test::speakToWav(folder, sentence, voice));
            const auto intent = intentOf(final);
            const bool ran = intent && intent->as<Intent::ExecuteAction>();
            commandsRun += ran;
            if (ran)
                std::cout << voice.name << " " << voice.wordsPerMinute << ": \"" << sentence << "\" ran \""
                          << *final.transcript << "\"\n";
            dictated += final.kind == SpeechTranscriptKind::dictation;
            if (final.kind == SpeechTranscriptKind::dictation)
                std::cout << voice.name << " " << voice.wordsPerMinute << ": \"" << sentence << "\" -> \""
                          << *final.transcript << "\"\n";
            ++sentences;
        }
    }
    std::cout << "command phrases recognised: " << recognised << " of " << phrases << "\nsentences that ran a command: "
              << commandsRun << " of " << sentences << "; dictated: " << dictated << "\n";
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
        test::ListeningController pass(recognizer, audio);
        // A deadline, not a wait: the decoder may be slow on a loaded machine, and the pass ends at the file's pause.
        ASSERT_TRUE(pass.executor.runUntil([&] { return !pass.delivered.empty(); }, 60s))
            << pass.controller->liveTranscript();
        EXPECT_EQ(pass.delivered, std::vector<Intent>{command.intent});
        EXPECT_FALSE(pass.controller->isListening());
        EXPECT_EQ(pass.controller->statusMessage(), std::nullopt);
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
