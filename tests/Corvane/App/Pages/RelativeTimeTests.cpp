#include "Corvane/App/Pages/RelativeTime.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace cvn {
namespace {

TEST(ClipboardPageRelativeTime, EnglishAndTurkishByStep) {
    using namespace std::chrono;
    const Date now = Date{} + hours(24 * 400);
    struct Case {
        Duration ago;
        const char* en;
        const char* tr;
    };
    const Case cases[] = {
        {seconds(-30), "just now", "az önce"},  {seconds(59), "just now", "az önce"},
        {seconds(60), "1 min ago", "1 dk önce"}, {minutes(59), "59 min ago", "59 dk önce"},
        {minutes(60), "1 h ago", "1 sa önce"},   {hours(23), "23 h ago", "23 sa önce"},
        {hours(24), "1 d ago", "1 gün önce"},    {hours(24 * 30), "30 d ago", "30 gün önce"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relativeTime(now - c.ago, now, AppLanguage::en), c.en);
        EXPECT_EQ(relativeTime(now - c.ago, now, AppLanguage::tr), c.tr);
    }
}

}  // namespace
}  // namespace cvn
