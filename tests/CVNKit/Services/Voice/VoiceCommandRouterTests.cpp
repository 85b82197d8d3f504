#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"
#include "support/VoiceIntentPrinting.hpp"

namespace cvn::VoiceCommandRouter {

namespace {

using Intent = RoutedVoiceIntent;
using enum VoiceControlMode;

Intent snap(SnapLayout layout, std::string label) {
    return Intent::executeAction(ActionKind::snapWindow(layout), std::move(label));
}
Intent command(SystemCommand command, std::string label) {
    return Intent::executeAction(ActionKind::systemCommand(command), std::move(label));
}
Intent dictation(std::string text) {
    return Intent::typeDictation(std::move(text));
}

struct Case {
    std::string transcript;
    VoiceControlMode mode;
    std::optional<Intent> expected;
};

void expectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(route(c.transcript, c.mode), c.expected) << '"' << c.transcript << '"';
}

TEST(VoiceCommandRouter, TurkishLowerCasingDecidesWhatMatches) {
    expectAll({
        // "TILE" lower-cases to "tıle" by Turkish rules, "RIGHT" to "rıght": both stay dictation.
        {"TILE", smartCommandOrDictate, dictation("TILE")},
        {"Tile", smartCommandOrDictate, command(SystemCommand::tileCurrentDisplay, "Ekranı Döşe")},
        {"EKRANI DÖŞE", smartCommandOrDictate, command(SystemCommand::tileCurrentDisplay, "Ekranı Döşe")},
        {"RIGHT HALF", smartCommandOrDictate, dictation("RIGHT HALF")},
        {"LEFT HALF", smartCommandOrDictate, snap(SnapLayout::leftHalf, "Sol Yarı")},
        {"SAĞ YARI", smartCommandOrDictate, snap(SnapLayout::rightHalf, "Sağ Yarı")},
        {"HIZLI PALET", smartCommandOrDictate, command(SystemCommand::openQuickPalette, "Hızlı Palet")},
        // A decomposed "ğ" (g + combining breve) is the same letter.
        {"sag\u0306a yasla", smartCommandOrDictate, snap(SnapLayout::rightHalf, "Sağ Yarı")},
    });
}

TEST(VoiceCommandRouter, DictationPrefixesKeepTheRestInItsOwnCase) {
    expectAll({
        {"Yaz Merhaba Dünya", smartCommandOrDictate, dictation("Merhaba Dünya")},
        {"dictate   hello ", smartCommandOrDictate, dictation("hello")},
        {"DİKTE İstanbul", smartCommandOrDictate, dictation("İstanbul")},
        {"type left half", smartCommandOrDictate, dictation("left half")},
        // Not a prefix without the space, and no row matches.
        {"type", smartCommandOrDictate, dictation("type")},
        // A prefix with nothing after it goes on to the table.
        {"yaz \n", smartCommandOrDictate, dictation("yaz")},
        {"yazı tile windows", smartCommandOrDictate, command(SystemCommand::tileCurrentDisplay, "Ekranı Döşe")},
    });
}

TEST(VoiceCommandRouter, KeywordRowsInOrder) {
    expectAll({
        {"sola yasla lütfen", smartCommandOrDictate, snap(SnapLayout::leftHalf, "Sol Yarı")},
        {"maximize", smartCommandOrDictate, snap(SnapLayout::almostMaximize, "Tam Ekran")},
        {"maximize then tile windows", smartCommandOrDictate, snap(SnapLayout::almostMaximize, "Tam Ekran")},
        {"Please center window", smartCommandOrDictate, snap(SnapLayout::center70, "Merkez %70")},
        {"pencereleri diz", smartCommandOrDictate, command(SystemCommand::tileCurrentDisplay, "Ekranı Döşe")},
        // "tile" counts only as the whole utterance.
        {"tile it", smartCommandOrDictate, dictation("tile it")},
        {"  tile\n", smartCommandOrDictate, command(SystemCommand::tileCurrentDisplay, "Ekranı Döşe")},
        {"focus mode", smartCommandOrDictate, command(SystemCommand::toggleFocusDimmer, "Odak Karartma")},
        {"koyu mod", smartCommandOrDictate, command(SystemCommand::toggleDarkMode, "Karanlık Mod")},
        {"panorama", smartCommandOrDictate, command(SystemCommand::openClipboardHistory, "Pano Geçmişi")},
        {"pin reference", smartCommandOrDictate, command(SystemCommand::pinScreenReference, "Referans Sabitle")},
        {"Merhaba dünya", smartCommandOrDictate, dictation("Merhaba dünya")},
    });
}

TEST(VoiceCommandRouter, EmptyTextAndDictateOnly) {
    expectAll({
        {"   ", smartCommandOrDictate, std::nullopt},
        {"   ", dictateOnly, std::nullopt},
        {"\n\t", smartCommandOrDictate, std::nullopt},
        {"", dictateOnly, std::nullopt},
        {"sol yarı", dictateOnly, dictation("sol yarı")},
        {" Yaz Merhaba ", dictateOnly, dictation("Yaz Merhaba")},
    });
}

// Text a recogniser heard as no command is typed, whatever phrases it holds; a dictation prefix is still dropped.
TEST(VoiceCommandRouter, DictationNeverRunsACommand) {
    const struct {
        std::string_view text;
        VoiceControlMode mode;
        std::optional<Intent> expected;
    } cases[] = {
        {"I left half my lunch", smartCommandOrDictate, dictation("I left half my lunch")},
        {"tile", smartCommandOrDictate, dictation("tile")},
        {" type hello world ", smartCommandOrDictate, dictation("hello world")},
        {"type", smartCommandOrDictate, dictation("type")},
        {"type hello world", dictateOnly, dictation("type hello world")},
        {"  ", smartCommandOrDictate, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(routeDictation(c.text, c.mode), c.expected) << c.text;
}

TEST(VoiceCommandRouter, InvalidBytesAreReadAsReplacementCharacters) {
    EXPECT_EQ(route("left half \xff", smartCommandOrDictate), snap(SnapLayout::leftHalf, "Sol Yarı"));
    EXPECT_EQ(route("yaz a\xff", smartCommandOrDictate), dictation("a\xEF\xBF\xBD"));
}

TEST(VoiceCommandRouter, PhrasesForAGrammarCoverEveryRow) {
    const std::vector<std::string_view> phrases = keywordPhrases();
    for (std::string_view phrase : phrases) {
        auto intent = route(phrase, smartCommandOrDictate);
        ASSERT_TRUE(intent.has_value()) << phrase;
        EXPECT_TRUE(intent->is<Intent::ExecuteAction>()) << phrase;
    }
    EXPECT_NE(std::find(phrases.begin(), phrases.end(), "tile"), phrases.end());
    EXPECT_NE(std::find(phrases.begin(), phrases.end(), "left half"), phrases.end());
}

}  // namespace
}  // namespace cvn::VoiceCommandRouter
