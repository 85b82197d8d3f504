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
    "END;";

constexpr const char* kFindByHash = "SELECT id FROM clips WHERE contentHash = ? LIMIT 1;";
constexpr const char* kBump = "UPDATE clips SET createdAt = ? WHERE id = ?;";
constexpr const char* kInsert =
    "INSERT INTO clips (id, kind, textContent, rtfData, imagePath, colorHex, filePathsJSON, sourceBundleID, "
    "sourceAppName, createdAt, isPinned, tagsJSON, contentHash)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
// The unpinned rows older than the newest ones the limit keeps.
#define CVN_ROWS_BEYOND_THE_LIMIT                                                   \
    "WHERE isPinned = 0\n"                                                          \
    "  AND id NOT IN (\n"                                                           \
    "    SELECT id FROM clips WHERE isPinned = 0 ORDER BY createdAt DESC LIMIT ?\n" \
    "  );"
constexpr const char* kRetention = "DELETE FROM clips\n" CVN_ROWS_BEYOND_THE_LIMIT;
// The image files of the rows the retention statement is about to remove.
constexpr const char* kRetentionImages = "SELECT imagePath FROM clips\n" CVN_ROWS_BEYOND_THE_LIMIT;
#undef CVN_ROWS_BEYOND_THE_LIMIT
constexpr const char* kSetPinned = "UPDATE clips SET isPinned = ? WHERE id = ?;";
constexpr const char* kDeleteOne = "DELETE FROM clips WHERE id = ?;";
constexpr const char* kImageOfId = "SELECT imagePath FROM clips WHERE id = ? AND imagePath IS NOT NULL;";
constexpr const char* kClearUnpinned = "DELETE FROM clips WHERE isPinned = 0;";
constexpr const char* kUnpinnedImages = "SELECT imagePath FROM clips WHERE isPinned = 0 AND imagePath IS NOT NULL;";
constexpr const char* kImageInUse = "SELECT 1 FROM clips WHERE imagePath = ? LIMIT 1;";
#define CVN_LIST_HEAD                                                                                \
    "SELECT c.id, c.kind, c.textContent, c.rtfData, c.imagePath, c.colorHex, c.filePathsJSON,\n"     \
    "       c.sourceBundleID, c.sourceAppName, c.createdAt, c.isPinned, c.tagsJSON, c.contentHash\n" \
    "FROM clips c\n"
constexpr const char* kListHead = CVN_LIST_HEAD;
constexpr const char* kSearchHead = CVN_LIST_HEAD
    "JOIN clips_fts f ON c.rowid = f.rowid\n"
    "WHERE clips_fts MATCH ? ";
#undef CVN_LIST_HEAD
constexpr const char* kTail =
    "\nORDER BY c.isPinned DESC, c.createdAt DESC\n"
    "LIMIT ?;";

Failure<Error> databaseFailure(std::int64_t code, std::string message) {
    return fail(kClipboardDatabaseErrorDomain, code, std::move(message));
}

// Limits are 32-bit in the statements; larger ones mean "all there is".
int clampedLimit(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// One prepared statement, finalised when it goes: none outlives the call that made it.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    // Text by its byte length, so an embedded NUL is stored whole; SQLite copies it at once.
    void bindText(int index, std::string_view text) {
        sqlite3_bind_text64(stmt_, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void bindOptionalText(int index, const std::optional<std::string>& text) {
        if (text) {
            bindText(index, *text);
        } else {
            sqlite3_bind_null(stmt_, index);
        }
    }
    void bindBlob(int index, const std::optional<std::vector<std::uint8_t>>& bytes) {
        if (bytes) {
            static const std::uint8_t kNone = 0;
            sqlite3_bind_blob64(stmt_, index, bytes->empty() ? &kNone : bytes->data(), bytes->size(), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt_, index);
        }
    }
    void bindDouble(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
    void bindInt(int index, int value) { sqlite3_bind_int(stmt_, index, value); }

    int step() { return sqlite3_step(stmt_); }

    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::optional<std::string> text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        if (!data) return std::nullopt;
        return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string encodeStrings(const std::vector<std::string>& values) {
    auto text = encodeJsonText(values);
    return text ? std::move(*text) : std::string("[]");
}

std::vector<std::string> decodeStrings(const std::optional<std::string>& text) {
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

std::optional<ClipboardEntry> readRow(const Statement& row) {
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

}  // namespace

ClipboardDatabase::ClipboardDatabase(std::filesystem::path databasePath, std::filesystem::path imagesDirectory)
    : databasePath_(std::move(databasePath)),
      imagesDirectory_(std::move(imagesDirectory)),
      queue_(std::string(kQueueLabel)) {}

ClipboardDatabase::~ClipboardDatabase() {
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
    // Before anything is shared, on the calling thread.
    if (auto schema = database->execute(kSchemaScript); !schema) return fail(schema.error());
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
    return queue_.sync([&] { return insertOrBumpUnsafe(entry, maxItems); });
}

Status ClipboardDatabase::insertOrBumpUnsafe(const ClipboardEntry& entry, std::int64_t maxItems) {
    {
        // A failed duplicate test leads to an insert.
        Statement find(db_, kFindByHash);
        if (find.prepared()) {
            find.bindText(1, entry.contentHash);
            if (find.step() == SQLITE_ROW && !find.isNull(0)) {
                auto existing = find.text(0).value_or("");
                Statement bump(db_, kBump);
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
    Statement insert(db_, kInsert);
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
    // A retention failure leaves the new row stored.
    return enforceRetentionUnsafe(maxItems);
}

Status ClipboardDatabase::enforceRetentionUnsafe(std::int64_t maxItems) {
    if (maxItems <= 0) return {};
    const int limit = clampedLimit(maxItems);
    std::vector<std::string> images;
    {
        Statement doomed(db_, kRetentionImages);
        if (!doomed.prepared()) return fail(lastError());
        doomed.bindInt(1, limit);
        while (doomed.step() == SQLITE_ROW)
            if (auto path = doomed.text(0)) images.push_back(std::move(*path));
    }
    Statement retention(db_, kRetention);
    if (!retention.prepared()) return fail(lastError());
    retention.bindInt(1, limit);
    if (retention.step() != SQLITE_DONE) return fail(lastError());
    removeUnreferencedImages(images);
    return {};
}

Result<std::vector<ClipboardEntry>> ClipboardDatabase::search(std::string_view query,
                                                              std::optional<ClipboardItemKind> kind, bool pinnedOnly,
                                                              std::int64_t limit) {
    return queue_.sync([&]() -> Result<std::vector<ClipboardEntry>> {
        const std::string trimmed = unicode::trimmedWhiteSpace(query);
        const bool hasQuery = !trimmed.empty();
        const std::string sql = searchSQL(hasQuery, kind, pinnedOnly);
        Statement statement(db_, sql.c_str());
        if (!statement.prepared()) return fail(lastError());
        int index = 1;
        if (hasQuery) statement.bindText(index++, makeFTS5PrefixQuery(trimmed));
        statement.bindInt(index, clampedLimit(limit));
        std::vector<ClipboardEntry> entries;
        // A stepping error ends the list; what was read stays.
        while (statement.step() == SQLITE_ROW)
            if (auto entry = readRow(statement)) entries.push_back(std::move(*entry));
        return entries;
    });
}

std::string ClipboardDatabase::searchSQL(bool hasQuery, std::optional<ClipboardItemKind> kind, bool pinnedOnly) {
    std::vector<std::string> filters;
    if (kind) filters.push_back("c.kind = '" + std::string(rawValue(*kind)) + "'");
    if (pinnedOnly) filters.emplace_back("c.isPinned = 1");
    std::string sql = hasQuery ? kSearchHead : kListHead;
    if (!filters.empty()) {
        sql += hasQuery ? "AND " : "WHERE ";
        for (std::size_t i = 0; i < filters.size(); ++i) {
            if (i > 0) sql += " AND ";
            sql += filters[i];
        }
    }
    sql += kTail;
    return sql;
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
    return queue_.sync([&]() -> Status {
        Statement statement(db_, kSetPinned);
        if (!statement.prepared()) return fail(lastError());
        statement.bindInt(1, pinned ? 1 : 0);
        statement.bindText(2, id.string());
        if (statement.step() != SQLITE_DONE) return fail(lastError());
        return {};
    });
}

Status ClipboardDatabase::remove(const Uuid& id) {
    return queue_.sync([&]() -> Status {
        std::vector<std::string> images;
        {
            Statement image(db_, kImageOfId);
            if (!image.prepared()) return fail(lastError());
            image.bindText(1, id.string());
            if (image.step() == SQLITE_ROW)
                if (auto path = image.text(0)) images.push_back(std::move(*path));
        }
        Statement statement(db_, kDeleteOne);
        if (!statement.prepared()) return fail(lastError());
        statement.bindText(1, id.string());
        if (statement.step() != SQLITE_DONE) return fail(lastError());
        removeUnreferencedImages(images);
        return {};
    });
}

Status ClipboardDatabase::clearUnpinned() {
    return queue_.sync([&]() -> Status {
        std::vector<std::string> images;
        {
            Statement unpinned(db_, kUnpinnedImages);
            if (!unpinned.prepared()) return fail(lastError());
            while (unpinned.step() == SQLITE_ROW)
                if (auto path = unpinned.text(0)) images.push_back(std::move(*path));
        }
        if (auto cleared = execute(kClearUnpinned); !cleared) return cleared;
        removeUnreferencedImages(images);
        return {};
    });
}

void ClipboardDatabase::removeUnreferencedImages(const std::vector<std::string>& paths) {
    std::unordered_set<std::string> done;
    for (const auto& path : paths) {
        if (!done.insert(path).second || !isOwnImage(path)) continue;
        Statement inUse(db_, kImageInUse);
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
