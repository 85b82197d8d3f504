// The clipboard history next to a plain SQLite FTS5 table holding the same rows, in the same run:
// - search latency (p50, p99) over 10,000 and 100,000 entries, for queries of one, two and three words and for
//   the commonest word, each beside the same query text against the plain table (newest first, limit 250);
// - one insert below the cap and one at the cap (where every insert prunes the oldest row), beside an insert into
//   the plain table, each in its own commit;
// - filling an empty history with 100,000 rows through insertOrBump, beside the plain table.
// The histories hold pinned rows, rows whose time was bumped after they were stored and picture rows with their
// files. Each search case first checks that every query gives what the plain join-and-sort statement gives, and
// the insert at the cap checks afterwards that the picture files and the rows are still in step; a difference
// fails the case. The files live on tmpfs when there is one, so the numbers measure the statements and the index
// rather than the disk's flushes. The history's work runs on its own queue, so the times are wall-clock times.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"

namespace {

namespace fs = std::filesystem;
using cvn::ClipboardDatabase;
using cvn::ClipboardEntry;
using cvn::ClipboardItemKind;

bench::BenchFolder& folder() {
    static bench::BenchFolder instance("clipboard");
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

private:
    std::mt19937 rng_;
    std::vector<std::string> vocabulary_;
};

const char* kApps[] = {"Writer", "Browser", "Terminal", "Mail", "Editor", nullptr};
constexpr std::int64_t kFirstSecond = 1'700'000'000;

// Every 97th entry pinned, every 50th a picture (its file written by the caller).
ClipboardEntry entry(Words& words, std::int64_t index, const fs::path& images) {
    const char* app = kApps[index % 6];
    const bool picture = index % 50 == 7;
    std::optional<std::string> imagePath;
    if (picture) imagePath = (images / ("clip_" + cvn::Uuid::random().string() + ".png")).string();
    return ClipboardEntry(cvn::Uuid::random(), picture ? ClipboardItemKind::image : ClipboardItemKind::text,
                          words.sentence() + " " + std::to_string(index), std::nullopt, imagePath, std::nullopt, {},
                          std::nullopt, app ? std::optional<std::string>(app) : std::nullopt,
                          cvn::Date(std::chrono::seconds(kFirstSecond + index)), index % 97 == 0, {});
}

bool writePicture(const ClipboardEntry& e) {
    if (!e.imagePath) return true;
    std::ofstream out(*e.imagePath, std::ios::binary);
    out << "png";
    return static_cast<bool>(out);
}

std::unique_ptr<ClipboardDatabase> openFresh() {
    auto opened = ClipboardDatabase::open(folder().next());
    if (!opened) {
        std::fprintf(stderr, "cannot open the history: %s\n", opened.error().description.c_str());
        return nullptr;
    }
    return std::move(*opened);
}

// ---- the plain table ------------------------------------------------------------------------------------------

// An FTS5 table of its own content with the three searched columns, newest row last: the least a full-text
// history can cost.
class PlainTable {
public:
    explicit PlainTable(const fs::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK ||
            sqlite3_exec(db_,
                         "PRAGMA journal_mode=WAL;"
                         "CREATE VIRTUAL TABLE IF NOT EXISTS plain USING fts5(textContent, sourceAppName, tagsJSON);",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "plain table: %s\n", sqlite3_errmsg(db_));
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~PlainTable() { sqlite3_close(db_); }
    explicit operator bool() const { return db_ != nullptr; }
    sqlite3* db() const { return db_; }

    // One row in its own commit, as the history stores a copy; the statement is made for each call as there.
    bool insert(const ClipboardEntry& e) {
        sqlite3_stmt* stmt = nullptr;
        bool ok = sqlite3_prepare_v2(db_, "INSERT INTO plain (textContent, sourceAppName, tagsJSON) VALUES (?, ?, ?);",
                                     -1, &stmt, nullptr) == SQLITE_OK;
        ok = ok && bindRow(stmt, e) && sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        return ok;
    }

    // Newest first, read as the history reads its rows.
    std::size_t search(const std::string& ftsQuery, int limit) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_,
                               "SELECT rowid, textContent, sourceAppName, tagsJSON FROM plain WHERE plain MATCH ? "
                               "ORDER BY rowid DESC LIMIT ?;",
                               -1, &stmt, nullptr) != SQLITE_OK)
            return 0;
        sqlite3_bind_text(stmt, 1, ftsQuery.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, limit);
        std::vector<std::string> texts;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int column = 1; column <= 3; ++column) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
                texts.emplace_back(text ? text : "");
            }
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(texts.data());
        return texts.size() / 3;
    }

    static bool bindRow(sqlite3_stmt* stmt, const ClipboardEntry& e) {
        sqlite3_bind_text(stmt, 1, e.textContent.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, e.sourceAppName.value_or("").c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, "[]", -1, SQLITE_STATIC);
        return true;
    }

private:
    sqlite3* db_ = nullptr;
};

// ---- histories of each size, built once per run ---------------------------------------------------------------

bool exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::fprintf(stderr, "%s: %s\n", sql, message ? message : "?");
    sqlite3_free(message);
    return false;
}

// Rows go in through a second connection in one transaction: a commit per row would spend the run building. The
// history's own triggers fill its full-text index as they do for every insert. Every 37th row is then bumped,
// half a second past the newest, so the newest rows are not the last ones stored. The plain table gets the same
// rows, in the order of their times.
bool bulkLoad(ClipboardDatabase& db, PlainTable* plain, std::int64_t size, std::vector<std::string>* sample) {
    Words words;
    sqlite3* raw = nullptr;
    bool ok = sqlite3_open(db.databasePath().c_str(), &raw) == SQLITE_OK &&
              exec(raw, "PRAGMA cache_size=-262144; PRAGMA synchronous=OFF; BEGIN;");
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(raw,
                                  "INSERT INTO clips (id, kind, textContent, imagePath, filePathsJSON, sourceAppName, "
                                  "createdAt, isPinned, tagsJSON, contentHash) VALUES (?, ?, ?, ?, '[]', ?, ?, ?, "
                                  "'[]', ?);",
                                  -1, &stmt, nullptr) == SQLITE_OK;
    std::vector<ClipboardEntry> rows;
    for (std::int64_t i = 0; ok && i < size; ++i) {
        auto e = entry(words, i, db.imagesDirectory());
        if (sample && i % 500 == 0) sample->push_back(e.textContent);
        ok = writePicture(e);
        auto id = e.id.string();
        sqlite3_bind_text(stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, e.kind == ClipboardItemKind::image ? "image" : "text", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, e.textContent.c_str(), -1, SQLITE_TRANSIENT);
        if (e.imagePath) {
            sqlite3_bind_text(stmt, 4, e.imagePath->c_str(), -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, 4);
        }
        if (e.sourceAppName) {
            sqlite3_bind_text(stmt, 5, e.sourceAppName->c_str(), -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, 5);
        }
        sqlite3_bind_double(stmt, 6, cvn::toSeconds(e.createdAt.time_since_epoch()));
        sqlite3_bind_int(stmt, 7, e.isPinned ? 1 : 0);
        sqlite3_bind_text(stmt, 8, e.contentHash.c_str(), -1, SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(stmt) == SQLITE_DONE && sqlite3_reset(stmt) == SQLITE_OK;
        if (plain) rows.push_back(std::move(e));
    }
    sqlite3_finalize(stmt);
    const std::string bump = "UPDATE clips SET createdAt = createdAt + " + std::to_string(size) +
                             " + 0.5 WHERE rowid % 37 = 0;";
    ok = ok && exec(raw, bump.c_str()) && exec(raw, "COMMIT;");
    if (!ok && raw) std::fprintf(stderr, "bulk load failed: %s\n", sqlite3_errmsg(raw));
    sqlite3_close(raw);

    if (ok && plain) {
        // The history's rowid is the position + 1; the bumped rows go last in the plain table, as they are newest.
        std::vector<const ClipboardEntry*> order;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if ((i + 1) % 37 != 0) order.push_back(&rows[i]);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if ((i + 1) % 37 == 0) order.push_back(&rows[i]);
        ok = exec(plain->db(), "BEGIN;");
        sqlite3_stmt* insert = nullptr;
        ok = ok && sqlite3_prepare_v2(plain->db(),
                                      "INSERT INTO plain (textContent, sourceAppName, tagsJSON) VALUES (?, ?, ?);", -1,
                                      &insert, nullptr) == SQLITE_OK;
        for (const auto* e : order) {
            if (!ok) break;
            PlainTable::bindRow(insert, *e);
            ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
        }
        sqlite3_finalize(insert);
        ok = ok && exec(plain->db(), "COMMIT;");
    }
    return ok;
}

struct Corpus {
    std::unique_ptr<ClipboardDatabase> db;
    std::unique_ptr<PlainTable> plain;
    std::vector<std::string> sentences;  // a sample, to draw queries that find something
    std::string commonestWord;
    bool checked = false;
};

// The word that most stored texts hold.
std::string commonestWord(const std::vector<std::string>& sentences) {
    std::unordered_map<std::string, int> counts;
    for (const auto& s : sentences) {
        std::set<std::string> seen;
        for (std::size_t start = 0; start < s.size();) {
            auto end = std::min(s.find(' ', start), s.size());
            seen.insert(s.substr(start, end - start));
            start = end + 1;
        }
        for (const auto& w : seen) ++counts[w];
    }
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

Corpus* corpus(std::int64_t size) {
    static std::map<std::int64_t, Corpus> built;
    auto found = built.find(size);
    if (found != built.end()) return found->second.db ? &found->second : nullptr;
    Corpus& made = built[size];
    made.db = openFresh();
    if (!made.db) return nullptr;
    made.plain = std::make_unique<PlainTable>(made.db->databasePath().parent_path() / "plain.sqlite");
    if (!*made.plain || !bulkLoad(*made.db, made.plain.get(), size, &made.sentences)) {
        made.db.reset();
        return nullptr;
    }
    made.commonestWord = commonestWord(made.sentences);
    return &made;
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

// wordCount 0: the commonest word alone.
std::vector<std::string> queries(const Corpus& c, int wordCount) {
    if (wordCount == 0) return {c.commonestWord};
    std::mt19937 rng(7);
    std::vector<std::string> out;
    for (const auto& s : c.sentences) out.push_back(query(s, wordCount, rng));
    return out;
}

// The ids the plain join-and-sort statement gives: the order every search must keep.
std::vector<std::string> referenceIds(const Corpus& c, const std::string& text, int limit) {
    sqlite3* raw = nullptr;
    std::vector<std::string> ids;
    if (sqlite3_open_v2(c.db->databasePath().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw,
                               "SELECT c.id FROM clips c JOIN clips_fts f ON c.rowid = f.rowid WHERE clips_fts MATCH ? "
                               "ORDER BY c.isPinned DESC, c.createdAt DESC LIMIT ?;",
                               -1, &stmt, nullptr) == SQLITE_OK) {
            const auto fts = ClipboardDatabase::makeFTS5PrefixQuery(text);
            sqlite3_bind_text(stmt, 1, fts.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 2, limit);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
    return ids;
}

bool sameAsReference(const Corpus& c, const std::vector<std::string>& texts) {
    for (const auto& text : texts) {
        auto found = c.db->search(text, std::nullopt, false, 250);
        if (!found) return false;
        std::vector<std::string> ids;
        for (const auto& e : *found) ids.push_back(e.id.string());
        if (ids != referenceIds(c, text, 250)) {
            std::fprintf(stderr, "search \"%s\" differs from the join-and-sort order\n", text.c_str());
            return false;
        }
    }
    return true;
}

// Runs `one` on each query in turn, each run timed alone, and reports the median and the 99th percentile with the
// rows found on average; `one` returns how many it found.
template <class F>
void timeQueries(benchmark::State& state, const std::vector<std::string>& texts, F&& one) {
    std::vector<double> micros;
    std::size_t next = 0;
    double found = 0;
    for (auto _ : state) {
        const auto& q = texts[next++ % texts.size()];
        auto start = std::chrono::steady_clock::now();
        found += static_cast<double>(one(q));
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[static_cast<std::size_t>(q * (micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["found"] = found / static_cast<double>(micros.size());
}

// args: entries, words (0: the commonest word).
void search(benchmark::State& state) {
    Corpus* c = corpus(state.range(0));
    if (!c) return state.SkipWithError("building the history failed");
    const auto texts = queries(*c, static_cast<int>(state.range(1)));
    if (!sameAsReference(*c, texts)) return state.SkipWithError("results differ from the join-and-sort statement");
    timeQueries(state, texts, [&](const std::string& q) {
        auto result = c->db->search(q, std::nullopt, false, 250);
        benchmark::DoNotOptimize(result);
        return result ? result->size() : 0;
    });
}

void searchPlainFts5(benchmark::State& state) {
    Corpus* c = corpus(state.range(0));
    if (!c) return state.SkipWithError("building the history failed");
    std::vector<std::string> fts;
    for (const auto& q : queries(*c, static_cast<int>(state.range(1))))
        fts.push_back(ClipboardDatabase::makeFTS5PrefixQuery(q));
    timeQueries(state, fts, [&](const std::string& q) { return c->plain->search(q, 250); });
}

// The full list, as the program's newest-250 list reads it.
void listNewest(benchmark::State& state) {
    Corpus* c = corpus(state.range(0));
    if (!c) return state.SkipWithError("building the history failed");
    for (auto _ : state) benchmark::DoNotOptimize(c->db->search("", std::nullopt, false, 250));
}

const bool kSearchRegistered = [] {
    for (std::int64_t entries : {10'000, 100'000}) {
        for (std::int64_t words : {1, 2, 3, 0}) {
            const std::string args = "/entries:" + std::to_string(entries) + "/words:" + std::to_string(words);
            for (auto [name, fn] : {std::pair{"search", &search}, std::pair{"searchPlainFts5", &searchPlainFts5}})
                benchmark::RegisterBenchmark((name + args).c_str(), fn)
                    ->Args({entries, words})
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("listNewest/entries:" + std::to_string(entries)).c_str(), listNewest)
            ->Arg(entries)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

// ---- inserts --------------------------------------------------------------------------------------------------

constexpr std::int64_t kCap = 100'000;

// Whether every own picture file has a row and every row's picture its file; reported beside the run.
bool imagesInStep(ClipboardDatabase& db, benchmark::State& state) {
    std::set<std::string> files;
    for (const auto& item : fs::directory_iterator(db.imagesDirectory())) files.insert(item.path().string());
    std::set<std::string> referenced;
    sqlite3* raw = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::int64_t unpinned = 0;
    if (sqlite3_open_v2(db.databasePath().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(raw, "SELECT imagePath, isPinned FROM clips;", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                referenced.insert(path);
            unpinned += sqlite3_column_int(stmt, 1) == 0;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    std::size_t withoutRow = 0, withoutFile = 0;
    for (const auto& f : files) withoutRow += !referenced.count(f);
    for (const auto& r : referenced) withoutFile += !files.count(r);
    state.counters["imagesWithoutRow"] = static_cast<double>(withoutRow);
    state.counters["rowsWithoutImage"] = static_cast<double>(withoutFile);
    state.counters["unpinnedRows"] = static_cast<double>(unpinned);
    state.counters["pictureFiles"] = static_cast<double>(files.size());
    return withoutRow == 0 && withoutFile == 0;
}

// A history of `stored` rows made by bulkLoad, the same for every run: built once, kept as a copy, and laid
// again in the same place before each run (its rows hold the pictures' paths there).
std::unique_ptr<ClipboardDatabase> historyOf(std::int64_t stored) {
    if (stored == 0) return openFresh();
    static std::map<std::int64_t, std::pair<fs::path, fs::path>> places;  // work folder, kept copy
    auto found = places.find(stored);
    std::error_code error;
    if (found == places.end()) {
        const fs::path work = folder().next(), kept = folder().next();
        {
            auto opened = ClipboardDatabase::open(work);
            if (!opened || !bulkLoad(**opened, nullptr, stored, nullptr)) return nullptr;
        }
        fs::copy(work, kept, fs::copy_options::recursive, error);
        if (error) return nullptr;
        found = places.emplace(stored, std::pair{work, kept}).first;
    } else {
        fs::remove_all(found->second.first, error);
        fs::copy(found->second.second, found->second.first, fs::copy_options::recursive, error);
        if (error) return nullptr;
    }
    auto opened = ClipboardDatabase::open(found->second.first);
    return opened ? std::move(*opened) : nullptr;
}

// args: rows stored before the run, cap. Every 50th new entry is a picture with its file.
void insertOrBump(benchmark::State& state) {
    auto db = historyOf(state.range(0));
    if (!db) return state.SkipWithError("building failed");
    Words words;
    std::int64_t index = state.range(0);
    for (auto _ : state) {
        auto e = entry(words, index++, db->imagesDirectory());
        e.createdAt += std::chrono::seconds(2 * state.range(0));
        if (!writePicture(e) || !db->insertOrBump(e, state.range(1))) return state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations());
    if (!imagesInStep(*db, state)) state.SkipWithError("picture files and rows are out of step");
}

void insertPlainFts5(benchmark::State& state) {
    PlainTable plain(folder().next().replace_extension(".sqlite"));
    if (!plain) return state.SkipWithError("open failed");
    Words words;
    bool built = exec(plain.db(), "BEGIN;");
    for (std::int64_t i = 0; built && i < state.range(0); ++i) built = plain.insert(entry(words, i, "/nowhere"));
    if (!built || !exec(plain.db(), "COMMIT;")) return state.SkipWithError("building failed");
    std::int64_t index = state.range(0);
    for (auto _ : state)
        if (!plain.insert(entry(words, index++, "/nowhere"))) return state.SkipWithError("insert failed");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(insertOrBump)
    ->ArgNames({"stored", "cap"})
    ->Args({0, 500})
    ->Args({kCap - 10'000, kCap})
    ->Args({kCap + 1042, kCap})  // 100,000 unpinned and 1,042 pinned: at the cap
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(insertPlainFts5)->ArgName("stored")->Arg(0)->Arg(kCap)->UseRealTime()->Unit(benchmark::kMicrosecond);

// args: copies, cap. An empty history filled with 100,000 copies, one insertOrBump each, with no cap or under the
// cap of 100,000 (which the last copy reaches).
void fillHistory(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto db = openFresh();
        if (!db) return state.SkipWithError("open failed");
        Words words;
        state.ResumeTiming();
        for (std::int64_t i = 0; i < state.range(0); ++i)
            if (!db->insertOrBump(entry(words, i, db->imagesDirectory()), state.range(1)))
                return state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void fillPlainFts5(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        PlainTable plain(folder().next().replace_extension(".sqlite"));
        if (!plain) return state.SkipWithError("open failed");
        Words words;
        state.ResumeTiming();
        for (std::int64_t i = 0; i < state.range(0); ++i)
            if (!plain.insert(entry(words, i, "/nowhere"))) return state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(fillHistory)
    ->ArgNames({"copies", "cap"})
    ->Args({kCap, 0})
    ->Args({kCap, kCap})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fillPlainFts5)->Arg(kCap)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
