// Ranking a palette of 10,000 window and command titles on one keystroke: every title is scored and the matches
// are ordered best first, for queries of 1, 3 and 8 characters. Mixed titles hold non-ASCII characters ("—", "·",
// Turkish letters) in about half of them; the ASCII set has the same shapes in ASCII only. The palette's way
// prepares its titles once per list and its query once per keystroke; the one-off call prepares both on every
// call. Beside them, the floor: the same scores computed on titles already lower-cased, byte by byte, with nothing
// else in the loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Actions/FuzzyMatcher.hpp"

namespace {

enum Titles : std::int64_t { mixed, ascii };

// Titles in the style of the palette's entries: a verb, an object and now and then a qualifier.
std::vector<std::string> paletteTitles(std::size_t count, Titles kind) {
    static constexpr std::array verbs = {"Open", "Toggle", "Snap", "Show",   "Run", "Restore",
                                         "Copy", "Tile",   "Pin",  "Search", "Aç",  "Değiştir"};
    static constexpr std::array objects = {"Dark Mode",     "Window Left Half", "Clipboard History", "Quick Palette",
                                           "Focus Dimmer",  "Workspace",        "Radial Menu",       "Screen Reference",
                                           "Voice Command", "Display",          "Karanlık Mod",      "Pano Geçmişi"};
    static constexpr std::array qualifiers = {
        "", "", "", " (Safari)", " — Morning Setup", " on Next Display", " · Çalışma Alanı 2"};
    static constexpr std::array asciiVerbs = {"Open", "Toggle", "Snap", "Show",   "Run", "Restore",
                                              "Copy", "Tile",   "Pin",  "Search", "Ac",  "Degistir"};
    static constexpr std::array asciiObjects = {
        "Dark Mode", "Window Left Half", "Clipboard History", "Quick Palette", "Focus Dimmer", "Workspace",
        "Radial Menu", "Screen Reference", "Voice Command", "Display", "Karanlik Mod", "Pano Gecmisi"};
    static constexpr std::array asciiQualifiers = {
        "", "", "", " (Safari)", " - Morning Setup", " on Next Display", " - Calisma Alani 2"};
    std::mt19937 random(7);
    std::vector<std::string> titles;
    titles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = random() % verbs.size(), o = random() % objects.size(), q = random() % qualifiers.size();
        std::string title = kind == ascii ? asciiVerbs[v] : verbs[v];
        title += ' ';
        title += kind == ascii ? asciiObjects[o] : objects[o];
        title += kind == ascii ? asciiQualifiers[q] : qualifiers[q];
        if (random() % 4 == 0) title += " " + std::to_string(i);
        titles.push_back(std::move(title));
    }
    return titles;
}

const std::vector<std::string>& titles(Titles kind) {
    static const std::vector<std::string> sets[] = {paletteTitles(10'000, mixed), paletteTitles(10'000, ascii)};
    return sets[kind];
}

// A word start, a subsequence across words, and a long subsequence that few titles hold.
std::string queryOfLength(std::int64_t length) {
    return length == 1 ? "d" : length == 3 ? "dmo" : "togdarkm";
}

double nonAsciiShare(const std::vector<std::string>& list) {
    auto nonAscii = std::count_if(list.begin(), list.end(), [](const std::string& t) {
        return std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    });
    return static_cast<double>(nonAscii) / static_cast<double>(list.size());
}

using Ranked = std::vector<std::pair<int, std::size_t>>;

void sortRanked(Ranked& ranked) {
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
}

void report(benchmark::State& state, const Ranked& ranked, const std::vector<std::string>& list) {
    state.counters["matches"] = static_cast<double>(ranked.size());
    state.counters["nonAscii"] = nonAsciiShare(list);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}

// One keystroke after another: `scoreAll(ranked)` scores every title into `ranked`, which is then ordered.
template <class F>
void rank(benchmark::State& state, const std::vector<std::string>& list, F&& scoreAll) {
    Ranked ranked;
    ranked.reserve(list.size());
    for (auto _ : state) {
        ranked.clear();
        scoreAll(ranked);
        sortRanked(ranked);
        benchmark::DoNotOptimize(ranked.data());
    }
    report(state, ranked, list);
}

// args: query length, titles. Each title scored by the one-off call.
void rankPalette(benchmark::State& state) {
    const auto& list = titles(Titles(state.range(1)));
    const std::string query = queryOfLength(state.range(0));
    rank(state, list, [&](Ranked& ranked) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (auto score = cvn::FuzzyMatcher::score(query, list[i])) ranked.emplace_back(*score, i);
    });
}

// args: query length, titles. The titles prepared once, as the palette keeps them while the user types.
void rankPreparedPalette(benchmark::State& state) {
    const auto& list = titles(Titles(state.range(1)));
    std::vector<cvn::FuzzyMatcher::Prepared> prepared;
    prepared.reserve(list.size());
    for (const auto& title : list) prepared.emplace_back(title);
    const std::string query = queryOfLength(state.range(0));
    rank(state, list, [&](Ranked& ranked) {
        const auto q = cvn::FuzzyMatcher::Prepared::query(query);
        for (std::size_t i = 0; i < prepared.size(); ++i)
            if (auto score = cvn::FuzzyMatcher::score(q, prepared[i])) ranked.emplace_back(*score, i);
    });
}

// The floor: the scoring rules on ASCII text lower-cased beforehand.
std::optional<int> plainScore(std::string_view q, std::string_view t) {
    if (t == q) return 1000;
    const int length = static_cast<int>(t.size());
    if (t.starts_with(q)) return 800 - length;
    if (t.find(q) != std::string_view::npos) return 550 - length;
    std::size_t i = 0;
    int run = 0, score = 0;
    for (std::size_t j = 0; i < q.size() && j < t.size(); ++j) {
        if (t[j] == q[i]) {
            score += 10 + 6 * ++run;
            if (j == 0 || t[j - 1] == ' ' || t[j - 1] == '.') score += 15;
            ++i;
        } else {
            run = 0;
        }
    }
    if (i < q.size()) return std::nullopt;
    return score < 2 ? 1 : score;
}

void rankPlainLowerCasedAscii(benchmark::State& state) {
    const auto& list = titles(ascii);
    std::vector<std::string> lowered;
    for (const auto& t : list) {
        std::string l = t;
        std::transform(l.begin(), l.end(), l.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
        lowered.push_back(std::move(l));
    }
    const std::string query = queryOfLength(state.range(0));
    rank(state, list, [&](Ranked& ranked) {
        for (std::size_t i = 0; i < lowered.size(); ++i)
            if (auto score = plainScore(query, lowered[i])) ranked.emplace_back(*score, i);
    });
}

void args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"queryLength", "ascii"});
    for (std::int64_t kind : {mixed, ascii})
        for (std::int64_t length : {1, 3, 8}) b->Args({length, kind});
}
BENCHMARK(rankPreparedPalette)->Apply(args)->Unit(benchmark::kMillisecond);
BENCHMARK(rankPalette)->Apply(args)->Unit(benchmark::kMillisecond);
BENCHMARK(rankPlainLowerCasedAscii)->ArgName("queryLength")->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
