#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <map>
#include <thread>

#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "support/TestSupport.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// The statements of the history's schema, written out independently of the code under test: the eight a file
// made before the list's indexes holds, then those two.
const std::vector<std::string> kSchemaStatements = {
    "PRAGMA journal_mode=WAL;",
    "CREATE TABLE IF NOT EXISTS clips (\n    id TEXT PRIMARY KEY,\n    kind TEXT NOT NULL,\n    textContent TEXT NOT "
    "NULL,\n    rtfData BLOB,\n    imagePath TEXT,\n    colorHex TEXT,\n    filePathsJSON TEXT NOT NULL,\n    "
    "sourceBundleID TEXT,\n    sourceAppName TEXT,\n    createdAt REAL NOT NULL,\n    isPinned INTEGER NOT NULL "
    "DEFAULT 0,\n    tagsJSON TEXT NOT NULL,\n    contentHash TEXT NOT NULL\n);",
    "CREATE INDEX IF NOT EXISTS idx_clips_createdAt ON clips(createdAt DESC);",
    "CREATE INDEX IF NOT EXISTS idx_clips_hash ON clips(contentHash);",
    "CREATE VIRTUAL TABLE IF NOT EXISTS clips_fts USING fts5(\n    textContent,\n    sourceAppName,\n    tagsJSON,\n   "
    " "
    "content='clips',\n    content_rowid='rowid'\n);",
    "CREATE TRIGGER IF NOT EXISTS clips_ai AFTER INSERT ON clips BEGIN\n    INSERT INTO clips_fts(rowid, textContent, "
    "sourceAppName, tagsJSON)\n    VALUES (new.rowid, new.textContent, COALESCE(new.sourceAppName, ''), "
    "new.tagsJSON);\nEND;",
    "CREATE TRIGGER IF NOT EXISTS clips_ad AFTER DELETE ON clips BEGIN\n    INSERT INTO clips_fts(clips_fts, rowid, "
    "textContent, sourceAppName, tagsJSON)\n    VALUES ('delete', old.rowid, old.textContent, "
    "COALESCE(old.sourceAppName, ''), old.tagsJSON);\nEND;",
    "CREATE TRIGGER IF NOT EXISTS clips_au AFTER UPDATE ON clips BEGIN\n    INSERT INTO clips_fts(clips_fts, rowid, "
    "textContent, sourceAppName, tagsJSON)\n    VALUES ('delete', old.rowid, old.textContent, "
    "COALESCE(old.sourceAppName, ''), old.tagsJSON);\n    INSERT INTO clips_fts(rowid, textContent, sourceAppName, "
    "tagsJSON)\n    VALUES (new.rowid, new.textContent, COALESCE(new.sourceAppName, ''), new.tagsJSON);\nEND;",
    "CREATE INDEX IF NOT EXISTS idx_clips_order ON clips(isPinned DESC, createdAt DESC, kind);",
    "CREATE INDEX IF NOT EXISTS idx_clips_imagePath ON clips(imagePath) WHERE imagePath IS NOT NULL;",
};
constexpr std::size_t kEarlierSchemaStatements = 8;

constexpr std::string_view kColumns =
    "SELECT c.id, c.kind, c.textContent, c.rtfData, c.imagePath, c.colorHex, c.filePathsJSON,\n"
    "       c.sourceBundleID, c.sourceAppName, c.createdAt, c.isPinned, c.tagsJSON, c.contentHash\n"
    "FROM clips c\n";
constexpr std::string_view kTail = "\nORDER BY c.isPinned DESC, c.createdAt DESC\nLIMIT ?;";

}  // namespace

// Readable failures: every field on its own line.
void PrintTo(const ClipboardEntry& e, std::ostream* os) {
    *os << "{id " << e.id.string() << ", kind " << rawValue(e.kind) << ", text \"" << e.textContent << "\", rtf "
        << (e.rtfData ? std::to_string(e.rtfData->size()) + " bytes" : "none") << ", image "
        << e.imagePath.value_or("none") << ", colour " << e.colorHex.value_or("none") << ", files "
        << e.filePaths.size() << ", bundle " << e.sourceBundleID.value_or("none") << ", app "
        << e.sourceAppName.value_or("none") << ", at " << e.createdAt.time_since_epoch().count() << "ns, pinned "
        << e.isPinned << ", tags " << e.tags.size() << ", hash " << e.contentHash << "}";
}

namespace {

// Whole milliseconds: what the stored seconds give back exactly.
Date at(double seconds) {
    return Date(std::chrono::milliseconds(std::llround(seconds * 1000)));
}

ClipboardEntry textEntry(std::string text, double seconds, std::optional<std::string> app = std::nullopt) {
    return ClipboardEntry(Uuid::random(), ClipboardItemKind::text, std::move(text), std::nullopt, std::nullopt,
                          std::nullopt, {}, std::nullopt, std::move(app), at(seconds), false, {});
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// A second connection to the same file, as another tool would have.
class RawConnection {
public:
    explicit RawConnection(const fs::path& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawConnection() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql;
        sqlite3_free(message);
    }
    // Each row's columns as text ("NULL" for NULL).
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        std::vector<std::vector<std::string>> result;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                row.push_back(text ? std::string(text, sqlite3_column_bytes(stmt, i)) : "NULL");
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return result;
    }
    std::string scalar(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() || r[0].empty() ? "" : r[0][0];
    }

private:
    sqlite3* db_ = nullptr;
};

class ClipboardDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = ClipboardDatabase::open(dataFolder);
        ASSERT_TRUE(opened) << opened.error().description;
        db = std::move(*opened);
    }

    std::vector<ClipboardEntry> search(std::string_view query, std::optional<ClipboardItemKind> kind = std::nullopt,
                                       bool pinnedOnly = false, std::int64_t limit = 250) {
        auto found = db->search(query, kind, pinnedOnly, limit);
        EXPECT_TRUE(found) << found.error().description;
        return found ? *found : std::vector<ClipboardEntry>{};
    }
    std::vector<std::string> texts(const std::vector<ClipboardEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.textContent);
        return out;
    }
    void insert(const ClipboardEntry& entry, std::int64_t maxItems = 500) {
        auto status = db->insertOrBump(entry, maxItems);
        ASSERT_TRUE(status) << status.error().description;
    }
    fs::path imageFile(const std::string& bytes = "png") {
        auto path = db->writeImage(bytes);
        EXPECT_TRUE(path) << path.error().description;
        return path ? *path : fs::path();
    }
    ClipboardEntry imageEntry(const fs::path& path, double seconds, bool pinned = false) {
        return ClipboardEntry(Uuid::random(), ClipboardItemKind::image, "Image (4×3)", std::nullopt, path.string(),
                              std::nullopt, {}, std::nullopt, std::nullopt, at(seconds), pinned, {});
    }

    test::TemporaryFolder temp;
    fs::path dataFolder = temp / "data" / "Corvane";
    std::unique_ptr<ClipboardDatabase> db;
};

TEST_F(ClipboardDatabaseTest, FileHoldsTheSchemaInWalModeWithPrivateModes) {
    std::string script;
    for (const auto& s : kSchemaStatements) script += (script.empty() ? "" : "\n") + s;
    EXPECT_EQ(ClipboardDatabase::schemaScript(), script);

    // SQLite keeps each statement without "IF NOT EXISTS" and its final semicolon.
    auto stored = [](std::string statement) {
        statement.erase(statement.find("IF NOT EXISTS "), 14);
        statement.pop_back();
        return statement;
    };
    RawConnection raw(db->databasePath());
    std::map<std::string, std::string> master;
    for (const auto& row : raw.rows("SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL"))
        master[row[0]] = row[1];
    const char* names[] = {"clips",    "idx_clips_createdAt", "idx_clips_hash",  "clips_fts",          "clips_ai",
                           "clips_ad", "clips_au",            "idx_clips_order", "idx_clips_imagePath"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(master[names[i]], stored(kSchemaStatements[i + 1])) << names[i];
    // Nothing but the table, its four indexes, the full-text index with its own storage tables and the three
    // triggers.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'clips_fts_%' AND sql IS NOT NULL"),
              "9");
    EXPECT_EQ(raw.scalar("PRAGMA journal_mode;"), "wal");

    EXPECT_EQ(db->databasePath(), dataFolder / "clipboard.sqlite");
    EXPECT_EQ(db->imagesDirectory(), dataFolder / "ClipboardImages");
    insert(textEntry("hello", 1));
    EXPECT_EQ(modeOf(dataFolder), 0700u);
    EXPECT_EQ(modeOf(db->imagesDirectory()), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path file = db->databasePath().string() + suffix;
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_EQ(modeOf(file), 0600u) << file;
    }
    EXPECT_EQ(modeOf(imageFile()), 0600u);
}

TEST_F(ClipboardDatabaseTest, ExistingLooseModesAreRestrictedOnOpen) {
    db.reset();
    fs::permissions(dataFolder, fs::perms(0755));
    fs::permissions(dataFolder / "clipboard.sqlite", fs::perms(0644));
    auto reopened = ClipboardDatabase::open(dataFolder);
    ASSERT_TRUE(reopened) << reopened.error().description;
    EXPECT_EQ(modeOf(dataFolder), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(dataFolder / ("clipboard.sqlite" + std::string(suffix))), 0600u) << suffix;
}

TEST_F(ClipboardDatabaseTest, EveryFieldRoundTripsThroughTheFile) {
    ClipboardEntry rich(Uuid::random(), ClipboardItemKind::rtf, "bold words", std::vector<std::uint8_t>{0, '{', 0xff},
                        std::nullopt, std::nullopt, {}, "org.example.writer", "Writer", at(1'700'000'000.25), true,
                        {"work", "ünï"});
    ClipboardEntry files(Uuid::random(), ClipboardItemKind::files, "a, b c", std::nullopt, std::nullopt, std::nullopt,
                         {"/tmp/a", "/tmp/b c"}, std::nullopt, std::nullopt, at(1'700'000'001.5), false, {});
    ClipboardEntry colour(Uuid::random(), ClipboardItemKind::color, "#A1B2C3", std::nullopt, std::nullopt, "#A1B2C3",
                          {}, "org.example.paint", std::nullopt, at(1'700'000'002), false, {});
    // A NUL inside the text is stored whole and still agrees with the hash.
    auto nul = textEntry(std::string("before\0after", 12), 1'700'000'003);
    for (const auto* e : {&rich, &files, &colour, &nul}) insert(*e);

    auto all = search("");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], rich);  // pinned first
    EXPECT_EQ(all[1], nul);
    EXPECT_EQ(all[2], colour);
    EXPECT_EQ(all[3], files);
    EXPECT_EQ(all[1].textContent.size(), 12u);
    EXPECT_EQ(all[1].contentHash,
              ClipboardEntry::computeHash(ClipboardItemKind::text, all[1].textContent, std::nullopt, {}));

    RawConnection raw(db->databasePath());
    auto row = raw.rows(
        "SELECT id, filePathsJSON, tagsJSON, createdAt, isPinned, typeof(rtfData) FROM clips WHERE "
        "kind = 'files'")[0];
    EXPECT_EQ(row[0], files.id.string());
    EXPECT_EQ(row[1], "[\"/tmp/a\",\"/tmp/b c\"]");
    EXPECT_EQ(row[2], "[]");
    EXPECT_EQ(row[3], "1700000001.5");
    EXPECT_EQ(row[4], "0");
    EXPECT_EQ(row[5], "null");
}

TEST_F(ClipboardDatabaseTest, UnreadableAndOddRowsAreHandledAsStored) {
    insert(textEntry("older", 10));
    {
        RawConnection raw(db->databasePath());
        raw.exec(
            "INSERT INTO clips (id, kind, textContent, rtfData, filePathsJSON, createdAt, tagsJSON, contentHash) VALUES"
            " ('" +
            Uuid::random().string() +
            "', 'video', 'clip', NULL, '[]', 50, '[]', 'h1'),"
            " ('not-a-uuid', 'text', 'bad id', NULL, '[]', 40, '[]', 'h2'),"
            " ('" +
            Uuid::random().string() +
            "', 'rtf', 'empty rtf', x'', 'not json', 30, '[1,2]', 'h3'),"
            " ('" +
            Uuid::random().string().substr(0, 36) + "', 'text', 'lower id', NULL, '[]', 20, '[\"t\"]', 'h4');");
        raw.exec("UPDATE clips SET id = lower(id) WHERE textContent = 'lower id';");
    }
    // The "video" row is newest: with limit 1 nothing readable comes back.
    EXPECT_TRUE(search("", std::nullopt, false, 1).empty());
    EXPECT_TRUE(search("clip", std::nullopt, false, 1).empty());
    auto all = search("");
    EXPECT_THAT(texts(all), ElementsAre("empty rtf", "lower id", "older"));
    EXPECT_EQ(all[0].rtfData, std::nullopt);
    EXPECT_TRUE(all[0].filePaths.empty());
    EXPECT_TRUE(all[0].tags.empty());
    EXPECT_THAT(all[1].tags, ElementsAre("t"));
}

TEST_F(ClipboardDatabaseTest, DuplicateHashBumpsTheTimeAndKeepsTheRow) {
    auto first = textEntry("same", 100, "Writer");
    first.isPinned = true;
    first.tags = {"kept"};
    insert(first);
    for (int i = 0; i < 3; ++i) insert(textEntry("filler " + std::to_string(i), 200 + i));

    auto again = textEntry("same", 300, "Other");
    // A limit that would remove rows if retention ran.
    insert(again, 1);
    auto all = search("");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].id, first.id);
    EXPECT_TRUE(all[0].isPinned);
    EXPECT_EQ(all[0].createdAt, at(300));
    EXPECT_EQ(all[0].sourceAppName, "Writer");
    EXPECT_THAT(all[0].tags, ElementsAre("kept"));
}

TEST_F(ClipboardDatabaseTest, RetentionKeepsTheNewestUnpinnedAndEveryPinnedRowAndRemovesImages) {
    auto oldestImage = imageFile();
    insert(imageEntry(oldestImage, 1), 0);
    for (int i = 1; i < 500; ++i) insert(textEntry("item " + std::to_string(i), 1 + i), 0);
    std::vector<Uuid> pinned;
    for (int i = 0; i < 3; ++i) {
        auto entry = textEntry("pinned " + std::to_string(i), i * 0.5);  // older than every unpinned row
        entry.isPinned = true;
        pinned.push_back(entry.id);
        insert(entry, 0);
    }
    ASSERT_EQ(search("", std::nullopt, false, 1000).size(), 503u);

    insert(textEntry("newest", 1000), 500);
    auto all = search("", std::nullopt, false, 1000);
    ASSERT_EQ(all.size(), 503u);
    EXPECT_EQ(all[3].textContent, "newest");
    EXPECT_EQ(all.back().textContent, "item 1");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(all[i].id, pinned[2 - i]);
    EXPECT_FALSE(fs::exists(oldestImage));
    // The full-text index forgot the removed row too.
    RawConnection raw(db->databasePath());
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM clips_fts WHERE clips_fts MATCH '\"Image\"*'"), "0");

    // maxItems 0 and below remove nothing.
    insert(textEntry("unlimited", 2000), 0);
    insert(textEntry("negative", 2001), -5);
    EXPECT_EQ(search("", std::nullopt, false, 1000).size(), 505u);
}

TEST_F(ClipboardDatabaseTest, SearchMatchesWordPrefixesInTextSourceAndTags) {
    insert(textEntry("plain words here", 1, "Writer"));
    insert(textEntry("a brown fox", 2, "Browser"));
    auto tagged = textEntry("untagged text", 3);
    tagged.tags = {"invoice"};
    insert(tagged);
    insert(textEntry("say \"hello\" now", 4));

    struct Case {
        std::string query;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"wri", {"plain words here"}},  // the source application's name
        {"  Bro \n", {"a brown fox"}},  // text and source, trimmed, any case
        {"inv", {"untagged text"}},
        {"wor her", {"plain words here"}},  // every word must match
        {"wor fox", {}},
        {"\"hel", {"say \"hello\" now"}},  // quotes are dropped from a word
        {"ox", {}},                        // prefixes, not infixes
        {"\"", {}},
        {"a* OR NOT", {}},  // operators are plain words inside the phrases
    };
    for (const auto& c : cases) EXPECT_EQ(texts(search(c.query)), c.found) << c.query;
    // White space alone lists everything.
    EXPECT_EQ(search(" \n\t").size(), 4u);
}

TEST_F(ClipboardDatabaseTest, KindAndPinnedFiltersWithAndWithoutAQuery) {
    auto pinnedImage = imageEntry(imageFile(), 1, true);
    insert(pinnedImage);
    insert(imageEntry(imageFile(), 2));
    auto pinnedText = textEntry("Image of text", 3);
    pinnedText.isPinned = true;
    insert(pinnedText);

    EXPECT_EQ(search("", ClipboardItemKind::image).size(), 2u);
    EXPECT_EQ(search("", ClipboardItemKind::image, true).size(), 1u);
    EXPECT_EQ(search("", std::nullopt, true).size(), 2u);
    EXPECT_EQ(search("ima", ClipboardItemKind::image).size(), 2u);
    EXPECT_EQ(search("ima", ClipboardItemKind::image, true)[0].id, pinnedImage.id);
    EXPECT_EQ(search("ima", ClipboardItemKind::text).size(), 1u);
    EXPECT_TRUE(search("", ClipboardItemKind::files).empty());
}

TEST(ClipboardDatabaseSql, SearchStatementsAreAssembledFromHeadsFiltersAndTail) {
    const std::string tail(kTail);
    const std::string pagedTail = "\nORDER BY c.isPinned DESC, c.createdAt DESC\nLIMIT ? OFFSET ?;";
    const std::string walkHead = "SELECT c.rowid FROM clips c INDEXED BY idx_clips_order\n";
    const std::string walkTail = "\nORDER BY c.isPinned DESC, c.createdAt DESC;";
    const std::string sortHead =
        "SELECT c.rowid FROM clips c NOT INDEXED\nWHERE c.rowid IN (SELECT value FROM json_each(?)) ";
    const std::string keysHead =
        "SELECT c.rowid, c.isPinned, c.createdAt FROM json_each(?) j CROSS JOIN clips c ON c.rowid = j.value\n";
    struct Case {
        std::optional<ClipboardItemKind> kind;
        bool pinnedOnly;
        bool withOffset;
        std::string list, walk, keys, sortMatches;
    };
    const Case cases[] = {
        {std::nullopt, false, false, std::string(kColumns) + tail, walkHead + walkTail, keysHead + ";",
         sortHead + tail},
        {ClipboardItemKind::image, true, false,
         std::string(kColumns) + "WHERE c.kind = 'image' AND c.isPinned = 1" + tail,
         walkHead + "WHERE c.kind = 'image' AND c.isPinned = 1" + walkTail,
         keysHead + "WHERE c.kind = 'image' AND c.isPinned = 1;", sortHead + "AND c.kind = 'image' AND c.isPinned = 1" + tail},
        {std::nullopt, true, true, std::string(kColumns) + "WHERE c.isPinned = 1" + pagedTail,
         walkHead + "WHERE c.isPinned = 1" + walkTail, keysHead + "WHERE c.isPinned = 1;", sortHead + "AND c.isPinned = 1" + pagedTail},
        {ClipboardItemKind::files, false, true, std::string(kColumns) + "WHERE c.kind = 'files'" + pagedTail,
         walkHead + "WHERE c.kind = 'files'" + walkTail, keysHead + "WHERE c.kind = 'files';", sortHead + "AND c.kind = 'files'" + pagedTail},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipboardDatabase::listSQL(c.kind, c.pinnedOnly, c.withOffset), c.list);
        EXPECT_EQ(ClipboardDatabase::walkSQL(c.kind, c.pinnedOnly), c.walk);
        EXPECT_EQ(ClipboardDatabase::keysSQL(c.kind, c.pinnedOnly), c.keys);
        EXPECT_EQ(ClipboardDatabase::sortMatchesSQL(c.kind, c.pinnedOnly, c.withOffset), c.sortMatches);
    }

    EXPECT_EQ(ClipboardDatabase::makeFTS5PrefixQuery("ab c\""), "\"ab\"* \"c\"*");
    EXPECT_EQ(ClipboardDatabase::makeFTS5PrefixQuery("one\ttwo\u00a0three\n"), "\"one\"* \"two\"* \"three\"*");
    EXPECT_EQ(ClipboardDatabase::makeFTS5PrefixQuery(""), "");
}

TEST_F(ClipboardDatabaseTest, PinDeleteAndClearRemoveRowsThenTheirImages) {
    auto keptImage = imageFile();
    auto pinnedImage = imageEntry(keptImage, 1);
    insert(pinnedImage);
    auto goneImage = imageFile();
    auto deleted = imageEntry(goneImage, 2);
    insert(deleted);
    auto clearedImage = imageFile();
    insert(imageEntry(clearedImage, 3));
    insert(textEntry("plain", 4));

    ASSERT_TRUE(db->setPinned(pinnedImage.id, true));
    ASSERT_TRUE(db->setPinned(Uuid::random(), true));  // unknown ids are no error
    ASSERT_TRUE(db->remove(deleted.id));
    ASSERT_TRUE(db->remove(Uuid::random()));
    EXPECT_FALSE(fs::exists(goneImage));
    EXPECT_TRUE(fs::exists(clearedImage));

    ASSERT_TRUE(db->clearUnpinned());
    auto all = search("");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, pinnedImage.id);
    EXPECT_TRUE(all[0].isPinned);
    EXPECT_FALSE(fs::exists(clearedImage));
    EXPECT_TRUE(fs::exists(keptImage));

    ASSERT_TRUE(db->setPinned(pinnedImage.id, false));
    EXPECT_FALSE(search("", std::nullopt, false)[0].isPinned);
}

TEST_F(ClipboardDatabaseTest, ImagesOutsideTheFolderOrStillReferencedStay) {
    // Rows other tools wrote may point anywhere: such files are never removed.
    auto outside = temp / "outside.png";
    std::ofstream(outside) << "x";
    auto sneaky = db->imagesDirectory() / ".." / "clipboard.sqlite";
    insert(imageEntry(outside, 1));
    insert(imageEntry(sneaky, 2));
    auto shared = imageFile();
    auto first = imageEntry(shared, 3);
    insert(first);
    auto second = imageEntry(shared, 4);
    second.contentHash = "another";
    insert(second);

    ASSERT_TRUE(db->remove(first.id));
    EXPECT_TRUE(fs::exists(shared));
    ASSERT_TRUE(db->clearUnpinned());
    EXPECT_FALSE(fs::exists(shared));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(db->databasePath()));
    EXPECT_TRUE(search("").empty());
}

TEST_F(ClipboardDatabaseTest, AFailedInsertRemovesItsImageAndReportsCodeThree) {
    auto image = imageFile();
    auto entry = imageEntry(image, 1);
    insert(textEntry("first", 0));
    {
        // A second row with an id already stored breaks the primary key.
        RawConnection raw(db->databasePath());
        raw.exec("UPDATE clips SET id = '" + entry.id.string() + "';");
    }
    auto status = db->insertOrBump(entry, 500);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().domain, "ClipboardDatabase");
    EXPECT_EQ(status.error().code, 3);
    EXPECT_THAT(status.error().description, ::testing::HasSubstr("UNIQUE constraint failed"));
    EXPECT_FALSE(fs::exists(image));
}

TEST_F(ClipboardDatabaseTest, ReopeningKeepsRowsAndIndexes) {
    insert(textEntry("survives", 1, "Writer"));
    db.reset();
    auto reopened = ClipboardDatabase::open(dataFolder);
    ASSERT_TRUE(reopened) << reopened.error().description;
    db = std::move(*reopened);
    EXPECT_THAT(texts(search("wri")), ElementsAre("survives"));
}

TEST_F(ClipboardDatabaseTest, OperationsFromManyThreadsAreSerialised) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 25; ++i) {
                EXPECT_TRUE(db->insertOrBump(
                    textEntry("thread " + std::to_string(t) + " item " + std::to_string(i), t * 100 + i), 0));
                EXPECT_TRUE(db->search("thread", std::nullopt, false, 10));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(search("item", std::nullopt, false, 1000).size(), 100u);
}

// A history written before the list's indexes existed, as another connection leaves it: rows bumped after they
// were stored (their rowids no longer follow their times), pinned rows and pictures with their files. "alpha" is
// common enough that a search walks the list's index, "beta" rare enough that its matches are sorted, and
// "gamma" held only by the oldest third, so a walk for it gives up and sorts.
class EarlierHistoryTest : public ::testing::Test {
protected:
    static constexpr int kRows = 3000;

    void SetUp() override {
        ASSERT_TRUE(createPrivateDirectories(images));
        RawConnection raw(folder / "clipboard.sqlite");
        for (std::size_t i = 0; i < kEarlierSchemaStatements; ++i) raw.exec(kSchemaStatements[i]);
        std::string insert = "BEGIN;";
        for (int i = 0; i < kRows; ++i) {
            std::string text = "row" + std::to_string(i);
            if (i % 5 != 0) text += " alpha";
            if (i % 50 == 0) text += " beta";
            if (i < 1000) text += " gamma";
            const bool picture = i % 10 == 3;
            std::string image = "NULL";
            if (picture) {
                auto path = images / ("clip_" + std::to_string(i) + ".png");
                std::ofstream(path) << "png";
                image = "'" + path.string() + "'";
            }
            insert += "INSERT INTO clips (id, kind, textContent, imagePath, filePathsJSON, createdAt, isPinned, "
                      "tagsJSON, contentHash) VALUES ('" +
                      Uuid::random().string() + "', '" + (picture ? "image" : "text") + "', '" + text + "', " +
                      image + ", '[]', " + std::to_string(1000 + i) + ", " + (i % 31 == 0 ? "1" : "0") +
                      ", '[]', 'h" + std::to_string(i) + "');";
        }
        insert += "UPDATE clips SET createdAt = createdAt + 3000.5 WHERE rowid % 7 = 0; COMMIT;";
        raw.exec(insert);
    }

    // The ids the join-and-sort statement of the earlier history gives.
    std::vector<std::string> referenceIds(RawConnection& raw, const std::string& query,
                                          std::optional<ClipboardItemKind> kind, bool pinnedOnly, int limit) {
        std::string sql = "SELECT c.id FROM clips c\nJOIN clips_fts f ON c.rowid = f.rowid\nWHERE clips_fts MATCH '" +
                          ClipboardDatabase::makeFTS5PrefixQuery(query) + "' ";
        if (kind) sql += "AND c.kind = '" + std::string(rawValue(*kind)) + "' ";
        if (pinnedOnly) sql += "AND c.isPinned = 1 ";
        sql += "ORDER BY c.isPinned DESC, c.createdAt DESC LIMIT " + std::to_string(limit) + ";";
        std::vector<std::string> ids;
        for (const auto& row : raw.rows(sql)) ids.push_back(row[0]);
        return ids;
    }

    static std::vector<std::string> idsOf(const std::vector<ClipboardEntry>& entries) {
        std::vector<std::string> ids;
        for (const auto& e : entries) ids.push_back(e.id.string());
        return ids;
    }

    // Every page of the query, one task each, read until the list ends.
    std::vector<ClipboardEntry> allPages(const std::shared_ptr<ClipboardDatabase>& db, ClipboardQuery query) {
        VirtualClock clock;
        ManualExecutor main(clock);
        std::vector<ClipboardEntry> all;
        for (std::optional<std::int64_t> offset = 0; offset;) {
            query.offset = *offset;
            std::optional<Result<ClipboardPage>> page;
            spawn(main, fetchPage, std::weak_ptr<ClipboardDatabase>(db), query, &main, &page);
            EXPECT_TRUE(main.runUntil([&] { return page.has_value(); }, test::kRealTimeout));
            if (!page || !*page) return all;
            all.insert(all.end(), (*page)->entries.begin(), (*page)->entries.end());
            offset = (*page)->nextOffset;
        }
        return all;
    }
    static Task<> fetchPage(std::weak_ptr<ClipboardDatabase> db, ClipboardQuery query, Executor* main,
                            std::optional<Result<ClipboardPage>>* out) {
        auto page = co_await ClipboardDatabase::searchPage(std::move(db), std::move(query), main);
        *out = page ? std::move(*page) : Result<ClipboardPage>(fail("test", 0, "cancelled"));
    }

    test::TemporaryFolder temp;
    fs::path folder = temp / "Corvane";
    fs::path images = folder / "ClipboardImages";
};

TEST_F(EarlierHistoryTest, IsSearchedInTheOrderItsJoinAndSortStatementGives) {
    auto opened = ClipboardDatabase::open(folder);
    ASSERT_TRUE(opened) << opened.error().description;
    std::shared_ptr<ClipboardDatabase> db = std::move(*opened);
    RawConnection raw(folder / "clipboard.sqlite");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM clips"), std::to_string(kRows));
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('idx_clips_order', 'idx_clips_imagePath')"),
              "2");

    const std::optional<ClipboardItemKind> kinds[] = {std::nullopt, ClipboardItemKind::image, ClipboardItemKind::text};
    for (const std::string query : {"alp", "beta", "gam", "alpha bet", "row1", "missing"}) {
        for (auto kind : kinds) {
            for (bool pinnedOnly : {false, true}) {
                for (int limit : {250, 7, 1}) {
                    auto found = db->search(query, kind, pinnedOnly, limit);
                    ASSERT_TRUE(found) << found.error().description;
                    EXPECT_EQ(idsOf(*found), referenceIds(raw, query, kind, pinnedOnly, limit))
                        << query << " kind " << (kind ? rawValue(*kind) : "any") << " pinned " << pinnedOnly
                        << " limit " << limit;
                }
            }
        }
        // Page by page, the whole list.
        EXPECT_EQ(idsOf(allPages(db, {query, std::nullopt, false, 120, 0})),
                  referenceIds(raw, query, std::nullopt, false, -1))
            << query;
    }
}

TEST_F(EarlierHistoryTest, IsPrunedAsItsStatementWouldWithThePicturesInStep) {
    // The same file pruned by the earlier statement, for comparison.
    fs::copy_file(folder / "clipboard.sqlite", temp / "reference.sqlite");
    RawConnection reference(temp / "reference.sqlite");
    const int unpinned = std::stoi(reference.scalar("SELECT count(*) FROM clips WHERE isPinned = 0"));
    const int cap = unpinned - 10;
    reference.exec("INSERT INTO clips (id, kind, textContent, filePathsJSON, createdAt, isPinned, tagsJSON, "
                   "contentHash) VALUES ('" + Uuid::random().string() + "', 'text', 'newest', '[]', 9000, 0, '[]', 'n');");
    reference.exec("DELETE FROM clips\nWHERE isPinned = 0\n  AND id NOT IN (\n    SELECT id FROM clips WHERE isPinned = 0 "
                   "ORDER BY createdAt DESC LIMIT " + std::to_string(cap) + "\n  );");

    auto opened = ClipboardDatabase::open(folder);
    ASSERT_TRUE(opened) << opened.error().description;
    auto db = std::move(*opened);
    ASSERT_TRUE(db->insertOrBump(textEntry("newest", 9000), cap));
    RawConnection raw(folder / "clipboard.sqlite");
    const std::string kept = "SELECT textContent FROM clips ORDER BY textContent";
    EXPECT_EQ(raw.rows(kept), reference.rows(kept));
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM clips WHERE isPinned = 0"), std::to_string(cap));

    // Each picture file has its row, and each row's picture its file.
    std::vector<std::string> files, paths;
    for (const auto& item : fs::directory_iterator(images)) files.push_back(item.path().string());
    for (const auto& row : raw.rows("SELECT imagePath FROM clips WHERE imagePath IS NOT NULL")) paths.push_back(row[0]);
    std::sort(files.begin(), files.end());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(files, paths);
    EXPECT_LT(files.size(), static_cast<std::size_t>(kRows / 10));

    // Rows another connection adds count towards the cap at the next capture.
    raw.exec("INSERT INTO clips (id, kind, textContent, filePathsJSON, createdAt, isPinned, tagsJSON, contentHash) "
             "VALUES ('" + Uuid::random().string() + "', 'text', 'foreign', '[]', 9001, 0, '[]', 'f');");
    ASSERT_TRUE(db->insertOrBump(textEntry("after", 9002), cap));
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM clips WHERE isPinned = 0"), std::to_string(cap));
    // And so do rows pinned or unpinned here.
    auto newest = db->search("newest", std::nullopt, false, 1);
    ASSERT_TRUE(newest && newest->size() == 1);
    ASSERT_TRUE(db->setPinned((*newest)[0].id, true));
    ASSERT_TRUE(db->insertOrBump(textEntry("later", 9003), cap));
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM clips WHERE isPinned = 0"), std::to_string(cap));
}

TEST(ClipboardDatabaseOpen, AFileThatIsNotADatabaseFailsTheSchemaAndIsKept) {
    test::TemporaryFolder temp;
    ASSERT_TRUE(createPrivateDirectories(temp.path()));
    const std::string content = "these are notes, not a database\n" + std::string(600, 'x');
    ASSERT_TRUE(writeFileAtomically(temp / "clipboard.sqlite", content));
    auto opened = ClipboardDatabase::open(temp.path());
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().domain, "ClipboardDatabase");
    EXPECT_EQ(opened.error().code, 2);
    EXPECT_EQ(opened.error().description, "file is not a database");
    EXPECT_EQ(*readFile(temp / "clipboard.sqlite"), content);
}

TEST(ClipboardDatabaseOpen, AFolderAtTheDatabasePathFailsTheOpen) {
    test::TemporaryFolder temp;
    fs::create_directories(temp / "clipboard.sqlite");
    auto opened = ClipboardDatabase::open(temp.path());
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().domain, "ClipboardDatabase");
    EXPECT_EQ(opened.error().code, 1);
    EXPECT_EQ(opened.error().description, "unable to open database file");
}

TEST(ClipboardDatabaseOpen, AFileWhereTheFolderBelongsIsTheFilesError) {
    test::TemporaryFolder temp;
    std::ofstream(temp / "data") << "x";
    auto opened = ClipboardDatabase::open(temp / "data");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().domain, kFilesErrorDomain);
}

}  // namespace
}  // namespace cvn
