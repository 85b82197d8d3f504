#include "support/SpokenCommands.hpp"

#include <gtest/gtest.h>

#include "support/ChildProcess.hpp"

namespace cvn::test {

std::filesystem::path speakToWav(const TemporaryFolder& folder, const std::string& phrase) {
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

const std::vector<SpokenCommand>& spokenCommands() {
    using Intent = VoiceCommandRouter::RoutedVoiceIntent;
    static const std::vector<SpokenCommand> commands = {
        {"left half", Intent::executeAction(ActionKind::snapWindow(SnapLayout::leftHalf), "Sol Yarı")},
        {"tile", Intent::executeAction(ActionKind::systemCommand(SystemCommand::tileCurrentDisplay), "Ekranı Döşe")},
    };
    return commands;
}

}  // namespace cvn::test
