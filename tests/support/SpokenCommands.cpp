#include "support/SpokenCommands.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "support/ChildProcess.hpp"

namespace cvn::test {

std::filesystem::path speakToWav(const TemporaryFolder& folder, const std::string& phrase, const Voice& voice) {
    std::string name = voice.name + "-" + std::to_string(voice.wordsPerMinute) + "-" + phrase;
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    const auto raw = folder / (name + ".raw.wav");
    const auto wav = folder / (name + ".wav");
    EXPECT_EQ(runProgram({"espeak-ng", "-v", voice.name, "-s", std::to_string(voice.wordsPerMinute), "-w",
                          raw.string(), phrase}),
              0);
    EXPECT_EQ(
        // The dither sox adds is the noise floor a microphone has too (digital silence is heard as no sound at
        // all); -R seeds it the same at every run, so the same phrase is the same sound.
        runProgram({"sox", "-R", raw.string(), "-r", "16000", "-c", "1", "-b", "16", wav.string(), "pad", "0.3", "1.0"}),
        0);
    return wav;
}

std::vector<std::string> routerPhrases() {
    std::vector<std::string> phrases;
    for (std::string_view p : VoiceCommandRouter::keywordPhrases()) phrases.emplace_back(p);
    return phrases;
}

const std::vector<SpokenCommand>& spokenCommands() {
    using Intent = VoiceCommandRouter::RoutedVoiceIntent;
    static const std::vector<SpokenCommand> commands = {
        {"left half", Intent::executeAction(ActionKind::snapWindow(SnapLayout::leftHalf), "Sol Yarı")},
        {"tile", Intent::executeAction(ActionKind::systemCommand(SystemCommand::tileCurrentDisplay), "Ekranı Döşe")},
    };
    return commands;
}

std::vector<SpokenCommand> routerSpokenCommands() {
    // The words of the model's dictionary: what the grammar can hold.
    static const std::set<std::string> dictionary = [] {
        std::set<std::string> words;
        std::ifstream in("/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict");
        std::string line;
        while (std::getline(in, line)) words.insert(line.substr(0, line.find(' ')));
        return words;
    }();
    std::vector<SpokenCommand> commands;
    for (std::string_view phrase : VoiceCommandRouter::keywordPhrases()) {
        std::istringstream words{std::string(phrase)};
        std::string word;
        bool spoken = true;
        while (words >> word) spoken = spoken && dictionary.count(word);
        if (!spoken) continue;
        auto intent = VoiceCommandRouter::route(phrase, VoiceControlMode::smartCommandOrDictate);
        if (intent) commands.push_back({std::string(phrase), *intent});
    }
    return commands;
}

const std::vector<std::string>& everydaySentences() {
    static const std::vector<std::string> sentences = {
        "what time is the meeting tomorrow",  "type hello world",         "please call my mother",
        "I will be home in ten minutes",      "the weather is nice today", "can you send me the report",
        "I left my keys in the car",          "the window in the kitchen is open",
        "how was your weekend",               "thank you very much for your help",
    };
    return sentences;
}

}  // namespace cvn::test
