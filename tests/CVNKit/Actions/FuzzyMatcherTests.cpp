#include "CVNKit/Actions/FuzzyMatcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cvn {
namespace {

using std::nullopt;

struct Case {
    std::string query;
    std::string target;
    std::optional<int> score;
};

void expectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(FuzzyMatcher::score(c.query, c.target), c.score) << '"' << c.query << "\" in \"" << c.target << '"';
}

TEST(FuzzyMatcher, ScoresEachBand) {
    expectAll({
        {"   ", "", 1},
        {"", "anything", 1},
        {"\n\t ", "Dark Mode", 1},
        {"dark mode", "Dark Mode", 1000},
        {" Dark ", "dark", 1000},
        {"dark", "Dark Mode", 791},
        {"mode", "Dark Mode", 541},
        {"dm", "Dark Mode", 62},
        {"dmo", "Dark Mode", 84},
        {"md", "Dark Mode", 47},
        {"xyz", "Dark Mode", nullopt},
        {"ba", "abc", nullopt},
        {"a", "", nullopt},
        // The target is not trimmed: its spaces count towards its length and break prefixes.
        {"dark", " Dark", 545},
        {"dark", "dark ", 795},
    });
}

TEST(FuzzyMatcher, SubsequenceRunsAndWordStarts) {
    expectAll({
        // A run of "o", "p", "e" from the start (16 + 15, 22, 28), then "x" on its own inside a word (16).
        {"opex", "Open Explorer", 31 + 22 + 28 + 16},
        // A full stop starts a word as a space does.
        {"ac", "app.config", 31 + 31},
        // No bonus inside a word; the run restarts after every miss.
        {"ae", "bad bee", 16 + 16},
        // Greedy: the first "a" is taken even though the later one would start a run with "b".
        {"abc", "a xabxc", 31 + 16 + 16},
    });
}

// A long text that starts with or holds the query stays a match: its length counts at most 250 characters. Texts
// up to that length keep the score their whole length gives.
TEST(FuzzyMatcher, LongTargetsCountAtMost250CharactersOfLength) {
    auto repeated = [](std::size_t n) { return std::string(n, 'x'); };
    expectAll({
        {"dark", "dark" + repeated(896), 800 - 250},
        {"dark", repeated(896) + "dark", 550 - 250},
        {"report", "report" + repeated(894), 550},
        {"report", repeated(297) + "report" + repeated(297), 300},
        // At and below the cap the whole length counts.
        {"dark", "dark" + repeated(246), 800 - 250},
        {"dark", "dark" + repeated(245), 800 - 249},
        {"dark", repeated(245) + "dark", 550 - 249},
        {"dark", repeated(246) + "dark", 550 - 250},
        {"dark", repeated(247) + "dark", 550 - 250},
        // The whole target and the subsequence band do not depend on the length.
        {"dk", "d" + repeated(500) + "k", 31 + 16},
    });
    // Still below a short text that holds the query whole.
    EXPECT_LT(*FuzzyMatcher::score("dark", "dark" + repeated(896)), *FuzzyMatcher::score("dark", "Dark Mode"));
    EXPECT_LT(*FuzzyMatcher::score("dark", repeated(896) + "dark"), *FuzzyMatcher::score("mode", "Dark Mode"));
}

TEST(FuzzyMatcher, CharactersAreGraphemeClustersComparedCanonically) {
    const std::string composed = "caf\u00e9";     // é as one code point
    const std::string decomposed = "cafe\u0301";  // e + combining acute
    expectAll({
        {composed, decomposed, 1000},
        {decomposed, "Caf\u00c9 Noir", 800 - 9},
        // "e" alone is not the character "é".
        {"cafe", decomposed, nullopt},
        // The thumb with its skin tone is one character: the target's length is 4.
        {"\U0001F44D\U0001F3FD", "\U0001F44D\U0001F3FD ok", 800 - 4},
        {"\U0001F44D", "\U0001F44D\U0001F3FD", nullopt},
        // Lower-casing is the same in every locale: "I" is "i", and "İ" is "i" with a combining dot.
        {"istanbul", "ISTANBUL", 1000},
        {"\u0130stanbul", "i\u0307stanbul", 1000},
        {"\u00e7\u011f", "\u00c7\u011e\u0130\u015e", 800 - 4},
        // CR LF is one character.
        {"a\r\nb", "A\r\nB", 1000},
        {"ab", "a\r\nb", 16 + 15 + 16},
        {"a\rb", "xa\r\nb", nullopt},
    });
}

// A list prepared once and scored on every keystroke scores as the one-off call, whichever of the query and the
// target is ASCII, and one prepared query serves every target.
TEST(FuzzyMatcher, PreparedTextsScoreAsTheOneOffCall) {
    const std::vector<std::string> targets = {
        "Dark Mode",      "Toggle Dark Mode \u2014 Morning", "Karanl\u0131k Mod", "caf\u00e9 d\u00e9cor",
        "cafe\u0301",     "A\r\nB",                         "\U0001F44D\U0001F3FD ok", "ISTANBUL",
        "i\u0307stanbul", "",                                "app.config",                "Pano Ge\u00e7mi\u015fi"};
    const std::vector<std::string> queries = {"dm",     "dark",  "mod",      "k\u0131",  "caf\u00e9", "a\r\nb",
                                              "\U0001F44D", "istan", "\u0130stanbul", " \t ",    "ac",         "ge\u00e7",
                                              "xyz",    "\u2014"};
    std::vector<FuzzyMatcher::Prepared> prepared;
    for (const auto& t : targets) prepared.emplace_back(t);
    for (const auto& q : queries) {
        const auto query = FuzzyMatcher::Prepared::query(q);
        for (std::size_t i = 0; i < targets.size(); ++i)
            EXPECT_EQ(FuzzyMatcher::score(query, prepared[i]), FuzzyMatcher::score(q, targets[i]))
                << '"' << q << "\" in \"" << targets[i] << '"';
    }
    EXPECT_EQ(prepared[6].size(), 4u);  // the thumb with its skin tone is one character
    EXPECT_EQ(prepared[5].size(), 3u);  // CR LF is one
}

TEST(FuzzyMatcher, OrdersPaletteEntries) {
    const std::vector<std::string> titles = {"Dim Menu Bar",   "Toggle Dark Mode", "Admin",
                                             "Open Dashboard", "DMG Tools",        "dm"};
    std::vector<std::pair<int, std::string>> ranked;
    for (const auto& t : titles)
        if (auto s = FuzzyMatcher::score("dm", t)) ranked.emplace_back(*s, t);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> order;
    for (const auto& r : ranked) order.push_back(r.second);
    EXPECT_EQ(order, (std::vector<std::string>{"dm", "DMG Tools", "Admin", "Toggle Dark Mode", "Dim Menu Bar"}));
}

}  // namespace
}  // namespace cvn
