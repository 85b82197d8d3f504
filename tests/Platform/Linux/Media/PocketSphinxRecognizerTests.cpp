#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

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
#include "support/TestSupport.hpp"
#include "support/VoiceIntentPrinting.hpp"

extern char** environ;

namespace cvn {
namespace {

using Intent = VoiceCommandRouter::RoutedVoiceIntent;
using namespace std::chrono_literals;

// Runs a program to its end; its exit status, or -1 when it could not start.
int runProgram(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The phrase spoken by espeak-ng (its American voice, for the en-US model) at 16 kHz mono with silence around it (a
// second after it: the pause that ends an utterance).
std::filesystem::path spoken(const test::TemporaryFolder& folder, const std::string& phrase) {
    std::string name = phrase;
    for (char& c : name) c = c == ' ' ? '_' : c;
    const auto raw = folder / (name + ".raw.wav");
    const auto wav = folder / (name + ".wav");
    EXPECT_EQ(runProgram({"espeak-ng", "-v", "en-us", "-w", raw.string(), phrase}), 0);
    EXPECT_EQ(
        runProgram({"sox", raw.string(), "-r", "16000", "-c", "1", "-b", "16", wav.string(), "pad", "0.3", "1.0"}), 0);
    return wav;
}

std::vector<std::string> routerPhrases() {
    std::vector<std::string> phrases;
    for (std::string_view p : VoiceCommandRouter::keywordPhrases()) phrases.emplace_back(p);
    return phrases;
}

struct Spoken {
    std::string phrase;
    Intent intent;
};

const std::vector<Spoken>& spokenCommands() {
    static const std::vector<Spoken> commands = {
        {"left half", Intent::executeAction(ActionKind::snapWindow(SnapLayout::leftHalf), "Sol Yarı")},
        {"tile", Intent::executeAction(ActionKind::systemCommand(SystemCommand::tileCurrentDisplay), "Ekranı Döşe")},
    };
    return commands;
}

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
        if (file == "tile.wav") spoken(folder, "tile");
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
    for (const Spoken& command : spokenCommands()) {
        SCOPED_TRACE(command.phrase);
        WavFileAudioInput audio(spoken(folder, command.phrase));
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
    WavFileAudioInput audio(spoken(folder, "left half"));
    PocketSphinxRecognizer recognizer(audio, routerPhrases());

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
    for (const Spoken& command : spokenCommands()) {
        SCOPED_TRACE(command.phrase);
        WavFileAudioInput audio(spoken(folder, command.phrase));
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
    const auto wav = spoken(folder, "tile");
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
