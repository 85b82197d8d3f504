#include "Corvane/App/Windows/AnalyticsCardModel.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/LocalCalendar.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::LaunchedAppStateTest;
using Category = AnalyticsEventCategory;

struct AnalyticsCardTest : LaunchedAppStateTest {
    std::unique_ptr<AnalyticsCardModel> model;

    void open() {
        if (!delegate) launch();
        model = std::make_unique<AnalyticsCardModel>(*state);
    }
    void TearDown() override {
        model.reset();
        LaunchedAppStateTest::TearDown();
    }
    Date now() const { return executor.clock().wallNow(); }
    Date daysAgo(int days) const { return *LocalCalendar::system().addingDays(now(), -days); }
    void record(Category category, std::int64_t count, Date when) {
        state->usageAnalyticsStore().record(category, count, when);
    }
    std::vector<std::string> values() const {
        std::vector<std::string> shown;
        for (const AnalyticsTile& tile : model->tiles()) shown.push_back(tile.value);
        return shown;
    }
    std::vector<double> heights() const {
        std::vector<double> shown;
        for (const AnalyticsBar& bar : model->bars()) shown.push_back(bar.height);
        return shown;
    }
    std::vector<bool> filled() const {
        std::vector<bool> shown;
        for (const AnalyticsBar& bar : model->bars()) shown.push_back(bar.filled);
        return shown;
    }
};

TEST(AnalyticsCardBars, HeightIsTheShareOfTheBusiestDayNeverBelowSix) {
    struct Case {
        std::int64_t count, largest;
        double height;
    };
    for (Case c : {Case{10, 10, 44}, Case{5, 10, 22}, Case{0, 10, 6}, Case{1, 1, 44}, Case{0, 0, 6}, Case{1, 0, 44},
                   Case{1, 100, 6}, Case{20, 100, 8.8}, Case{-3, 5, 6}})
        EXPECT_DOUBLE_EQ(AnalyticsCardModel::barHeight(c.count, c.largest), c.height) << c.count << "/" << c.largest;
}

TEST_F(AnalyticsCardTest, TilesAndBarsFollowTheCounters) {
    open();
    EXPECT_EQ(values(), (std::vector<std::string>{"0", "0", "0s", "0"}));
    EXPECT_EQ(heights(), std::vector<double>(7, 6));

    record(Category::shortcut, 1, now());
    EXPECT_EQ(values(), (std::vector<std::string>{"1", "1", "2s", "1"}));
    EXPECT_EQ(heights(), (std::vector<double>{6, 6, 6, 6, 6, 6, 44}));
    EXPECT_EQ(filled(), (std::vector<bool>{false, false, false, false, false, false, true}));

    record(Category::shortcut, 9, now());
    record(Category::shortcut, 5, daysAgo(1));
    EXPECT_EQ(heights(), (std::vector<double>{6, 6, 6, 6, 6, 22, 44}));
    EXPECT_EQ(values()[0], "10");
    EXPECT_EQ(values()[1], "15");

    // Older than the week: in the total and the time saved only.
    record(Category::clipboardOrSnippet, 100, daysAgo(10));
    EXPECT_EQ(values(), (std::vector<std::string>{"10", "15", "5m 43s", "115"}));
    EXPECT_EQ(heights(), (std::vector<double>{6, 6, 6, 6, 6, 22, 44}));
    const std::vector<AnalyticsTile> tiles = model->tiles();
    EXPECT_EQ(tiles[0].title, "Today");
    EXPECT_EQ(tiles[1].title, "Last 7 Days");
    EXPECT_EQ(tiles[3].title, "All-Time Actions");
    EXPECT_EQ(tiles[2].color, DashboardAccent::emerald);
    EXPECT_EQ(model->bars().back().dayKey, UsageAnalyticsSnapshot::dayKey(now()));
    EXPECT_EQ(model->bars().back().label, LocalCalendar::system().weekdayAbbreviation(now(), "en_US"));
}

TEST_F(AnalyticsCardTest, TimeSavedIsWrittenInTheDocumentsLanguage) {
    struct Case {
        std::vector<std::pair<Category, std::int64_t>> counts;
        AppLanguage language;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {{{Category::windowSnap, 20}, {Category::clipboardOrSnippet, 3}}, AppLanguage::en, "1m 0s"},  // 59.6 s
        {{{Category::windowSnap, 1440}}, AppLanguage::en, "1h 0m"},
        {{{Category::windowSnap, 1439}, {Category::shortcut, 1}}, AppLanguage::en, "59m 59s"},
        {{{Category::windowSnap, 1464}}, AppLanguage::tr, "1 sa 1 dk"},
        {{}, AppLanguage::tr, "0 sn"},
    };
    open();
    for (const Case& c : cases) {
        model->reset();
        for (auto [category, count] : c.counts) record(category, count, now());
        edit([&](CVNConfiguration& d) { d.preferences.language = c.language; });
        EXPECT_EQ(model->tiles()[2].value, c.shown);
    }
    EXPECT_EQ(model->tiles()[0].title, "Bug\xC3\xBCn") << "the captions follow the language too";
}

TEST_F(AnalyticsCardTest, ResetEmptiesTheFileAtOnce) {
    open();
    record(Category::gesture, 4, now());
    record(Category::windowSnap, 2, daysAgo(3));
    executor.advance(1s);
    int announced = 0;
    ScopedObserver watching = model->observeChanges([&] { ++announced; });
    model->reset();
    EXPECT_GE(announced, 1);
    std::ifstream in(state->usageAnalyticsStore().fileURL());
    const Json saved = Json::parse(in);
    EXPECT_EQ(saved["totalActions"], 0);
    EXPECT_TRUE(saved["dailyCounts"].empty());
    EXPECT_TRUE(saved["categoryCounts"].empty());
    EXPECT_EQ(values(), (std::vector<std::string>{"0", "0", "0s", "0"}));
    EXPECT_EQ(heights(), std::vector<double>(7, 6));
    EXPECT_EQ(filled(), std::vector<bool>(7, false));
}

// Late in the evening, then past midnight with nothing else changing: the card moves on by itself.
struct AnalyticsCardMidnight : AnalyticsCardTest {
    void SetUp() override {
        const Date start = executor.clock().wallNow();
        executor.virtualClock().setWall(*LocalCalendar::system().startOfNextDay(start) - 10s);
    }
};

TEST_F(AnalyticsCardMidnight, TheCardRefreshesAtTheNextLocalMidnight) {
    open();
    record(Category::shortcut, 3, now());
    record(Category::shortcut, 2, daysAgo(6));
    executor.runUntilIdle();
    const std::vector<AnalyticsBar> evening = model->bars();
    ASSERT_EQ(values()[0], "3");
    ASSERT_EQ(values()[1], "5");
    int announced = 0;
    ScopedObserver watching = model->observeChanges([&] { ++announced; });
    executor.advance(9s);
    EXPECT_EQ(announced, 0) << "not before midnight";
    executor.advance(2s);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(values()[0], "0");
    EXPECT_EQ(values()[1], "3") << "the oldest day left the week";
    const std::vector<AnalyticsBar> morning = model->bars();
    ASSERT_EQ(morning.size(), 7u);
    EXPECT_EQ(morning[5].dayKey, evening[6].dayKey);
    EXPECT_EQ(morning[0].dayKey, evening[1].dayKey) << "the oldest bar left the chart";
    EXPECT_EQ(morning[6].count, 0);
    EXPECT_DOUBLE_EQ(morning[6].height, 6);
    EXPECT_DOUBLE_EQ(morning[5].height, 44);

    // And again the next night: the timer was set anew (the evening reached by setting the clock, so the day's
    // other timers need not run).
    executor.virtualClock().setWall(*LocalCalendar::system().startOfNextDay(now()) - 5s);
    executor.runUntilIdle();
    EXPECT_EQ(announced, 1);
    executor.advance(6s);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(values()[1], "3");
    EXPECT_EQ(model->bars()[4].dayKey, evening[6].dayKey);
}

TEST_F(AnalyticsCardMidnight, AResumeSetsTheTimerAgain) {
    open();
    record(Category::shortcut, 1, now());
    executor.runUntilIdle();
    int announced = 0;
    ScopedObserver watching = model->observeChanges([&] { ++announced; });
    // The user sets the clock back an hour while the machine sleeps; at the resume the card looks again.
    executor.virtualClock().setWall(now() - 1h);
    desktop.workspace().wake();
    executor.runUntilIdle();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(values()[0], "1");
    executor.advance(1h);
    EXPECT_EQ(announced, 1) << "the old timer went with the resume";
    executor.advance(11s);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(values()[0], "0");
}

}  // namespace
}  // namespace cvn
