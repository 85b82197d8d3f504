#include "CVNKit/Foundation/LocalCalendar.hpp"

#include <gtest/gtest.h>

#include "CVNKit/Foundation/Files.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono;

TEST(LocalCalendar, DayKeysFollowTheTimeZoneAndAddingDaysCrossesDaylightSaving) {
    LocalCalendar berlin("Europe/Berlin");
    Date beforeSpring = Date(sys_days(year(2026) / 3 / 28) + hours(11));  // 12:00 CET
    EXPECT_EQ(berlin.dayKey(beforeSpring), "2026-03-28");
    auto next = berlin.addingDays(beforeSpring, 1);  // the clocks go forward that night
    ASSERT_TRUE(next);
    EXPECT_EQ(berlin.dayKey(*next), "2026-03-29");
    EXPECT_EQ(*next - beforeSpring, hours(23));  // still 12:00 local
    EXPECT_EQ(LocalCalendar("Pacific/Kiritimati").dayKey(Date(sys_days(year(2026) / 3 / 1))), "2026-03-01");
    EXPECT_EQ(LocalCalendar("America/Los_Angeles").dayKey(Date(sys_days(year(2026) / 3 / 1))), "2026-02-28");
    EXPECT_EQ(berlin.weekdayAbbreviation(beforeSpring, "en_US"), "Sat");
    EXPECT_EQ(berlin.weekdayAbbreviation(beforeSpring, "tr_TR"), "Cmt");
}

TEST(Files, MoveAsideKeepsEveryEarlierCopy) {
    test::TemporaryFolder tmp;
    auto file = tmp / "config.json";
    std::vector<std::filesystem::path> moved;
    for (const char* content : {"one", "two"}) {
        ASSERT_TRUE(writeFileAtomically(file, content).ok());
        auto target = moveAside(file, "unreadable");
        ASSERT_TRUE(target.ok());
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(target->filename().string().starts_with("config.unreadable-"));
        EXPECT_EQ(target->extension(), ".json");
        moved.push_back(*target);
    }
    EXPECT_NE(moved[0], moved[1]);
    EXPECT_EQ(*readFile(moved[0]), "one");
    EXPECT_EQ(*readFile(moved[1]), "two");
    EXPECT_FALSE(moveAside(tmp / "absent.json", "unreadable").ok());
}

}  // namespace
}  // namespace cvn
