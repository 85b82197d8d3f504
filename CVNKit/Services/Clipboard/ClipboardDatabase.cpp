#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <unordered_set>
#include <utility>

#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Services/Clipboard/SqliteStatement.hpp"

namespace cvn {

namespace {

constexpr const char* kSchemaScript =
    "PRAGMA journal_mode=WAL;\n"
    "CREATE TABLE IF NOT EXISTS clips (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    kind TEXT NOT NULL,\n"
    "    textContent TEXT NOT NULL,\n"
    "    rtfData BLOB,\n"
    "    imagePath TEXT,\n"
    "    colorHex TEXT,\n"
    "    filePathsJSON TEXT NOT NULL,\n"
    "    sourceBundleID TEXT,\n"
    "    sourceAppName TEXT,\n"
    "    createdAt REAL NOT NULL,\n"
    "    isPinned INTEGER NOT NULL DEFAULT 0,\n"
    "    tagsJSON TEXT NOT NULL,\n"
    "    contentHash TEXT NOT NULL\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS idx_clips_createdAt ON clips(createdAt DESC);\n"
    "CREATE INDEX IF NOT EXISTS idx_clips_hash ON clips(contentHash);\n"
    "CREATE VIRTUAL TABLE IF NOT EXISTS clips_fts USING fts5(\n"
    "    textContent,\n"
    "    sourceAppName,\n"
    "    tagsJSON,\n"
    "    content='clips',\n"
    "    content_rowid='rowid'\n"
    ");\n"
    "CREATE TRIGGER IF NOT EXISTS clips_ai AFTER INSERT ON clips BEGIN\n"
    "    INSERT INTO clips_fts(rowid, textContent, sourceAppName, tagsJSON)\n"
    "    VALUES (new.rowid, new.textContent, COALESCE(new.sourceAppName, ''), new.tagsJSON);\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS clips_ad AFTER DELETE ON clips BEGIN\n"
    "    INSERT INTO clips_fts(clips_fts, rowid, textContent, sourceAppName, tagsJSON)\n"
    "    VALUES ('delete', old.rowid, old.textContent, COALESCE(old.sourceAppName, ''), old.tagsJSON);\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS clips_au AFTER UPDATE ON clips BEGIN\n"
    "    INSERT INTO clips_fts(clips_fts, rowid, textContent, sourceAppName, tagsJSON)\n"
    "    VALUES ('delete', old.rowid, old.textContent, COALESCE(old.sourceAppName, ''), old.tagsJSON);\n"
    "    INSERT INTO clips_fts(rowid, textContent, sourceAppName, tagsJSON)\n"
    "    VALUES (new.rowid, new.textContent, COALESCE(new.sourceAppName, ''), new.tagsJSON);\n"
    "END;\n"
    // The list's order with the kind beside it, so a walk newest first reads nothing but this index; and the
    // pictures' paths, so removing a row can ask cheaply whether another still shows its file.
    "CREATE INDEX IF NOT EXISTS idx_clips_order ON clips(isPinned DESC, createdAt DESC, kind);\n"
    "CREATE INDEX IF NOT EXISTS idx_clips_imagePath ON clips(imagePath) WHERE imagePath IS NOT NULL;";

constexpr const char* kCacheSize = "PRAGMA cache_size=-32768;";
constexpr const char* kFindByHash = "SELECT id FROM clips WHERE contentHash = ? LIMIT 1;";
constexpr const char* kBump = "UPDATE clips SET createdAt = ? WHERE id = ?;";
constexpr const char* kInsert =
    "INSERT INTO clips (id, kind, textContent, rtfData, imagePath, colorHex, filePathsJSON, sourceBundleID, "
    "sourceAppName, createdAt, isPinned, tagsJSON, contentHash)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
// The unpinned rows past the cap are the oldest ones beyond the unpinned count less the cap: found through the
// list's index rather than by comparing every row with the newest ones, and removed with their picture paths.
constexpr const char* kPrune =
    "DELETE FROM clips\n"
    "WHERE rowid IN (\n"
    "    SELECT rowid FROM clips WHERE isPinned = 0 ORDER BY createdAt ASC LIMIT ?\n"
    "  )\n"
    "RETURNING imagePath;";
constexpr const char* kCountUnpinned = "SELECT count(*) FROM clips WHERE isPinned = 0;";
constexpr const char* kDataVersion = "PRAGMA data_version;";
constexpr const char* kSetPinned = "UPDATE clips SET isPinned = ? WHERE id = ?;";
constexpr const char* kDeleteOne = "DELETE FROM clips WHERE id = ?;";
constexpr const char* kImageOfId = "SELECT imagePath FROM clips WHERE id = ? AND imagePath IS NOT NULL;";
constexpr const char* kClearUnpinned = "DELETE FROM clips WHERE isPinned = 0;";
constexpr const char* kUnpinnedImages = "SELECT imagePath FROM clips WHERE isPinned = 0 AND imagePath IS NOT NULL;";
constexpr const char* kImageInUse = "SELECT 1 FROM clips WHERE imagePath = ? LIMIT 1;";
#define CVN_COLUMNS                                                                                  \
    "SELECT c.id, c.kind, c.textContent, c.rtfData, c.imagePath, c.colorHex, c.filePathsJSON,\n"     \
    "       c.sourceBundleID, c.sourceAppName, c.createdAt, c.isPinned, c.tagsJSON, c.contentHash\n"
constexpr const char* kListHead = CVN_COLUMNS "FROM clips c\n";
// The page's rows in the order of the JSON array that names them.
constexpr const char* kRowsInOrder = CVN_COLUMNS
    "FROM json_each(?) j CROSS JOIN clips c ON c.rowid = j.value\n"
    "ORDER BY j.key;";
#undef CVN_COLUMNS
// What orders the list, for each match.
constexpr const char* kKeysHead =
    "SELECT c.rowid, c.isPinned, c.createdAt FROM json_each(?) j CROSS JOIN clips c ON c.rowid = j.value\n";
// NOT INDEXED: the matches are looked up by rowid and sorted, never found by walking the list's index.
constexpr const char* kSortMatchesHead =
    "SELECT c.rowid FROM clips c NOT INDEXED\n"
    "WHERE c.rowid IN (SELECT value FROM json_each(?)) ";
constexpr const char* kMatches = "SELECT rowid FROM clips_fts WHERE clips_fts MATCH ?;";
// Two subqueries: each finds its end of the table at once, where one query with both would scan it.
constexpr const char* kRowidSpan = "SELECT (SELECT max(rowid) FROM clips) - (SELECT min(rowid) FROM clips) + 1;";
constexpr const char* kWalkHead = "SELECT c.rowid FROM clips c INDEXED BY idx_clips_order\n";
constexpr const char* kOrder = "\nORDER BY c.isPinned DESC, c.createdAt DESC";
constexpr const char* kTail =
    "\nORDER BY c.isPinned DESC, c.createdAt DESC\n"
    "LIMIT ?;";
constexpr const char* kTailWithOffset =
    "\nORDER BY c.isPinned DESC, c.createdAt DESC\n"
    "LIMIT ? OFFSET ?;";

// How far a walk of the list's index may go, per match, before sorting the matches is the cheaper way: a step of
// the walk reads one small index entry, sorting looks each match up in the table and sorts their keys here.
constexpr std::size_t kWalkStepsPerMatch = 2;
constexpr std::size_t kLeastWalk = 4096;
// Matches at most this many are sorted at once: a walk would mostly look at rows they do not hold.
constexpr std::size_t kFewMatches = 512;
// How often (in virtual machine steps) a cancellable search asks whether it is still wanted.
constexpr int kProgressSteps = 2000;

Failure<Error> databaseFailure(std::int64_t code, std::string message) {
    return fail(kClipboardDatabaseErrorDomain, code, std::move(message));
}

// Limits are 32-bit in the statements; larger ones mean "all there is".
int clampedLimit(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// " AND "-joined filters after `lead`, or nothing.
std::string filterClause(std::optional<ClipboardItemKind> kind, bool pinnedOnly, const char* lead) {
    std::vector<std::string> filters;
    if (kind) filters.push_back("c.kind = '" + std::string(rawValue(*kind)) + "'");
    if (pinnedOnly) filters.emplace_back("c.isPinned = 1");
    if (filters.empty()) return {};
    std::string clause = lead;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (i > 0) clause += " AND ";
        clause += filters[i];
    }
    return clause;
}

std::string jsonArray(const std::vector<std::int64_t>& rowids) {
    std::string text = "[";
    for (std::size_t i = 0; i < rowids.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(rowids[i]);
    }
    text += ']';
    return text;
}

std::string encodeStrings(const std::vector<std::string>& values) {
    auto text = encodeJsonText(values);
    return text ? std::move(*text) : std::string("[]");
}

std::vector<std::string> decodeStrings(const std::optional<std::string>& text) {
    // Most rows hold no paths and no tags: no parser for those.
    if (!text || *text == "[]") return {};
    auto values = decodeJsonText<std::vector<std::string>>(text.value_or("[]"));
    return values ? std::move(*values) : std::vector<std::string>{};
}

double secondsSince1970(Date date) {
    return toSeconds(date.time_since_epoch());
}

// A double holds about a quarter of a microsecond at today's dates: whole microseconds come back exactly.
Date dateFromSeconds(double seconds) {
    return Date(std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds)));
}

std::optional<ClipboardEntry> readRow(const SqliteStatement& row) {
    auto idText = row.text(0);
    auto kindText = row.text(1);
    auto text = row.text(2);
    if (!idText || !kindText || !text) return std::nullopt;
    auto id = Uuid::parse(*idText);
    auto kind = fromRawValue<ClipboardItemKind>(std::string_view(*kindText));
    if (!id || !kind) return std::nullopt;

    ClipboardEntry entry;
    entry.id = *id;
    entry.kind = *kind;
    entry.textContent = std::move(*text);
    const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(row.get(), 3));
    const int blobSize = sqlite3_column_bytes(row.get(), 3);
    if (blob && blobSize > 0) entry.rtfData = std::vector<std::uint8_t>(blob, blob + blobSize);
    entry.imagePath = row.text(4);
    entry.colorHex = row.text(5);
    entry.filePaths = decodeStrings(row.text(6));
    entry.sourceBundleID = row.text(7);
    entry.sourceAppName = row.text(8);
    entry.createdAt = dateFromSeconds(sqlite3_column_double(row.get(), 9));
    entry.isPinned = sqlite3_column_int(row.get(), 10) != 0;
    entry.tags = decodeStrings(row.text(11));
    entry.contentHash = row.text(12).value_or("");
    return entry;
}

// Steps while there are rows, up to `rowLimit` of them (negative: all); a stepping error ends the list.
void collectRows(SqliteStatement& statement, std::int64_t rowLimit, std::vector<std::optional<ClipboardEntry>>& rows) {
    while ((rowLimit < 0 || static_cast<std::int64_t>(rows.size()) < rowLimit) && statement.step() == SQLITE_ROW)
        rows.push_back(readRow(statement));
}

std::vector<ClipboardEntry> readable(std::vector<std::optional<ClipboardEntry>> rows) {
    std::vector<ClipboardEntry> entries;
    entries.reserve(rows.size());
    for (auto& row : rows)
        if (row) entries.push_back(std::move(*row));
    return entries;
}

// The database is created 0600 before SQLite sees it: SQLite gives its -wal and -shm files the database's mode.
void createPrivateFileIfMissing(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
}

void restrictIfPresent(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) != 0600)
        ::chmod(path.c_str(), 0600);
}

// Which rows matched: a bitmap over their span when that is small, else a binary search of the sorted list.
class RowSet {
public:
    explicit RowSet(const std::vector<std::int64_t>& sorted) : sorted_(sorted) {
        const std::uint64_t span = static_cast<std::uint64_t>(sorted.back()) - static_cast<std::uint64_t>(sorted.front());
        if (span / 64 > sorted.size() * 4) return;
        first_ = sorted.front();
        bits_.assign(span / 64 + 1, 0);
        for (std::int64_t rowid : sorted) {
            const std::uint64_t at = static_cast<std::uint64_t>(rowid) - static_cast<std::uint64_t>(first_);
            bits_[at / 64] |= std::uint64_t(1) << (at % 64);
        }
    }
    bool contains(std::int64_t rowid) const {
        if (bits_.empty()) return std::binary_search(sorted_.begin(), sorted_.end(), rowid);
        if (rowid < first_) return false;
        const std::uint64_t at = static_cast<std::uint64_t>(rowid) - static_cast<std::uint64_t>(first_);
        return at / 64 < bits_.size() && (bits_[at / 64] >> (at % 64) & 1) != 0;
    }

private:
    const std::vector<std::int64_t>& sorted_;
    std::int64_t first_ = 0;
    std::vector<std::uint64_t> bits_;
};

// One transaction around the statements of one operation: a search reads one state of the file however many
// statements it takes (and takes the file's locks once, not once a statement); a capture's insert and its pruning
// commit together. Without it each statement would be its own transaction.
class Transaction {
public:
    Transaction(sqlite3* db, const char* begin) : db_(db) {
        open_ = sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() { commit(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // SQLite's message when the commit failed: what the transaction wrote is gone then.
    std::optional<std::string> commit() {
        if (!open_) return std::nullopt;
        open_ = false;
        if (sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) return std::nullopt;
        std::string message = sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        return message;
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

// While it lives, a statement under way on the connection stops when the task is cancelled.
class CancellableProgress {
public:
    CancellableProgress(sqlite3* db, const TaskHandle& task) : db_(db), task_(task) {
        sqlite3_progress_handler(db_, kProgressSteps, &CancellableProgress::check, this);
    }
    ~CancellableProgress() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    CancellableProgress(const CancellableProgress&) = delete;
    CancellableProgress& operator=(const CancellableProgress&) = delete;

private:
    static int check(void* self) { return static_cast<CancellableProgress*>(self)->task_.isCancelled() ? 1 : 0; }
    sqlite3* db_;
    const TaskHandle& task_;
};

}  // namespace

ClipboardDatabase::ClipboardDatabase(std::filesystem::path databasePath, std::filesystem::path imagesDirectory)
    : databasePath_(std::move(databasePath)), imagesDirectory_(std::move(imagesDirectory)) {
    queue_.emplace(std::string(kQueueLabel));
}

ClipboardDatabase::~ClipboardDatabase() {
    // Waits for the job under way (a task's search, say) and drops the rest before the connection goes.
    queue_.reset();
    if (db_) sqlite3_close(db_);
}

Result<std::unique_ptr<ClipboardDatabase>> ClipboardDatabase::open(const std::filesystem::path& dataFolder) {
    // Absolute, so the images the history owns can be told from any other path a row may hold.
    std::error_code ignored;
    const auto folder = std::filesystem::absolute(dataFolder, ignored).lexically_normal();
    std::unique_ptr<ClipboardDatabase> database(new ClipboardDatabase(folder / kFileName, folder / kImagesFolderName));
    if (auto made = createPrivateDirectories(folder); !made) return fail(made.error());
    if (auto made = createPrivateDirectories(database->imagesDirectory_); !made) return fail(made.error());

    createPrivateFileIfMissing(database->databasePath_);
    sqlite3* handle = nullptr;
    if (sqlite3_open(database->databasePath_.c_str(), &handle) != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : "Unknown SQLite open error";
        sqlite3_close(handle);
        return databaseFailure(openFailed, std::move(message));
    }
    database->db_ = handle;
    // Before anything is shared, on the calling thread. A file from before the list's indexes gets them here.
    if (auto schema = database->execute(kSchemaScript); !schema) return fail(schema.error());
    // A page of a large history reads rows from all over the file: a cache of a few pages would read most of
    // them from the disk again. It grows only as far as the file does.
    if (auto cache = database->execute(kCacheSize); !cache) return fail(cache.error());
    for (const char* suffix : {"", "-wal", "-shm"}) restrictIfPresent(database->databasePath_.string() + suffix);
    return database;
}

std::string_view ClipboardDatabase::schemaScript() {
    return kSchemaScript;
}

Status ClipboardDatabase::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string description = message ? message : "SQLite error";
    sqlite3_free(message);
    return databaseFailure(batchFailed, std::move(description));
}

Error ClipboardDatabase::lastError() const {
    return Error{kClipboardDatabaseErrorDomain, statementFailed, db_ ? sqlite3_errmsg(db_) : "SQLite error"};
}

Status ClipboardDatabase::insertOrBump(const ClipboardEntry& entry, std::int64_t maxItems) {
    return queue_->sync([&]() -> Status {
        // Taken at once, so the test for a duplicate and the insert see one state of the file.
        Transaction write(db_, "BEGIN IMMEDIATE;");
        bool inserted = false;
        Status status = insertOrBumpUnsafe(entry, maxItems, inserted);
        if (auto failure = write.commit()) {
            unpinnedRows_.reset();
            if (inserted && entry.imagePath && isOwnImage(*entry.imagePath)) ::unlink(entry.imagePath->c_str());
            return databaseFailure(statementFailed, std::move(*failure));
        }
        return status;
    });
}

Status ClipboardDatabase::insertOrBumpUnsafe(const ClipboardEntry& entry, std::int64_t maxItems, bool& inserted) {
    {
        // A failed duplicate test leads to an insert.
        SqliteStatement find(db_, kFindByHash);
        if (find.prepared()) {
            find.bindText(1, entry.contentHash);
            if (find.step() == SQLITE_ROW && !find.isNull(0)) {
                auto existing = find.text(0).value_or("");
                SqliteStatement bump(db_, kBump);
                if (bump.prepared()) {
                    bump.bindDouble(1, secondsSince1970(entry.createdAt));
                    bump.bindText(2, existing);
                    bump.step();
                }
                return {};
            }
        }
    }

    auto failInsert = [&] {
        Error error = lastError();
        // The picture belongs to no row: nothing would ever remove it.
        if (entry.imagePath && isOwnImage(*entry.imagePath)) ::unlink(entry.imagePath->c_str());
        return fail(std::move(error));
    };
    SqliteStatement insert(db_, kInsert);
    if (!insert.prepared()) return failInsert();
    insert.bindText(1, entry.id.string());
    insert.bindText(2, rawValue(entry.kind));
    insert.bindText(3, entry.textContent);
    insert.bindBlob(4, entry.rtfData);
    insert.bindOptionalText(5, entry.imagePath);
    insert.bindOptionalText(6, entry.colorHex);
    insert.bindText(7, encodeStrings(entry.filePaths));
    insert.bindOptionalText(8, entry.sourceBundleID);
    insert.bindOptionalText(9, entry.sourceAppName);
    insert.bindDouble(10, secondsSince1970(entry.createdAt));
    insert.bindInt(11, entry.isPinned ? 1 : 0);
    insert.bindText(12, encodeStrings(entry.tags));
    insert.bindText(13, entry.contentHash);
    if (insert.step() != SQLITE_DONE) return failInsert();
    inserted = true;
    if (unpinnedRows_ && !entry.isPinned) ++*unpinnedRows_;
    // A retention failure leaves the new row stored.
    return enforceRetentionUnsafe(maxItems);
}

std::optional<std::int64_t> ClipboardDatabase::unpinnedRowsUnsafe() {
    // Another connection's commit changes the data version: what was counted may be stale then.
    SqliteStatement version(db_, kDataVersion);
    if (!version.prepared() || version.step() != SQLITE_ROW) return std::nullopt;
    const std::int64_t dataVersion = version.int64(0);
    if (unpinnedRows_ && dataVersion == countedDataVersion_) return unpinnedRows_;
    SqliteStatement count(db_, kCountUnpinned);
    if (!count.prepared() || count.step() != SQLITE_ROW) return std::nullopt;
    unpinnedRows_ = count.int64(0);
    countedDataVersion_ = dataVersion;
    return unpinnedRows_;
}

Status ClipboardDatabase::enforceRetentionUnsafe(std::int64_t maxItems) {
    if (maxItems <= 0) return {};
    const std::int64_t cap = clampedLimit(maxItems);
    const std::optional<std::int64_t> unpinned = unpinnedRowsUnsafe();
    if (!unpinned) return fail(lastError());
    if (*unpinned <= cap) return {};
    SqliteStatement prune(db_, kPrune);
    if (!prune.prepared()) return fail(lastError());
    prune.bindInt64(1, *unpinned - cap);
    std::vector<std::string> images;
    int result = SQLITE_ROW;
    while ((result = prune.step()) == SQLITE_ROW)
        if (auto path = prune.text(0)) images.push_back(std::move(*path));
    if (result != SQLITE_DONE) {
        unpinnedRows_.reset();
        return fail(lastError());
    }
    *unpinnedRows_ -= sqlite3_changes64(db_);
    removeUnreferencedImages(images);
    return {};
}

Result<std::vector<ClipboardEntry>> ClipboardDatabase::search(std::string_view query,
                                                              std::optional<ClipboardItemKind> kind, bool pinnedOnly,
                                                              std::int64_t limit) {
    return queue_->sync([&]() -> Result<std::vector<ClipboardEntry>> {
        ClipboardQuery request{std::string(query), kind, pinnedOnly, limit, 0};
        const Transaction read(db_, "BEGIN;");
        auto selection = selectUnsafe(request, limit < 0 ? -1 : clampedLimit(limit));
        if (!selection) return fail(selection.error());
        return readable(std::move(selection->rows));
    });
}

Task<std::optional<Result<ClipboardPage>>> ClipboardDatabase::searchPage(std::weak_ptr<ClipboardDatabase> database,
                                                                         ClipboardQuery query, Executor* back) {
    // Only the queue is kept: the history closes its queue before its connection, and a task waiting for a
    // queue that goes is dropped there.
    Executor* queue = nullptr;
    ClipboardDatabase* history = nullptr;
    if (auto strong = database.lock()) {
        history = strong.get();
        queue = &*strong->queue_;
    }
    if (!history) co_return std::nullopt;
    bool wanted = co_await switchTo(*queue);
    std::optional<Result<ClipboardPage>> page;
    if (wanted) {
        TaskHandle self = co_await currentTask();
        page.emplace(history->pageUnsafe(query, self));
    }
    bool backInTime = co_await switchTo(*back);
    if (!backInTime) co_return std::nullopt;
    co_return page;
}

Result<ClipboardPage> ClipboardDatabase::pageUnsafe(const ClipboardQuery& query, const TaskHandle& task) {
    // One row more than the page tells whether the list goes on.
    const std::int64_t limit = query.limit < 0 ? -1 : clampedLimit(query.limit);
    const Transaction read(db_, "BEGIN;");
    Result<Selection> selection = Selection{};
    {
        // Only the search stops when the task is cancelled; the transaction always ends.
        const CancellableProgress progress(db_, task);
        selection = selectUnsafe(query, limit < 0 ? -1 : limit + 1);
    }
    if (!selection) return fail(selection.error());
    ClipboardPage page;
    auto& rows = selection->rows;
    if (limit >= 0 && static_cast<std::int64_t>(rows.size()) > limit) {
        rows.resize(static_cast<std::size_t>(limit));
        page.nextOffset = std::max<std::int64_t>(0, query.offset) + limit;
    }
    page.entries = readable(std::move(rows));
    return page;
}

Result<ClipboardDatabase::Selection> ClipboardDatabase::selectUnsafe(const ClipboardQuery& query,
                                                                     std::int64_t rowLimit) {
    const std::string trimmed = unicode::trimmedWhiteSpace(query.text);
    if (!trimmed.empty()) return selectMatchesUnsafe(trimmed, query, rowLimit);
    const bool paged = query.offset > 0;
    const std::string sql = listSQL(query.kind, query.pinnedOnly, paged);
    SqliteStatement statement(db_, sql.c_str());
    if (!statement.prepared()) return fail(lastError());
    statement.bindInt(1, rowLimit < 0 ? -1 : clampedLimit(rowLimit));
    if (paged) statement.bindInt64(2, query.offset);
    Selection selection;
    collectRows(statement, rowLimit, selection.rows);
    return selection;
}

Result<ClipboardDatabase::Selection> ClipboardDatabase::selectMatchesUnsafe(std::string_view words,
                                                                            const ClipboardQuery& query,
                                                                            std::int64_t rowLimit) {
    Selection selection;
    std::vector<std::int64_t> matches;
    {
        SqliteStatement match(db_, kMatches);
        if (!match.prepared()) return fail(lastError());
        match.bindText(1, makeFTS5PrefixQuery(words));
        // A query the full-text index refuses, like a stepping error, lists nothing.
        int result = SQLITE_ROW;
        while ((result = match.step()) == SQLITE_ROW) matches.push_back(match.int64(0));
        if (result != SQLITE_DONE || matches.empty() || rowLimit == 0) return selection;
    }
    if (!std::is_sorted(matches.begin(), matches.end())) std::sort(matches.begin(), matches.end());
    const std::int64_t offset = std::max<std::int64_t>(0, query.offset);

    std::vector<std::int64_t> page;
    bool walked = false;
    if (const std::optional<std::size_t> steps = walkSteps(matches, offset, rowLimit)) {
        const RowSet set(matches);
        const std::string sql = walkSQL(query.kind, query.pinnedOnly);
        SqliteStatement walk(db_, sql.c_str());
        if (!walk.prepared()) return fail(lastError());
        std::int64_t skipped = 0;
        std::size_t taken = 0;
        walked = true;
        while (rowLimit < 0 || static_cast<std::int64_t>(page.size()) < rowLimit) {
            // The matches lie further back than they seemed: sorting them costs less from here.
            if (++taken > *steps) {
                walked = false;
                page.clear();
                break;
            }
            if (walk.step() != SQLITE_ROW) break;  // the end of the list, or an error, which ends it too
            const std::int64_t rowid = walk.int64(0);
            if (!set.contains(rowid)) continue;
            if (skipped < offset) {
                ++skipped;
                continue;
            }
            page.push_back(rowid);
        }
    }
    if (!walked && !sortKeysUnsafe(matches, query, offset, rowLimit, page)) {
        // Keys of other types than this program writes: SQLite sorts them, as it compares such values.
        page.clear();
        const std::string sql = sortMatchesSQL(query.kind, query.pinnedOnly, offset > 0);
        SqliteStatement sorted(db_, sql.c_str());
        if (!sorted.prepared()) return fail(lastError());
        sorted.bindText(1, jsonArray(matches));
        sorted.bindInt(2, rowLimit < 0 ? -1 : clampedLimit(rowLimit));
        if (offset > 0) sorted.bindInt64(3, offset);
        while (sorted.step() == SQLITE_ROW) page.push_back(sorted.int64(0));
    }

    if (page.empty()) return selection;
    SqliteStatement rows(db_, kRowsInOrder);
    if (!rows.prepared()) return fail(lastError());
    rows.bindText(1, jsonArray(page));
    collectRows(rows, -1, selection.rows);
    return selection;
}

bool ClipboardDatabase::sortKeysUnsafe(const std::vector<std::int64_t>& matches, const ClipboardQuery& query,
                                       std::int64_t offset, std::int64_t rowLimit, std::vector<std::int64_t>& page) {
    struct Key {
        std::int64_t pinned;
        double createdAt;
        std::int64_t rowid;
    };
    const std::string sql = keysSQL(query.kind, query.pinnedOnly);
    SqliteStatement keys(db_, sql.c_str());
    if (!keys.prepared()) return false;
    keys.bindText(1, jsonArray(matches));
    std::vector<Key> found;
    found.reserve(matches.size());
    int result = SQLITE_ROW;
    while ((result = keys.step()) == SQLITE_ROW) {
        const int createdAtType = sqlite3_column_type(keys.get(), 2);
        if (sqlite3_column_type(keys.get(), 1) != SQLITE_INTEGER ||
            (createdAtType != SQLITE_FLOAT && createdAtType != SQLITE_INTEGER))
            return false;
        found.push_back({keys.int64(1), sqlite3_column_double(keys.get(), 2), keys.int64(0)});
    }
    if (result != SQLITE_DONE) return false;
    const auto first = static_cast<std::size_t>(std::min<std::int64_t>(offset, static_cast<std::int64_t>(found.size())));
    const std::size_t end =
        rowLimit < 0 ? found.size()
                     : static_cast<std::size_t>(std::min<std::int64_t>(offset + rowLimit, static_cast<std::int64_t>(found.size())));
    const auto before = [](const Key& a, const Key& b) {
        return a.pinned != b.pinned ? a.pinned > b.pinned : a.createdAt > b.createdAt;
    };
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(end), found.end(), before);
    for (std::size_t i = first; i < end; ++i) page.push_back(found[i].rowid);
    return true;
}

std::optional<std::size_t> ClipboardDatabase::walkSteps(const std::vector<std::int64_t>& matches, std::int64_t offset,
                                                        std::int64_t rowLimit) {
    if (matches.size() <= kFewMatches || rowLimit < 0) return std::nullopt;
    SqliteStatement span(db_, kRowidSpan);
    if (!span.prepared() || span.step() != SQLITE_ROW) return std::nullopt;
    // The rows are spread over the rowids: a walk meets the matches about as often as the rowids hold them.
    const double rows = static_cast<double>(std::max<std::int64_t>(1, span.int64(0)));
    const double expected = static_cast<double>(offset + rowLimit) * rows / static_cast<double>(matches.size());
    const double affordable = static_cast<double>(matches.size() * kWalkStepsPerMatch);
    if (expected > affordable) return std::nullopt;
    // Room for the matches to bunch up, within what sorting them would have cost.
    return static_cast<std::size_t>(std::min(affordable, std::max(4 * expected, static_cast<double>(kLeastWalk))));
}

std::string ClipboardDatabase::listSQL(std::optional<ClipboardItemKind> kind, bool pinnedOnly, bool withOffset) {
    return kListHead + filterClause(kind, pinnedOnly, "WHERE ") + (withOffset ? kTailWithOffset : kTail);
}

std::string ClipboardDatabase::walkSQL(std::optional<ClipboardItemKind> kind, bool pinnedOnly) {
    return kWalkHead + filterClause(kind, pinnedOnly, "WHERE ") + kOrder + ";";
}

std::string ClipboardDatabase::keysSQL(std::optional<ClipboardItemKind> kind, bool pinnedOnly) {
    return kKeysHead + filterClause(kind, pinnedOnly, "WHERE ") + ";";
}

std::string ClipboardDatabase::sortMatchesSQL(std::optional<ClipboardItemKind> kind, bool pinnedOnly,
                                              bool withOffset) {
    return kSortMatchesHead + filterClause(kind, pinnedOnly, "AND ") + (withOffset ? kTailWithOffset : kTail);
}

std::string ClipboardDatabase::makeFTS5PrefixQuery(std::string_view query) {
    std::string result;
    for (auto word : unicode::whiteSpaceSeparatedWords(query)) {
        std::erase(word, '"');
        if (!result.empty()) result += ' ';
        result += '"';
        result += word;
        result += "\"*";
    }
    return result;
}

Status ClipboardDatabase::setPinned(const Uuid& id, bool pinned) {
    return queue_->sync([&]() -> Status {
        SqliteStatement statement(db_, kSetPinned);
        if (!statement.prepared()) return fail(lastError());
        statement.bindInt(1, pinned ? 1 : 0);
        statement.bindText(2, id.string());
        unpinnedRows_.reset();
        if (statement.step() != SQLITE_DONE) return fail(lastError());
        return {};
    });
}

Status ClipboardDatabase::remove(const Uuid& id) {
    return queue_->sync([&]() -> Status {
        std::vector<std::string> images;
        {
            SqliteStatement image(db_, kImageOfId);
            if (!image.prepared()) return fail(lastError());
            image.bindText(1, id.string());
            if (image.step() == SQLITE_ROW)
                if (auto path = image.text(0)) images.push_back(std::move(*path));
        }
        SqliteStatement statement(db_, kDeleteOne);
        if (!statement.prepared()) return fail(lastError());
        statement.bindText(1, id.string());
        unpinnedRows_.reset();
        if (statement.step() != SQLITE_DONE) return fail(lastError());
        removeUnreferencedImages(images);
        return {};
    });
}

Status ClipboardDatabase::clearUnpinned() {
    return queue_->sync([&]() -> Status {
        std::vector<std::string> images;
        {
            SqliteStatement unpinned(db_, kUnpinnedImages);
            if (!unpinned.prepared()) return fail(lastError());
            while (unpinned.step() == SQLITE_ROW)
                if (auto path = unpinned.text(0)) images.push_back(std::move(*path));
        }
        unpinnedRows_.reset();
        if (auto cleared = execute(kClearUnpinned); !cleared) return cleared;
        removeUnreferencedImages(images);
        return {};
    });
}

void ClipboardDatabase::removeUnreferencedImages(const std::vector<std::string>& paths) {
    std::unordered_set<std::string> done;
    for (const auto& path : paths) {
        if (!done.insert(path).second || !isOwnImage(path)) continue;
        SqliteStatement inUse(db_, kImageInUse);
        if (!inUse.prepared()) continue;  // unsure: keep the file
        inUse.bindText(1, path);
        if (inUse.step() != SQLITE_DONE) continue;
        ::unlink(path.c_str());
    }
}

// Rows can be written by other tools: a path outside the images folder is never removed.
bool ClipboardDatabase::isOwnImage(const std::filesystem::path& path) const {
    const auto normal = path.lexically_normal();
    return normal.is_absolute() && normal.has_filename() && normal.parent_path() == imagesDirectory_.lexically_normal();
}

Result<std::filesystem::path> ClipboardDatabase::writeImage(std::string_view pngBytes) const {
    auto path = imagesDirectory_ / ("clip_" + Uuid::random().string() + ".png");
    if (auto written = writeFileAtomically(path, pngBytes, 0600); !written) return fail(written.error());
    return path;
}

}  // namespace cvn
