#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

struct SpeechStory : ::testing::Test {
    ManualExecutor main;
    sim::SimulatedDesktop desktop{main};
    SpeechRecognizer& speech = desktop.ports().speechRecognizer;
    AudioInput& microphone = desktop.ports().audioInput;
    std::vector<SpeechRecognitionUpdate> updates;

    std::optional<SpeechAuthorization> authorize() {
        std::optional<SpeechAuthorization> answer;
        speech.requestAuthorization([&](SpeechAuthorization a) { answer = a; });
        EXPECT_EQ(answer, std::nullopt) << "the answer never comes inside the request";
        main.runUntilIdle();
        return answer;
    }

    std::unique_ptr<SpeechRecognition> start(std::string_view locale, bool partials = true) {
        auto recognition = speech.startRecognition(locale, {.reportPartialResults = partials},
                                                   [this](const SpeechRecognitionUpdate& u) { updates.push_back(u); });
        EXPECT_TRUE(recognition) << (recognition ? "" : recognition.error().description);
        return recognition ? std::move(*recognition) : nullptr;
    }

    static SpeechRecognitionUpdate partial(std::string text) { return {text, false, std::nullopt}; }
    static SpeechRecognitionUpdate final(std::string text) { return {text, true, std::nullopt}; }
};

// The microphone's buffers feed the recognition; it reports partial transcripts, then one final one or an error,
// and nothing after that.
TEST_F(SpeechStory, ARecognitionReportsPartialsThenItsFinalResult) {
    enum class Step { partial, final, endAudio, cancel, fail };
    struct Case {
        const char* name;
        std::vector<std::pair<Step, std::string>> steps;
        std::vector<std::optional<std::string>> transcripts;  // of the updates, in order
        bool endsWithError;
    };
    const std::vector<Case> cases = {
        {"partials then the final",
         {{Step::partial, "sol"}, {Step::partial, "sol yarı"}, {Step::final, "sol yarı"}},
         {"sol", "sol yarı", "sol yarı"},
         false},
        {"the end of the sound finishes with the last partial",
         {{Step::partial, "merhaba"}, {Step::endAudio, ""}, {Step::final, "ignored"}},
         {"merhaba", "merhaba"},
         false},
        {"a cancel ends it with an error", {{Step::partial, "a"}, {Step::cancel, ""}}, {"a", std::nullopt}, true},
        {"a failure ends it",
         {{Step::partial, "x"}, {Step::fail, ""}, {Step::partial, "y"}},
         {"x", std::nullopt},
         true},
        {"nothing after the final",
         {{Step::final, "done"}, {Step::partial, "late"}, {Step::cancel, ""}},
         {"done"},
         false},
    };
    ASSERT_EQ(authorize(), SpeechAuthorization::authorized);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updates.clear();
        auto recognition = start("tr-TR");
        ASSERT_TRUE(recognition);
        auto capture = microphone.startCapture(AudioInput::kDefaultFramesPerBuffer,
                                               [&](const AudioBuffer& buffer) { recognition->append(buffer); });
        ASSERT_TRUE(capture);
        EXPECT_EQ(desktop.audioInput().speak(2500), 3u) << "1024 + 1024 + 452 frames";
        for (const auto& [step, text] : c.steps) {
            switch (step) {
                case Step::partial:
                    desktop.speechRecognizer().hearPartial(text);
                    break;
                case Step::final:
                    desktop.speechRecognizer().hearFinal(text);
                    break;
                case Step::endAudio:
                    recognition->endAudio();
                    break;
                case Step::cancel:
                    recognition->cancel();
                    break;
                case Step::fail:
                    desktop.speechRecognizer().failRecognition(
                        {kSpeechRecognizerErrorDomain, static_cast<std::int64_t>(SpeechRecognizerErrorCode::failed),
                         "no speech"});
                    break;
            }
            main.runUntilIdle();
        }
        ASSERT_EQ(updates.size(), c.transcripts.size());
        for (std::size_t i = 0; i < updates.size(); ++i) {
            EXPECT_EQ(updates[i].transcript, c.transcripts[i]) << "update " << i;
            bool last = i + 1 == updates.size();
            EXPECT_EQ(updates[i].isFinal, last && !c.endsWithError) << "update " << i;
            EXPECT_EQ(updates[i].error.has_value(), last && c.endsWithError) << "update " << i;
        }
        auto heard = desktop.speechRecognizer().latestRecognition();
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->locale, "tr-TR");
        EXPECT_EQ(heard->buffers, 3u);
        EXPECT_EQ(heard->frames, 2500u);
        EXPECT_TRUE(heard->finished);
    }
}

TEST_F(SpeechStory, WithoutPartialResultsOnlyTheFinalComes) {
    ASSERT_EQ(authorize(), SpeechAuthorization::authorized);
    auto recognition = start("en-US", /*partials=*/false);
    desktop.speechRecognizer().hearPartial("open");
    recognition->endAudio();
    main.runUntilIdle();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], final("open"));
}

TEST_F(SpeechStory, RecognisersAreFoundByLocaleWithTheDefaultToFallBackOn) {
    EXPECT_EQ(speech.recognizer("tr_tr")->locale, "tr-TR") << "case and separator do not matter";
    EXPECT_EQ(speech.recognizer("xx-XX"), std::nullopt);
    EXPECT_EQ(speech.defaultRecognizer()->locale, "en-US");

    desktop.speechRecognizer().setRecognizers({{"en-US", false}}, "en-US");
    ASSERT_EQ(authorize(), SpeechAuthorization::authorized);
    EXPECT_FALSE(speech.defaultRecognizer()->isAvailable);
    auto unavailable = speech.startRecognition("en-US", {}, [](const auto&) {});
    ASSERT_FALSE(unavailable);
    EXPECT_EQ(unavailable.error().code, static_cast<std::int64_t>(SpeechRecognizerErrorCode::unavailable));
    auto unsupported = speech.startRecognition("tr-TR", {}, [](const auto&) {});
    ASSERT_FALSE(unsupported);
    EXPECT_EQ(unsupported.error().code, static_cast<std::int64_t>(SpeechRecognizerErrorCode::unsupportedLocale));

    desktop.speechRecognizer().setRecognizers({}, std::nullopt);
    EXPECT_EQ(speech.defaultRecognizer(), std::nullopt);
}

TEST_F(SpeechStory, NothingIsRecognisedWithoutAuthorisation) {
    auto early = speech.startRecognition("en-US", {}, [](const auto&) {});
    ASSERT_FALSE(early) << "not asked yet";
    EXPECT_EQ(early.error().code, static_cast<std::int64_t>(SpeechRecognizerErrorCode::notAuthorized));

    desktop.speechRecognizer().setAuthorizationAnswer(SpeechAuthorization::denied);
    EXPECT_EQ(authorize(), SpeechAuthorization::denied);
    EXPECT_FALSE(speech.startRecognition("en-US", {}, [](const auto&) {}));
    EXPECT_EQ(desktop.speechRecognizer().authorizationRequests(), 1u);
}

TEST_F(SpeechStory, AGoneRecognitionOrCaptureHearsNothingMore) {
    ASSERT_EQ(authorize(), SpeechAuthorization::authorized);
    auto recognition = start("en-US");
    desktop.speechRecognizer().hearPartial("posted");
    recognition.reset();
    main.runUntilIdle();
    EXPECT_TRUE(updates.empty()) << "an update posted before the recognition went is dropped";

    // Ending the recognition from its own handler, as a controller that commits does: nothing comes after.
    std::unique_ptr<SpeechRecognition> own;
    int calls = 0;
    auto started = speech.startRecognition("en-US", {}, [&](const SpeechRecognitionUpdate&) {
        ++calls;
        own.reset();
    });
    ASSERT_TRUE(started);
    own = std::move(*started);
    desktop.speechRecognizer().hearPartial("bye");
    desktop.speechRecognizer().hearFinal("bye now");
    main.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(own, nullptr);

    int buffers = 0;
    auto capture = microphone.startCapture(256, [&](const AudioBuffer& buffer) {
        EXPECT_EQ(buffer.frameCount, 256u);
        EXPECT_EQ(buffer.samples.size(), 256u * buffer.format.channels);
        ++buffers;
    });
    ASSERT_TRUE(capture);
    auto busy = microphone.startCapture(256, [](const AudioBuffer&) {});
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().code, static_cast<std::int64_t>(AudioInputErrorCode::busy));
    EXPECT_EQ(desktop.audioInput().speak(512), 2u);
    capture->reset();
    EXPECT_EQ(desktop.audioInput().speak(512), 0u);
    EXPECT_EQ(buffers, 2);
    EXPECT_FALSE(desktop.audioInput().isCapturing());

    desktop.audioInput().failNextStart({kAudioInputErrorDomain,
                                        static_cast<std::int64_t>(AudioInputErrorCode::startFailed),
                                        "The input device is in use."});
    auto failed = microphone.startCapture(1024, [](const AudioBuffer&) {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description, "The input device is in use.");
}

TEST(SimulatedTextRecognizer, AnImageGivesTheLinesItShows) {
    ManualExecutor main;
    sim::SimulatedDesktop desktop(main);
    TextRecognizer& recognizer = desktop.ports().textRecognizer;
    desktop.textRecognizer().addImage("three-lines.png", {"one", "two", "three"});
    struct Case {
        const char* name;
        TextRecognitionRequest request;
        std::optional<std::vector<std::string>> lines;  // nothing: an error of `kind`
        TextRecognitionErrorKind kind = TextRecognitionErrorKind::failed;
    };
    const std::vector<Case> cases = {
        {"three lines", {"three-lines.png", {}}, std::vector<std::string>{"one", "two", "three"}},
        {"in the languages asked for",
         {"three-lines.png", {"tr-TR", "en-US"}},
         std::vector<std::string>{"one", "two", "three"}},
        {"an image without text", {"blank.png", {}}, std::vector<std::string>{}},
        {"no image", {"", {}}, std::nullopt, TextRecognitionErrorKind::invalidImage},
        {"a language without a model",
         {"three-lines.png", {"xx-XX"}},
         std::nullopt,
         TextRecognitionErrorKind::unsupportedLanguage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TextRecognitionResult> result;
        auto recognition = recognizer.recognize(c.request, [&](TextRecognitionResult r) { result = std::move(r); });
        EXPECT_FALSE(result.has_value()) << "never inside recognize()";
        main.runUntilIdle();
        ASSERT_TRUE(result.has_value());
        if (c.lines) {
            ASSERT_TRUE(*result);
            EXPECT_EQ(**result, *c.lines);
        } else {
            ASSERT_FALSE(*result);
            EXPECT_EQ(result->error().kind, c.kind);
        }
    }

    std::optional<TextRecognitionResult> cancelled;
    auto recognition =
        recognizer.recognize({"three-lines.png", {}}, [&](TextRecognitionResult r) { cancelled = std::move(r); });
    recognition->cancel();
    main.runUntilIdle();
    ASSERT_TRUE(cancelled.has_value());
    ASSERT_FALSE(*cancelled);
    EXPECT_EQ(cancelled->error().kind, TextRecognitionErrorKind::cancelled);
    EXPECT_EQ(desktop.textRecognizer().requests().size(), cases.size() + 1);
}

}  // namespace
}  // namespace cvn
