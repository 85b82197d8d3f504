#include "Corvane/App/Panels/PaletteRanker.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane/App/Panels/PaletteFixtures.hpp"

namespace cvn {
namespace {

using test::paletteEntry;
using test::paletteRule;
using test::titlesOf;

struct Ranking {
    std::vector<std::string> titles;
    std::vector<int> scores;
};

Ranking rank(const test::PaletteFixture& fixture, std::string_view query) {
    PaletteRanker ranker;
    ranker.setItems(fixture.items());
    Ranking ranking;
    for (const PaletteRanker::Ranked& r : ranker.rank(query)) {
        ranking.titles.push_back(ranker.items()[r.index].title);
        ranking.scores.push_back(r.score);
    }
    return ranking;
}

// No rules, snippets, workspaces or history: the 19 layouts and 23 commands alone.
TEST(PaletteRanker, QueriesOverTheFixedItems) {
    const test::PaletteFixture empty;
    struct Case {
        std::string query;
        std::size_t count;
        std::string first;
        std::string last;
    };
    const Case cases[] = {
        {"max", 2, "Maximize", "Almost Maximize"},
        {"MAX ", 2, "Maximize", "Almost Maximize"},
        {"sn", 24, "Left Half", "Brightness Down"},
        {"ocr", 5, "Capture & Copy Text (OCR)", "Toggle Focus Dimmer"},
        {"zzz", 0, "", ""},
        {"   ", 24, "Left Half", "Brightness Down"},
        {"", 24, "Left Half", "Brightness Down"},
        {"\t\n", 24, "Left Half", "Brightness Down"},
    };
    for (const Case& c : cases) {
        const Ranking ranking = rank(empty, c.query);
        ASSERT_EQ(ranking.titles.size(), c.count) << '"' << c.query << '"';
        if (c.count == 0) continue;
        EXPECT_EQ(ranking.titles.front(), c.first) << '"' << c.query << '"';
        EXPECT_EQ(ranking.titles.back(), c.last) << '"' << c.query << '"';
    }
    EXPECT_EQ(rank(empty, "max").scores, (std::vector<int>{792, 535}));
    // Every layout by its subtitle's prefix (781 div 2), then four commands at 47 and the first at 32.
    const Ranking sn = rank(empty, "sn");
    EXPECT_EQ(sn.scores[0], 390);
    EXPECT_EQ(sn.scores[18], 390);
    EXPECT_EQ(std::vector<std::string>(sn.titles.begin() + 19, sn.titles.end()),
              (std::vector<std::string>{"Lock Screen", "Screenshot Selection", "Show Radial Menu",
                                        "Pin Screen Reference", "Brightness Down"}));
    EXPECT_EQ(rank(empty, "ocr").titles, (std::vector<std::string>{"Capture & Copy Text (OCR)",
                                                                   "Open Clipboard History", "Mission Control",
                                                                   "Lock Screen", "Toggle Focus Dimmer"}));
    // The blank query keeps the first 24 items as they come: all 19 layouts, then five commands.
    const std::vector<std::string> all = titlesOf(empty.items());
    EXPECT_EQ(rank(empty, "   ").titles, std::vector<std::string>(all.begin(), all.begin() + 24));
}

// A long history entry that starts with or holds the query is found: its length counts 250 characters at most.
TEST(PaletteRanker, LongHistoryEntriesHoldingTheQueryAreFound) {
    test::PaletteFixture fixture;
    const std::string starting = "report" + std::string(894, 'x');
    const std::string holding = std::string(297, 'y') + " report " + std::string(295, 'y');
    ASSERT_EQ(starting.size(), 900u);
    ASSERT_EQ(holding.size(), 600u);
    fixture.clipboard = {paletteEntry(holding), paletteEntry(starting)};
    const Ranking ranking = rank(fixture, "report");
    ASSERT_EQ(ranking.titles.size(), 2u);
    EXPECT_EQ(ranking.titles, (std::vector<std::string>{starting, holding}));
    EXPECT_EQ(ranking.scores, (std::vector<int>{550, 300}));
}

TEST(PaletteRanker, ARulesNameTypedInAnyCaseComesFirst) {
    test::PaletteFixture fixture;
    fixture.rules = {paletteRule("Deployment notes", TriggerKind::keySequence(";dn")),
                     paletteRule("Deploy", TriggerKind::keySequence(";dp"))};
    fixture.clipboard = {paletteEntry("deploy"), paletteEntry("DEPLOY it now")};
    const Ranking ranking = rank(fixture, "DEPLOY");
    ASSERT_GE(ranking.titles.size(), 3u);
    EXPECT_EQ(ranking.titles[0], "Deploy");
    EXPECT_EQ(ranking.scores[0], 1000);
    // An equal score goes to the earlier group: the rule before the history entry.
    EXPECT_EQ(ranking.titles[1], "deploy");
    EXPECT_EQ(ranking.scores[1], 1000);
    // A shorter title that starts with the query ranks above a longer one.
    EXPECT_EQ(ranking.titles[2], "DEPLOY it now");
    EXPECT_EQ(ranking.titles[3], "Deployment notes");
}

TEST(PaletteRanker, ASubtitleAloneScoresHalf) {
    test::PaletteFixture fixture;
    fixture.clipboard = {paletteEntry("#00FF00", ClipboardItemKind::color, "Inkscape")};
    const Ranking ranking = rank(fixture, "inkscape");
    ASSERT_EQ(ranking.titles.size(), 1u);
    EXPECT_EQ(ranking.titles[0], "#00FF00");
    EXPECT_EQ(ranking.scores[0], 1000 / 2);
}

TEST(PaletteRanker, EqualScoresKeepGroupOrderAndAtMost24AreKept) {
    test::PaletteFixture fixture;
    fixture.rules = {paletteRule("Volume Up", TriggerKind::keySequence(";vu"))};
    for (int i = 0; i < 40; ++i) fixture.clipboard.push_back(paletteEntry("match " + std::to_string(i)));
    const Ranking volume = rank(fixture, "volume up");
    ASSERT_GE(volume.titles.size(), 2u);
    EXPECT_EQ(volume.scores[0], 1000);
    EXPECT_EQ(volume.scores[1], 1000);
    EXPECT_EQ(volume.titles[0], "Volume Up");  // the rule, before the command of the same name

    const Ranking matches = rank(fixture, "match");
    ASSERT_EQ(matches.titles.size(), 24u);
    // The shorter titles first ("match 10" on is a character longer), each length in the history's order.
    EXPECT_EQ(matches.titles.front(), "match 0");
    EXPECT_EQ(matches.titles[9], "match 9");
    EXPECT_EQ(matches.titles[10], "match 10");
    EXPECT_EQ(matches.titles.back(), "match 23");
}

TEST(PaletteRanker, TheFiftyFirstHistoryEntryIsNeverListed) {
    test::PaletteFixture fixture;
    for (int i = 0; i < 50; ++i) fixture.clipboard.push_back(paletteEntry("filler " + std::to_string(i)));
    fixture.clipboard.push_back(paletteEntry("needle"));
    EXPECT_TRUE(rank(fixture, "needle").titles.empty());
}

TEST(PaletteRanker, ScoreIsTheBetterOfTitleAndHalfTheSubtitle) {
    using P = FuzzyMatcher::Prepared;
    const struct {
        const char* query;
        const char* title;
        const char* subtitle;
        int score;
    } cases[] = {
        {"dark", "Dark", "", 1000},
        {"dark", "x", "Dark", 500},
        {"dark", "Dark Mode", "Dark", 791},
        {"zz", "Dark", "Mode", 0},
        {"dk", "x", "Dark", 47 / 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaletteRanker::score(P::query(c.query), P(c.title), P(c.subtitle)), c.score) << c.query;
}

}  // namespace
}  // namespace cvn
