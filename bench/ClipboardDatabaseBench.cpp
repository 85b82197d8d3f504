// The clipboard history: insertOrBump throughput, and search latency (p50, p99) over 10,000 and 100,000 entries
// for queries of one, three and two words. The files live on tmpfs when there is one, so the numbers measure
// the statements and the index rather than the disk's flushes. The work runs on the history's own queue, so the
// times are wall-clock times.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"

namespace {

namespace fs = std::filesystem;
using cvn::ClipboardDatabase;
using cvn::ClipboardEntry;
using cvn::ClipboardItemKind;

// A private folder for one run, removed at exit.
class BenchFolder {
public:
    BenchFolder() {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "cvn-clipboard-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    fs::path next() { return path_ / std::to_string(++count_); }

private:
    fs::path path_;
    int count_ = 0;
};

BenchFolder& folder() {
    static BenchFolder instance;
    return instance;
}

// Made-up words from syllables; drawn with a skew so some words are common, as in real text.
class Words {
public:
    Words() : rng_(42) {
        const char* syllables[] = {"ka",  "lo",  "mi", "ter", "sun", "dra", "vel", "op", "qui", "ne",
                                   "bar", "tos", "ri", "am",  "pe",  "zol", "gu",  "an", "fe",  "wis"};
        std::uniform_int_distribution<int> pick(0, 19), length(1, 3);
        while (vocabulary_.size() < 5000) {
            std::string word;
            for (int n = length(rng_) + 1; n > 0; --n) word += syllables[pick(rng_)];
            vocabulary_.push_back(word);
        }
    }
    const std::string& draw() {
        // Squaring a uniform number skews towards the front of the vocabulary.
        double u = std::uniform_real_distribution<double>(0, 1)(rng_);
        return vocabulary_[static_cast<std::size_t>(u * u * (vocabulary_.size() - 1))];
    }
    std::string sentence() {
        int n = std::uniform_int_distribution<int>(4, 14)(rng_);
        std::string text;
        for (int i = 0; i < n; ++i) text += (i ? " " : "") + draw();
        return text;
    }
    std::mt19937& rng() { return rng_; }

private:
    std::mt19937 rng_;
    std::vector<std::string> vocabulary_;
};

const char* kApps[] = {"Writer", "Browser", "Terminal", "Mail", "Editor", nullptr};

ClipboardEntry entry(Words& words, std::int64_t index) {
    const char* app = kApps[index % 6];
    return ClipboardEntry(cvn::Uuid::random(), ClipboardItemKind::text, words.sentence() + " " + std::to_string(index),
                          std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt,
                          app ? std::optional<std::string>(app) : std::nullopt,
                          cvn::Date(std::chrono::seconds(1'700'000'000 + index)), index % 97 == 0, {});
}

std::unique_ptr<ClipboardDatabase> openFresh() {
    auto opened = ClipboardDatabase::open(folder().next());
    if (!opened) {
        std::fprintf(stderr, "cannot open the history: %s\n", opened.error().description.c_str());
        return nullptr;
    }
    return std::move(*opened);
}

void insertOrBump(benchmark::State& state) {
    auto db = openFresh();
    if (!db) return state.SkipWithError("open failed");
    Words words;
    std::int64_t index = 0;
    for (auto _ : state) {
        if (!db->insertOrBump(entry(words, index++), 500)) return state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(insertOrBump)->UseRealTime();

// Histories of each size, built once per run and shared by the search benchmarks.
struct Corpus {
    std::unique_ptr<ClipboardDatabase> db;
    std::vector<std::string> sentences;  // a sample, to draw queries that find something
};

// Rows go in through a second connection in one transaction: a commit per row would spend the run building.
// The history's own triggers fill the full-text index as they do for every insert.
bool bulkLoad(const fs::path& file, Words& words, std::int64_t size, std::vector<std::string>& sample) {
    sqlite3* raw = nullptr;
    bool ok = sqlite3_open(file.c_str(), &raw) == SQLITE_OK &&
              sqlite3_exec(raw, "PRAGMA cache_size=-262144; PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(raw,
                                  "INSERT INTO clips (id, kind, textContent, filePathsJSON, sourceAppName, createdAt, "
                                  "isPinned, tagsJSON, contentHash) VALUES (?, 'text', ?, '[]', ?, ?, ?, '[]', ?);",
                                  -1, &stmt, nullptr) == SQLITE_OK;
    for (std::int64_t i = 0; ok && i < size; ++i) {
        auto e = entry(words, i);
        if (i % 500 == 0) sample.push_back(e.textContent);
        auto id = e.id.string();
        sqlite3_bind_text(stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, e.textContent.c_str(), -1, SQLITE_TRANSIENT);
        if (e.sourceAppName) {
            sqlite3_bind_text(stmt, 3, e.sourceAppName->c_str(), -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, 3);
        }
        sqlite3_bind_double(stmt, 4, cvn::toSeconds(e.createdAt.time_since_epoch()));
        sqlite3_bind_int(stmt, 5, e.isPinned ? 1 : 0);
        sqlite3_bind_text(stmt, 6, e.contentHash.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(stmt) == SQLITE_DONE && sqlite3_reset(stmt) == SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(raw, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok && raw) std::fprintf(stderr, "bulk load failed: %s\n", sqlite3_errmsg(raw));
    sqlite3_close(raw);
    return ok;
}

Corpus* corpus(std::int64_t size) {
    static std::map<std::int64_t, Corpus> built;
    auto found = built.find(size);
    if (found != built.end()) return found->second.db ? &found->second : nullptr;
    Corpus& made = built[size];
    made.db = openFresh();
    if (!made.db) return nullptr;
    Words words;
    if (!bulkLoad(made.db->databasePath(), words, size, made.sentences)) made.db.reset();
    return made.db ? &made : nullptr;
}

// Prefixes of words that occur together in one stored entry.
std::string query(const std::string& sentence, int wordCount, std::mt19937& rng) {
    std::vector<std::string> words;
    for (std::size_t start = 0; start < sentence.size();) {
        auto end = std::min(sentence.find(' ', start), sentence.size());
        words.push_back(sentence.substr(start, end - start));
        start = end + 1;
    }
    std::shuffle(words.begin(), words.end(), rng);
    std::string text;
    for (int i = 0; i < wordCount && i < static_cast<int>(words.size()); ++i)
        text += (i ? " " : "") + words[i].substr(0, std::max<std::size_t>(3, words[i].size() - 2));
    return text;
}

void search(benchmark::State& state) {
    Corpus* c = corpus(state.range(0));
    if (!c) return state.SkipWithError("building the history failed");
    const int wordCount = static_cast<int>(state.range(1));
    std::mt19937 rng(7);
    std::vector<std::string> queries;
    for (const auto& s : c->sentences) queries.push_back(query(s, wordCount, rng));

    std::vector<double> micros;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& q = queries[next++ % queries.size()];
        auto start = std::chrono::steady_clock::now();
        auto found = c->db->search(q, std::nullopt, false, 250);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(found);
    }
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[static_cast<std::size_t>(q * (micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}
BENCHMARK(search)
    ->ArgNames({"entries", "words"})
    ->Args({10'000, 1})
    ->Args({10'000, 3})
    ->Args({10'000, 2})
    ->Args({100'000, 1})
    ->Args({100'000, 3})
    ->Args({100'000, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
