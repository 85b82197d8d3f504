#pragma once
// The deck's command strings: a verb, a colon and an argument ("snap:left", "rule:Work:Setup"). The page's tiles
// send them, the server accepts only the ones its page offers, and the program turns each into a corvane:// URL.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

struct CompanionDeckTile {
    std::string_view command;
    std::string_view icon;
    std::string_view labelEnglish;
    std::string_view labelTurkish;
    std::string_view accent;

    std::string_view label(AppLanguage language) const { return localized(language, labelEnglish, labelTurkish); }
};

namespace CompanionDeckCommands {

// The twelve built-in tiles, in page order.
const std::array<CompanionDeckTile, 12>& builtInTiles();

inline constexpr std::string_view ruleVerb = "rule";
inline constexpr std::string_view ruleIcon = "⚡";
inline constexpr std::string_view ruleAccent = "#06b6d4";

// "rule:" followed by the name, verbatim.
std::string ruleCommand(std::string_view ruleName);

// Whether the page built from these rule names has a tile that sends exactly this string.
bool isOffered(std::string_view command, const std::vector<std::string>& ruleNames);

// The corvane:// URL a command string stands for: leading colons are passed over, the verb runs to the next colon
// and the argument is everything after it. Nothing without a known verb (case-sensitive) and a non-empty argument.
std::optional<std::string> url(std::string_view command);

}  // namespace CompanionDeckCommands

}  // namespace cvn
