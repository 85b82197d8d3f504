#pragma once
// The clipboard history: one SQLite file with a full-text index over each entry's text, its source application's
// name and its tags, and the folder of captured images beside it. Every operation after opening runs on one
// serial queue, so the capture and the pages never share the connection at the same time: the blocking calls wait
// for it, and a task's search page (searchPage) hops onto it and back without blocking anyone.
//
// The list's order (pinned first, then newest first) comes from an index over the pin, the time and the kind, so a
// page costs what it holds: a search whose words are common walks that index newest first and keeps the rows the
// full-text index matched; one whose words are rare sorts only its matches. Pruning finds the oldest unpinned rows
// through the same index and counts the unpinned rows once, then follows its own changes (a change by another
// connection is seen and counted again).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"

struct sqlite3;

namespace cvn {

inline constexpr const char* kClipboardDatabaseErrorDomain = "ClipboardDatabase";

// One page of the history's list: the rows after `offset` that match, at most `limit` of them (a negative limit
// takes every row).
struct ClipboardQuery {
    std::string text;  // as typed: white space at both ends does not count
    std::optional<ClipboardItemKind> kind = std::nullopt;
    bool pinnedOnly = false;
    std::int64_t limit = 250;
    std::int64_t offset = 0;
    bool operator==(const ClipboardQuery&) const = default;
};

struct ClipboardPage {
    std::vector<ClipboardEntry> entries;
    // Where the next page starts; absent when this page ends the list. Rows that do not read as entries are
    // skipped but counted, so an offset always means the same rows.
    std::optional<std::int64_t> nextOffset;
    bool operator==(const ClipboardPage&) const = default;
};

class ClipboardDatabase {
public:
    enum ErrorCode : std::int64_t { openFailed = 1, batchFailed = 2, statementFailed = 3 };

    static constexpr std::string_view kQueueLabel = "com.corvane.clipboarddb";
    static constexpr std::string_view kFileName = "clipboard.sqlite";
    static constexpr std::string_view kImagesFolderName = "ClipboardImages";

    // Opens (or creates) "clipboard.sqlite" in the program's data folder and makes its "ClipboardImages" folder
    // beside it; both folders become 0700, the database and its journal files 0600. A file there that is not a
    // database fails (code 2) and is left as it is.
    static Result<std::unique_ptr<ClipboardDatabase>> open(const std::filesystem::path& dataFolder);

    ~ClipboardDatabase();
    ClipboardDatabase(const ClipboardDatabase&) = delete;
    ClipboardDatabase& operator=(const ClipboardDatabase&) = delete;

    // Stores a new capture, or, when an entry with the same content hash is stored, only moves that entry's time
    // to the new one (its id, pin, source and tags stay). After a new row, the unpinned rows beyond the newest
    // maxItems are removed with their image files; maxItems <= 0 keeps everything. When the row cannot be stored,
    // the entry's own image file is removed.
    Status insertOrBump(const ClipboardEntry& entry, std::int64_t maxItems);

    // Pinned first, then newest first. A query matches entries that hold every one of its words as a word prefix
    // in the text, the source application's name or the tags; an empty query lists everything. Rows that do not
    // read as entries are skipped.
    Result<std::vector<ClipboardEntry>> search(std::string_view query, std::optional<ClipboardItemKind> kind,
                                               bool pinnedOnly, std::int64_t limit);

    // The same list a page at a time, for a task: hops onto the history's queue, reads the page and continues on
    // `back`. Absent when the task was cancelled (a search under way stops early) or the history is gone first.
    // The history is held weakly and never kept alive by a search.
    static Task<std::optional<Result<ClipboardPage>>> searchPage(std::weak_ptr<ClipboardDatabase> database,
                                                                 ClipboardQuery query, Executor* back);

    // An id that is not stored changes nothing.
    Status setPinned(const Uuid& id, bool pinned);
    // Removes the row, then its image file.
    Status remove(const Uuid& id);
    // Removes every unpinned row, then their image files.
    Status clearUnpinned();

    // Writes a captured picture as a new "clip_<UUID>.png" (0600) in the images folder; its path goes into the
    // entry's imagePath.
    Result<std::filesystem::path> writeImage(std::string_view pngBytes) const;

    const std::filesystem::path& databasePath() const { return databasePath_; }
    const std::filesystem::path& imagesDirectory() const { return imagesDirectory_; }

    // The statements, exposed so their text can be checked against what is stored.
    static std::string_view schemaScript();
    // The list without words: its limit, then with an offset its offset, are the parameters.
    static std::string listSQL(std::optional<ClipboardItemKind> kind, bool pinnedOnly, bool withOffset);
    // A search with words first takes the rows the full-text index matches, then either walks the list's index
    // newest first, keeping those rows (walkSQL), or sorts only them, given as a JSON array of rows, the limit
    // and with an offset the offset (sortMatchesSQL).
    static std::string walkSQL(std::optional<ClipboardItemKind> kind, bool pinnedOnly);
    static std::string keysSQL(std::optional<ClipboardItemKind> kind, bool pinnedOnly);
    static std::string sortMatchesSQL(std::optional<ClipboardItemKind> kind, bool pinnedOnly, bool withOffset);
    // Each white-space separated word, without double quotes, as a quoted prefix phrase: ab c" → "ab"* "c"*.
    static std::string makeFTS5PrefixQuery(std::string_view query);

private:
    ClipboardDatabase(std::filesystem::path databasePath, std::filesystem::path imagesDirectory);

    // Run on the queue only; a search inside one read transaction, so its statements see one state of the file.
    struct Selection {
        std::vector<std::optional<ClipboardEntry>> rows;  // as SQLite returned them; absent: did not read
    };
    Result<Selection> selectUnsafe(const ClipboardQuery& query, std::int64_t rowLimit);
    Result<Selection> selectMatchesUnsafe(std::string_view words, const ClipboardQuery& query, std::int64_t rowLimit);
    // How many entries of the list's index a walk may read for these matches, or nothing when sorting the
    // matches is the cheaper way.
    std::optional<std::size_t> walkSteps(const std::vector<std::int64_t>& matches, std::int64_t offset,
                                         std::int64_t rowLimit);
    // The page's rows by sorting the matches' keys here; false when a key is not of the types this program
    // writes (SQLite's own order of such values decides then).
    bool sortKeysUnsafe(const std::vector<std::int64_t>& matches, const ClipboardQuery& query, std::int64_t offset,
                        std::int64_t rowLimit, std::vector<std::int64_t>& page);
    Result<ClipboardPage> pageUnsafe(const ClipboardQuery& query, const TaskHandle& task);
    Status insertOrBumpUnsafe(const ClipboardEntry& entry, std::int64_t maxItems, bool& inserted);
    Status enforceRetentionUnsafe(std::int64_t maxItems);
    std::optional<std::int64_t> unpinnedRowsUnsafe();
    Status execute(const char* sql);
    Error lastError() const;
    // Of the given image paths, removes the files no remaining row refers to; only files in the images folder.
    void removeUnreferencedImages(const std::vector<std::string>& paths);
    bool isOwnImage(const std::filesystem::path& path) const;

    std::filesystem::path databasePath_;
    std::filesystem::path imagesDirectory_;
    sqlite3* db_ = nullptr;
    // The unpinned rows as last counted, kept in step with this connection's own inserts and pruning; forgotten
    // by every other change. Valid while the file's data version is the one seen then.
    std::optional<std::int64_t> unpinnedRows_;
    std::int64_t countedDataVersion_ = 0;
    // Stopped before the connection closes, so no job (a task's search included) outlives it.
    std::optional<SerialQueue> queue_;
};

}  // namespace cvn
