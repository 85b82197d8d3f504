// Ranking a palette of 10,000 entries on one keystroke: every title is scored and the matches are ordered best
// first, for queries of 1, 3 and 8 characters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Actions/FuzzyMatcher.hpp"

namespace {

// Titles in the style of the palette's entries: a verb, an object and now and then a qualifier, a few in Turkish.
std::vector<std::string> paletteTitles(std::size_t count) {
    static constexpr std::array verbs = {"Open", "Toggle", "Snap", "Show",   "Run", "Restore",
                                         "Copy", "Tile",   "Pin",  "Search", "Aç",  "Değiştir"};
    static constexpr std::array objects = {"Dark Mode",     "Window Left Half", "Clipboard History", "Quick Palette",
                                           "Focus Dimmer",  "Workspace",        "Radial Menu",       "Screen Reference",
                                           "Voice Command", "Display",          "Karanlık Mod",      "Pano Geçmişi"};
    static constexpr std::array qualifiers = {
        "", "", "", " (Safari)", " — Morning Setup", " on Next Display", " · Çalışma Alanı 2"};
    std::mt19937 random(7);
    std::vector<std::string> titles;
    titles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string title = verbs[random() % verbs.size()];
        title += ' ';
        title += objects[random() % objects.size()];
        title += qualifiers[random() % qualifiers.size()];
        if (random() % 4 == 0) title += " " + std::to_string(i);
        titles.push_back(std::move(title));
    }
    return titles;
}

void rankPalette(benchmark::State& state) {
    static const std::vector<std::string> titles = paletteTitles(10'000);
    // A word start, a subsequence across words, and a long subsequence that few titles hold.
    const std::string query = state.range(0) == 1 ? "d" : state.range(0) == 3 ? "dmo" : "togdarkm";
    std::vector<std::pair<int, const std::string*>> ranked;
    ranked.reserve(titles.size());
    for (auto _ : state) {
        ranked.clear();
        for (const auto& title : titles)
            if (auto score = cvn::FuzzyMatcher::score(query, title)) ranked.emplace_back(*score, &title);
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(ranked.data());
    }
    state.counters["matches"] = static_cast<double>(ranked.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(titles.size()));
}
BENCHMARK(rankPalette)->ArgName("queryLength")->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
