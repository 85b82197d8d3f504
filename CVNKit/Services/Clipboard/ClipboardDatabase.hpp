#pragma once
// The clipboard history: one SQLite file with a full-text index over each entry's text, its source application's
// name and its tags, and the folder of captured images beside it. Every operation after opening runs on one
// serial queue and waits for it, so the capture and the pages never share the connection at the same time.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"

struct sqlite3;

namespace cvn {

inline constexpr const char* kClipboardDatabaseErrorDomain = "ClipboardDatabase";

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
    static std::string searchSQL(bool hasQuery, std::optional<ClipboardItemKind> kind, bool pinnedOnly);
    // Each white-space separated word, without double quotes, as a quoted prefix phrase: ab c" → "ab"* "c"*.
    static std::string makeFTS5PrefixQuery(std::string_view query);

private:
    ClipboardDatabase(std::filesystem::path databasePath, std::filesystem::path imagesDirectory);

    // Run on the queue only.
    Status insertOrBumpUnsafe(const ClipboardEntry& entry, std::int64_t maxItems);
    Status enforceRetentionUnsafe(std::int64_t maxItems);
    Status execute(const char* sql);
    Error lastError() const;
    // Of the given image paths, removes the files no remaining row refers to; only files in the images folder.
    void removeUnreferencedImages(const std::vector<std::string>& paths);
    bool isOwnImage(const std::filesystem::path& path) const;

    std::filesystem::path databasePath_;
    std::filesystem::path imagesDirectory_;
    sqlite3* db_ = nullptr;
    // Declared last: destroyed first, so no job outlives the connection.
    SerialQueue queue_;
};

}  // namespace cvn
