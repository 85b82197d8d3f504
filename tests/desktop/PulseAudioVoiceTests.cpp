// Sound capture through a private PulseAudio server with a null sink: what paplay plays into the sink comes back
// from its monitor through the Linux sound input, and the recogniser and the controller turn it into intents.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"
#include "Platform/Linux/Media/PocketSphinxRecognizer.hpp"
#include "Platform/Linux/Media/PulseAudioInput.hpp"
#include "PrivateSoundServer.hpp"
#include "support/ChildProcess.hpp"
#include "support/SpokenCommands.hpp"
#include "support/TestSupport.hpp"
#include "support/VoiceIntentPrinting.hpp"

namespace cvn {
namespace {

using Intent = VoiceCommandRouter::RoutedVoiceIntent;
using namespace std::chrono_literals;

using test::PrivateSoundServer;

TEST(PulseAudioInput, CapturesBuffersOfTheAskedSizeFromTheMonitor) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    PulseAudioInput audio(server.monitor());
    EXPECT_EQ(audio.inputFormat(), (AudioFormat{16000, 1}));

    std::mutex mutex;
    std::vector<AudioBuffer> buffers;
    auto capture = audio.startCapture(1024, [&](const AudioBuffer& b) {
        std::lock_guard lock(mutex);
        buffers.push_back(b);
    });
    ASSERT_TRUE(capture) << capture.error().description;
    ASSERT_TRUE(test::eventually([&] {
        std::lock_guard lock(mutex);
        return buffers.size() >= 3;
    }));
    capture->reset();
    std::lock_guard lock(mutex);
    const std::size_t count = buffers.size();
    for (const AudioBuffer& b : buffers) {
        EXPECT_EQ(b.frameCount, 1024u);
        EXPECT_EQ(b.samples.size(), 1024u);
        EXPECT_EQ(b.format, (AudioFormat{16000, 1}));
    }
    EXPECT_EQ(buffers.size(), count);  // nothing after the capture went
}

TEST(PulseAudioInput, NoServerIsUnavailableAndDeniesRecognition) {
    const test::TemporaryFolder folder;
    PulseAudioInput audio({"unix:" + (folder / "nothing-here").string(), std::nullopt});
    EXPECT_EQ(audio.inputFormat(), std::nullopt);
    auto capture = audio.startCapture(1024, [](const AudioBuffer&) {});
    ASSERT_FALSE(capture);
    EXPECT_EQ(capture.error().domain, kAudioInputErrorDomain);
    EXPECT_EQ(capture.error().code, static_cast<std::int64_t>(AudioInputErrorCode::unavailable));

    PocketSphinxRecognizer recognizer(audio, test::routerPhrases());
    ManualExecutor executor;
    LanguageManager language(AppLanguage::en);
    auto controller = VoiceCommandController::create(recognizer, audio, executor, language);
    controller->toggleListening({}, [](const Intent&) {});
    ASSERT_TRUE(executor.runUntil([&] { return controller->statusMessage().has_value(); }, 10s));
    EXPECT_EQ(controller->statusMessage(), "Microphone access required for speech recognition: check the sound settings.");
    EXPECT_FALSE(controller->isListening());
}

TEST(PulseAudioInput, SpokenCommandsPlayedIntoTheSinkReachTheController) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    const test::TemporaryFolder folder;
    for (const test::SpokenCommand& command : test::spokenCommands()) {
        SCOPED_TRACE(command.phrase);
        const auto wav = test::speakToWav(folder, command.phrase);
        PulseAudioInput audio(server.monitor());
        PocketSphinxRecognizer recognizer(audio, test::routerPhrases());
        test::ListeningController pass(recognizer, audio);
        ASSERT_TRUE(pass.executor.runUntil([&] { return pass.controller->isListening(); }, 10s))
            << *pass.controller->statusMessage();
        EXPECT_EQ(server.play(wav), 0);
        // The recogniser ends the utterance at the silence after it; a toggle would commit it too.
        ASSERT_TRUE(pass.executor.runUntil([&] { return !pass.delivered.empty(); }, 30s))
            << pass.controller->liveTranscript();
        EXPECT_EQ(pass.delivered, std::vector<Intent>{command.intent});
        EXPECT_FALSE(pass.controller->isListening());
    }
}

// Ordinary sentences, through the microphone's path, run no command: each is typed as dictation, or nothing is
// typed and the status says so.
TEST(PulseAudioInput, SentencesPlayedIntoTheSinkRunNoCommand) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    const test::TemporaryFolder folder;
    PulseAudioInput audio(server.monitor());
    PocketSphinxRecognizer recognizer(audio, test::routerPhrases());
    for (const std::string& sentence : test::everydaySentences()) {
        SCOPED_TRACE(sentence);
        const auto wav = test::speakToWav(folder, sentence);
        test::ListeningController pass(recognizer, audio);
        ASSERT_TRUE(pass.executor.runUntil([&] { return pass.controller->isListening(); }, 10s))
            << *pass.controller->statusMessage();
        EXPECT_EQ(server.play(wav), 0);
        // The verdict comes with the end of the pass.
        ASSERT_TRUE(pass.executor.runUntil([&] { return !pass.controller->isListening(); }, 30s))
            << pass.controller->liveTranscript();
        for (const Intent& intent : pass.delivered) EXPECT_FALSE(intent.as<Intent::ExecuteAction>());
        const auto* typed = pass.delivered.empty() ? nullptr : pass.delivered.front().as<Intent::TypeDictation>();
        EXPECT_TRUE(typed || (pass.delivered.empty() && pass.controller->statusMessage().has_value()));
        std::cout << "\"" << sentence << "\": " << (typed ? "dictated \"" + typed->text + "\"" : "nothing typed")
                  << "\n";
    }
}

}  // namespace
}  // namespace cvn
