#include "CVNKit/Services/Clipboard/ClipboardSearcher.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "support/TestSupport.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

ClipboardEntry textEntry(std::string text, int seconds) {
    return ClipboardEntry(Uuid::random(), ClipboardItemKind::text, std::move(text), std::nullopt, std::nullopt,
                          std::nullopt, {}, std::nullopt, std::nullopt, Date(std::chrono::seconds(seconds)), false, {});
}

class ClipboardSearcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = ClipboardDatabase::open(temp / "Corvane");
        ASSERT_TRUE(opened) << opened.error().description;
        db = std::move(*opened);
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(db->insertOrBump(textEntry((i % 2 ? "odd " : "even ") + std::to_string(i), i), 0));
    }

    struct Delivery {
        std::string query;
        Result<ClipboardPage> page;
        std::thread::id thread;
    };
    ClipboardSearcher::OnPage recordInto(std::string query) {
        return [this, query](Result<ClipboardPage> page) {
            deliveries.push_back({query, std::move(page), std::this_thread::get_id()});
        };
    }
    static std::vector<std::string> texts(const ClipboardPage& page) {
        std::vector<std::string> out;
        for (const auto& e : page.entries) out.push_back(e.textContent);
        return out;
    }

    test::TemporaryFolder temp;
    VirtualClock clock;
    ManualExecutor main{clock};
    std::shared_ptr<ClipboardDatabase> db;
    std::vector<Delivery> deliveries;
};

TEST_F(ClipboardSearcherTest, APageComesBackOnTheExecutorWithWhereTheNextBegins) {
    ClipboardSearcher searcher(db, main);
    searcher.search({"odd", std::nullopt, false, 4, 0}, recordInto("odd"));
    EXPECT_TRUE(searcher.isSearching());
    ASSERT_TRUE(main.runUntil([&] { return !deliveries.empty(); }, test::kRealTimeout));
    ASSERT_TRUE(deliveries[0].page) << deliveries[0].page.error().description;
    EXPECT_EQ(deliveries[0].thread, std::this_thread::get_id());
    EXPECT_EQ(texts(*deliveries[0].page), (std::vector<std::string>{"odd 29", "odd 27", "odd 25", "odd 23"}));
    EXPECT_EQ(deliveries[0].page->nextOffset, 4);
    EXPECT_FALSE(searcher.isSearching());

    // The last page has no next one.
    searcher.search({"", std::nullopt, false, 8, 24}, recordInto("tail"));
    ASSERT_TRUE(main.runUntil([&] { return deliveries.size() == 2; }, test::kRealTimeout));
    ASSERT_TRUE(deliveries[1].page);
    EXPECT_EQ(deliveries[1].page->entries.size(), 6u);
    EXPECT_EQ(deliveries[1].page->nextOffset, std::nullopt);
}

TEST_F(ClipboardSearcherTest, ANewerSearchCancelsTheOneBeforeIt) {
    ClipboardSearcher searcher(db, main);
    // Typed one letter at a time: only the last query is answered.
    for (const char* typed : {"e", "ev", "eve", "even"}) searcher.search({typed}, recordInto(typed));
    ASSERT_TRUE(main.runUntil([&] { return !searcher.isSearching(); }, test::kRealTimeout));
    main.runUntilIdle();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].query, "even");
    ASSERT_TRUE(deliveries[0].page);
    EXPECT_EQ(deliveries[0].page->entries.size(), 15u);

    searcher.search({"odd"}, recordInto("cancelled"));
    searcher.cancel();
    EXPECT_FALSE(searcher.isSearching());
    // The queue and the executor keep their order: once the next search is back, the cancelled one has come back
    // before it, and was dropped.
    searcher.search({"odd"}, recordInto("next"));
    ASSERT_TRUE(main.runUntil([&] { return deliveries.size() == 2; }, test::kRealTimeout));
    main.runUntilIdle();
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].query, "next");
}

TEST_F(ClipboardSearcherTest, AFailedSearchReportsTheStatementError) {
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db->databasePath().c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "DROP INDEX idx_clips_order;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    ClipboardSearcher searcher(db, main);
    // Enough matches to walk the list's index, which is gone.
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(db->insertOrBump(textEntry("many " + std::to_string(i), 100 + i), 0));
    searcher.search({"many"}, recordInto("many"));
    ASSERT_TRUE(main.runUntil([&] { return !deliveries.empty(); }, test::kRealTimeout));
    ASSERT_FALSE(deliveries[0].page);
    EXPECT_EQ(deliveries[0].page.error().domain, "ClipboardDatabase");
    EXPECT_EQ(deliveries[0].page.error().code, 3);
    EXPECT_NE(deliveries[0].page.error().description.find("idx_clips_order"), std::string::npos);
}

TEST_F(ClipboardSearcherTest, AHistoryGoneFirstDeliversNothing) {
    ClipboardSearcher searcher(db, main);
    searcher.search({"odd"}, recordInto("odd"));
    // Closed before the search has begun: the searcher never kept it open.
    db.reset();
    ASSERT_TRUE(main.runUntil([&] { return !searcher.isSearching(); }, test::kRealTimeout));
    main.runUntilIdle();
    EXPECT_TRUE(deliveries.empty());
}

}  // namespace
}  // namespace cvn
