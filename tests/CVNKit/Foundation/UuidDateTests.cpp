#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Uuid.hpp"

#include <gtest/gtest.h>

#include <set>

namespace cvn {
namespace {

TEST(Uuid, RandomIsVersion4UpperCaseAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string text = Uuid::random().string();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
        for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z');
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Uuid, ParsesEitherCaseAndRejectsOtherForms) {
    auto upper = Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    auto lower = Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(lower->string(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    for (const char* bad : {"", "6ba7b8109dad11d180b400c04fd430c8", "6ba7b810-9dad-11d1-80b4-00c04fd430c8 ",
                            "6ba7b810-9dad-11d1-80b4-00c04fd430cg", "{6ba7b810-9dad-11d1-80b4-00c04fd430c8}",
                            "6ba7b81-09dad-11d1-80b4-00c04fd430c8"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

TEST(Date, Iso8601RoundTripAndOffsets) {
    using namespace std::chrono;
    auto date = parseISO8601("2026-03-01T08:15:00Z");
    ASSERT_TRUE(date);
    EXPECT_EQ(*date, Date(sys_days(year(2026) / 3 / 1) + hours(8) + minutes(15)));
    EXPECT_EQ(formatISO8601(*date), "2026-03-01T08:15:00Z");
    EXPECT_EQ(parseISO8601("2026-03-01T11:15:00+03:00"), date);
    EXPECT_EQ(parseISO8601("2026-03-01T05:45:00-0230"), date);
    // Fractions of a second are dropped when written.
    EXPECT_EQ(formatISO8601(*date + milliseconds(999)), "2026-03-01T08:15:00Z");
    EXPECT_EQ(formatISO8601(Date{}), "1970-01-01T00:00:00Z");
    EXPECT_EQ(formatISO8601(Date{} - seconds(1)), "1969-12-31T23:59:59Z");
}

TEST(Date, RejectsMalformedOrImpossibleDates) {
    for (const char* bad : {"", "2026-03-01", "2026-03-01T08:15:00", "2026-02-30T08:15:00Z", "2026-13-01T08:15:00Z",
                            "2026-03-01T24:00:00Z", "2026-03-01T08:60:00Z", "2026-03-01T08:15:00.5Z",
                            "2026-03-01T08:15:00+3", "x026-03-01T08:15:00Z"})
        EXPECT_FALSE(parseISO8601(bad)) << bad;
}

}  // namespace
}  // namespace cvn
