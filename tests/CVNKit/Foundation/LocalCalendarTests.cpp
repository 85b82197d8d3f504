#include "CVNKit/Foundation/LocalCalendar.hpp"

#include <gtest/gtest.h>

#include "CVNKit/Foundation/Environment.hpp"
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

// The next day begins at the first instant whose day key is the next one, also where the zone skips midnight
// (Santiago in September) or repeats it (Havana in November).
TEST(LocalCalendar, TheNextDayStartsAtTheLocalMidnight) {
    LocalCalendar istanbul("Europe/Istanbul");
    Date evening = Date(sys_days(year(2026) / 12 / 19) + hours(20) + minutes(59));  // 23:59 there
    auto next = istanbul.startOfNextDay(evening);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, Date(sys_days(year(2026) / 12 / 19) + hours(21)));
    EXPECT_EQ(istanbul.startOfNextDay(*next), Date(sys_days(year(2026) / 12 / 20) + hours(21)));
    for (const char* zone : {"America/Santiago", "America/Havana", "Europe/Berlin"}) {
        LocalCalendar calendar(zone);
        for (Date day = Date(sys_days(year(2026) / 1 / 1)); day < Date(sys_days(year(2027) / 1 / 1)); day += hours(24)) {
            auto start = calendar.startOfNextDay(day);
            ASSERT_TRUE(start) << zone;
            ASSERT_NE(calendar.dayKey(*start), calendar.dayKey(day)) << zone << " " << calendar.dayKey(day);
            ASSERT_EQ(calendar.dayKey(*start - milliseconds(1)), calendar.dayKey(day)) << zone << " " << calendar.dayKey(day);
        }
    }
}

TEST(LocalCalendar, DatesAreFormattedInTheZoneByPatternOrMediumStyle) {
    LocalCalendar istanbul("Europe/Istanbul");
    Date evening = Date(sys_days(year(2026) / 12 / 19) + hours(21) + minutes(30));  // 00:30 on the 20th there
    EXPECT_EQ(istanbul.formatted(evening, "yyyy-MM-dd HH:mm", "en_US_POSIX"), "2026-12-20 00:30");
    EXPECT_EQ(LocalCalendar("Etc/UTC").formatted(evening, "HH:mm", "en_US"), "21:30");
    EXPECT_EQ(istanbul.mediumDate(evening, "en_US"), "Dec 20, 2026");
    // Language tags and ICU ids alike.
    EXPECT_EQ(istanbul.mediumDate(evening, "tr-TR"), "20 Ara 2026");
    EXPECT_EQ(istanbul.mediumDate(evening, "tr_TR"), "20 Ara 2026");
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

TEST(LocalCalendar, AFollowingCalendarTakesUpEveryChangeOfTheZone) {
    test::TemporaryFolder folder;
    const auto zoneFile = folder / "localtime";
    const Date lateEvening(sys_days(year(2026) / 3 / 1) + hours(22) + minutes(30));
    auto relink = [&](const std::string& target) {
        std::filesystem::remove(zoneFile);
        std::filesystem::create_symlink(target, zoneFile);
    };
    MapEnvironment environment;
    LocalCalendar calendar = LocalCalendar::following(zoneFile, environment);
    EXPECT_EQ(calendar.timeZoneId(), "Etc/UTC") << "no zone file";
    struct Step {
        const char* link;  // nothing: leave the file
        const char* tz;    // nothing: TZ unset
        const char* zone;
        const char* dayKey;
    };
    for (const Step& step : std::vector<Step>{
             {"/usr/share/zoneinfo/Europe/Istanbul", nullptr, "Europe/Istanbul", "2026-03-02"},
             {"../usr/share/zoneinfo/posix/America/Los_Angeles", nullptr, "America/Los_Angeles", "2026-03-01"},
             {nullptr, ":Asia/Tokyo", "Asia/Tokyo", "2026-03-02"},
             {nullptr, "/usr/share/zoneinfo/America/New_York", "America/New_York", "2026-03-01"},
             {"/usr/share/zoneinfo/Europe/Istanbul", nullptr, "Europe/Istanbul", "2026-03-02"},
         }) {
        if (step.link) relink(step.link);
        if (step.tz)
            environment.set("TZ", step.tz);
        else
            environment.unset("TZ");
        EXPECT_EQ(calendar.timeZoneId(), step.zone);
        EXPECT_EQ(calendar.dayKey(lateEvening), step.dayKey) << step.zone;
        EXPECT_EQ(LocalCalendar(calendar).dayKey(lateEvening), step.dayKey) << "a copy follows too";
    }
}

TEST(LocalCalendar, ShortTimeIsTheLocalesTimeOfDayInTheZone) {
    const Date noonUtc = Date(sys_days(year(2026) / 7 / 14) + hours(12) + minutes(5));
    struct Case {
        const char* zone;
        const char* locale;
        const char* expected;
    };
    // ICU puts a narrow no-break space before the day period; language tags are taken as well as ICU ids.
    const Case cases[] = {
        {"Europe/Istanbul", "tr_TR", "15:05"},         {"Europe/Istanbul", "tr-TR", "15:05"},
        {"Europe/Istanbul", "en_US", "3:05\u202fPM"},  {"Europe/Berlin", "en_GB", "14:05"},
        {"America/New_York", "en-US", "8:05\u202fAM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalCalendar(c.zone).shortTime(noonUtc, c.locale), c.expected) << c.zone << ' ' << c.locale;
}

}  // namespace
}  // namespace cvn
