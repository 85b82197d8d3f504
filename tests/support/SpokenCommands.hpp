#pragma once
// Voice commands spoken at test time: espeak-ng's American voice (for the en-US speech model) into WAV files.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

// An espeak-ng voice and its speed in words a minute.
struct Voice {
    std::string name = "en-us";
    int wordsPerMinute = 175;
};

// The phrase at 16 kHz mono 16-bit, with 0.3 s of silence before it and a second after it (the pause that ends an
// utterance), the same samples at every run. Fails the test when espeak-ng or sox fails.
std::filesystem::path speakToWav(const TemporaryFolder& folder, const std::string& phrase, const Voice& voice = {});

// The router's phrases, what the recogniser's grammar is built from.
std::vector<std::string> routerPhrases();

struct SpokenCommand {
    std::string phrase;
    VoiceCommandRouter::RoutedVoiceIntent intent;
};

// "left half" and "tile", with the intents the router gives them.
const std::vector<SpokenCommand>& spokenCommands();

// Every phrase of the router's table that the English model's dictionary spells, with its intent.
std::vector<SpokenCommand> routerSpokenCommands();

// Ten things people say that are no command.
const std::vector<std::string>& everydaySentences();

// A controller of its own over these ports (English interface), told to listen at once; what it delivers is kept.
struct ListeningController {
    ListeningController(SpeechRecognizer& recognizer, AudioInput& audio)
        : controller(VoiceCommandController::create(recognizer, audio, executor, language)) {
        controller->toggleListening({}, [this](const VoiceCommandRouter::RoutedVoiceIntent& intent) {
            delivered.push_back(intent);
        });
    }

    ManualExecutor executor;
    LanguageManager language{AppLanguage::en};
    std::shared_ptr<VoiceCommandController> controller;
    std::vector<VoiceCommandRouter::RoutedVoiceIntent> delivered;
};

}  // namespace cvn::test
