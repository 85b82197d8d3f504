#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Istanbul has no daylight saving: local midnight is 21:00 UTC the day before.
const LocalCalendar& istanbul() {
    static const LocalCalendar calendar("Europe/Istanbul");
    return calendar;
}

Date utc(int y, unsigned mo, unsigned d, int h = 12, int mi = 0, int s = 0) {
    return Date(sys_days(year(y) / mo / d) + hours(h) + minutes(mi) + seconds(s));
}

struct AnalyticsTest : ::testing::Test {
    test::TemporaryFolder folder;
    ManualExecutor executor;
    std::filesystem::path file = folder / "analytics.json";

    UsageAnalyticsStore makeStore() { return UsageAnalyticsStore(executor, file, Environment::process(), istanbul()); }
    std::size_t writes() {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? 1 : 0;
    }
};

TEST_F(AnalyticsTest, RecordCountsTotalDayAndCategoryAndIgnoresNonPositiveCounts) {
    auto store = makeStore();
    int notified = 0;
    auto token = store.addObserver([&] { ++notified; });
    store.record(AnalyticsEventCategory::gesture, 0, utc(2026, 3, 2));
    store.record(AnalyticsEventCategory::gesture, -2, utc(2026, 3, 2));
    EXPECT_TRUE(store.snapshot().isEmpty());
    EXPECT_EQ(notified, 0);
    executor.advance(1s);
    EXPECT_FALSE(std::filesystem::exists(file));

    store.record(AnalyticsEventCategory::gesture, 3, utc(2026, 3, 2));
    store.record(AnalyticsEventCategory::windowSnap, 1, utc(2026, 3, 2));
    EXPECT_EQ(store.snapshot().totalActions, 4);
    EXPECT_EQ(store.snapshot().dailyCounts.at("2026-03-02"), 4);
    EXPECT_EQ(store.snapshot().categoryCounts.at("gesture"), 3);
    EXPECT_EQ(store.snapshot().todayCount(utc(2026, 3, 2), istanbul()), 4);
    EXPECT_EQ(notified, 2);
    store.removeObserver(token);
}

TEST_F(AnalyticsTest, RecordsAroundLocalMidnightLandOnTwoDays) {
    auto store = makeStore();
    store.record(AnalyticsEventCategory::shortcut, 1, utc(2026, 3, 1, 20, 59, 59));  // 23:59:59 local
    store.record(AnalyticsEventCategory::shortcut, 1, utc(2026, 3, 1, 21, 0, 1));    // 00:00:01 local
    EXPECT_EQ(store.snapshot().dailyCounts,
              (std::map<std::string, std::int64_t>{{"2026-03-01", 1}, {"2026-03-02", 1}}));
}

TEST_F(AnalyticsTest, KeepsTheSixtyNewestDaysAndTheWholeTotal) {
    auto store = makeStore();
    for (int day = 0; day < 61; ++day)
        store.record(AnalyticsEventCategory::gesture, 1, utc(2026, 1, 1) + days(day));
    EXPECT_EQ(store.snapshot().dailyCounts.size(), 60u);
    EXPECT_FALSE(store.snapshot().dailyCounts.contains("2026-01-01"));
    EXPECT_TRUE(store.snapshot().dailyCounts.contains("2026-03-02"));
    EXPECT_EQ(store.snapshot().totalActions, 61);
}

TEST_F(AnalyticsTest, ABurstWritesOnce350msAfterTheLastRecord) {
    auto store = makeStore();
    for (int i = 0; i < 5; ++i) {
        if (i > 0) executor.advance(40ms);
        store.record(AnalyticsEventCategory::floatingUI, 1, utc(2026, 3, 2));
    }
    executor.advance(349ms);  // 0.349 s after the fifth
    EXPECT_FALSE(std::filesystem::exists(file));
    executor.advance(1ms);
    ASSERT_TRUE(std::filesystem::exists(file));
    auto written = decodeJsonText<UsageAnalyticsSnapshot>(*readFile(file));
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written->totalActions, 5);
    EXPECT_EQ(*readFile(file), *encodeJsonText(store.snapshot(), JsonTextStyle::pretty));
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

TEST_F(AnalyticsTest, ReadsBackAndResetsToEmpty) {
    {
        auto store = makeStore();
        store.record(AnalyticsEventCategory::edgeSlider, 2, utc(2026, 3, 2));
        ASSERT_TRUE(store.saveNow().ok());
    }
    auto store = makeStore();
    EXPECT_EQ(store.snapshot().totalActions, 2);
    int notified = 0;
    auto token = store.addObserver([&] { ++notified; });
    store.reset();
    store.reset();
    EXPECT_EQ(notified, 1);  // the second reset changes nothing
    EXPECT_TRUE(decodeJsonText<UsageAnalyticsSnapshot>(*readFile(file))->isEmpty());
    store.removeObserver(token);
}

TEST_F(AnalyticsTest, AnUnreadableFileStartsEmptyAndIsKeptAsideAtTheFirstSave) {
    ASSERT_TRUE(writeFileAtomically(file, R"({"dailyCounts":{},"categoryCounts":{}})").ok());
    auto store = makeStore();
    EXPECT_TRUE(store.snapshot().isEmpty());
    store.record(AnalyticsEventCategory::gesture, 1, utc(2026, 3, 2));
    ASSERT_TRUE(store.saveNow().ok());
    ASSERT_TRUE(store.preservedUnreadableFile());
    EXPECT_EQ(*readFile(*store.preservedUnreadableFile()), R"({"dailyCounts":{},"categoryCounts":{}})");
    EXPECT_EQ(decodeJsonText<UsageAnalyticsSnapshot>(*readFile(file))->totalActions, 1);
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST_F(AnalyticsTest, AGivenFolderKeepsItsModeAndTheOwnDataFolderIsPrivate) {
    const auto given = folder / "given";
    ASSERT_EQ(::mkdir(given.c_str(), 0755), 0);
    UsageAnalyticsStore store(executor, given / "analytics.json", Environment::process(), istanbul());
    store.record(AnalyticsEventCategory::gesture, 1, utc(2026, 3, 2));
    ASSERT_TRUE(store.saveNow().ok());
    EXPECT_EQ(modeOf(given), 0755u);
    EXPECT_EQ(modeOf(given / "analytics.json"), 0600u);

    const auto own = folder / "data" / "Corvane";
    std::filesystem::create_directories(own);
    ASSERT_EQ(::chmod(own.c_str(), 0755), 0);
    MapEnvironment environment{{"XDG_DATA_HOME", (folder / "data").string()}};
    UsageAnalyticsStore ownStore(executor, std::nullopt, environment, istanbul());
    EXPECT_EQ(modeOf(own), 0700u);
    ownStore.record(AnalyticsEventCategory::gesture, 1, utc(2026, 3, 2));
    ASSERT_TRUE(ownStore.saveNow().ok());
    EXPECT_EQ(modeOf(own / "analytics.json"), 0600u);
}

TEST_F(AnalyticsTest, DayKeysFollowAChangeOfTheSystemTimeZone) {
    // 22:30 UTC is the next day in Istanbul and the same day in Los Angeles.
    const auto zoneFile = folder / "localtime";
    std::filesystem::create_symlink("/usr/share/zoneinfo/Europe/Istanbul", zoneFile);
    MapEnvironment environment;
    UsageAnalyticsStore store(executor, file, environment, LocalCalendar::following(zoneFile, environment));
    store.record(AnalyticsEventCategory::gesture, 1, utc(2026, 3, 1, 22, 30));
    std::filesystem::remove(zoneFile);
    std::filesystem::create_symlink("/usr/share/zoneinfo/America/Los_Angeles", zoneFile);
    store.record(AnalyticsEventCategory::gesture, 2, utc(2026, 3, 1, 22, 30));
    EXPECT_EQ(store.snapshot().dailyCounts,
              (std::map<std::string, std::int64_t>{{"2026-03-01", 2}, {"2026-03-02", 1}}));
}

TEST(UsageAnalyticsSnapshot, TimeSavedSumsCategoriesAndFormatsInBothLanguages) {
    struct Case {
        std::map<std::string, std::int64_t> counts;
        const char* en;
        const char* tr;
    };
    for (const auto& c : std::vector<Case>{
             {{}, "0s", "0 sn"},
             {{{"gesture", 10}, {"clipboardOrSnippet", 2}}, "24s", "24 sn"},   // 24.4 s
             {{{"edgeSlider", 50}, {"unknown", 1000}}, "1m 0s", "1 dk 0 sn"},   // 60 s; unknown keys ignored
             {{{"windowSnap", 1440}}, "1h 0m", "1 sa 0 dk"},                   // 3600 s
             {{{"shortcut", 1}, {"edgeSlider", 49}}, "1m 0s", "1 dk 0 sn"},     // 1.5 + 58.8 = 60.3
             {{{"windowSnap", 1439}, {"edgeSlider", 1}}, "59m 59s", "59 dk 59 sn"},  // 3598.7 → 3599
         }) {
        UsageAnalyticsSnapshot s;
        s.categoryCounts = c.counts;
        EXPECT_EQ(s.formattedTimeSaved(AppLanguage::en), c.en);
        EXPECT_EQ(s.formattedTimeSaved(AppLanguage::tr), c.tr);
    }
    UsageAnalyticsSnapshot half;
    half.categoryCounts = {{"gesture", 5}, {"floatingUI", 23}};  // 9 + 50.6 = 59.6 → 60
    EXPECT_EQ(half.formattedTimeSaved(AppLanguage::en), "1m 0s");
}

TEST(UsageAnalyticsSnapshot, SevenDaySeriesEndsTodayWithLocalisedWeekdays) {
    UsageAnalyticsSnapshot s;
    s.dailyCounts = {{"2026-03-02", 4}, {"2026-02-24", 1}, {"2026-02-23", 9}};
    Date monday = utc(2026, 3, 2, 9);  // Monday 12:00 in Istanbul
    auto en = s.last7DaysSeries(monday, AppLanguage::en, istanbul());
    ASSERT_EQ(en.size(), 7u);
    EXPECT_EQ(en.front(), (DailyAnalyticsPoint{"2026-02-24", "Tue", 1}));
    EXPECT_EQ(en.back(), (DailyAnalyticsPoint{"2026-03-02", "Mon", 4}));
    auto tr = s.last7DaysSeries(monday, AppLanguage::tr, istanbul());
    EXPECT_EQ(tr.back().shortLabel, "Pzt");
    EXPECT_EQ(tr.front().shortLabel, "Sal");
    EXPECT_EQ(s.weekTotal(monday, istanbul()), 5);
}

TEST(UsageAnalyticsSnapshot, DecodingNeedsAllThreeKeys) {
    EXPECT_TRUE(decodeJsonText<UsageAnalyticsSnapshot>(R"({"totalActions":1,"dailyCounts":{},"categoryCounts":{}})").ok());
    for (const char* bad : {R"({"dailyCounts":{},"categoryCounts":{}})", R"({"totalActions":1,"categoryCounts":{}})",
                            R"({"totalActions":1,"dailyCounts":{"2026-03-02":"x"},"categoryCounts":{}})"})
        EXPECT_FALSE(decodeJsonText<UsageAnalyticsSnapshot>(bad).ok()) << bad;
}

}  // namespace
}  // namespace cvn
