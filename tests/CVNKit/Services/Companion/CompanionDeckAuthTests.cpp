#include <gtest/gtest.h>

#include "CVNKit/Services/Companion/CompanionDeckAuth.hpp"

namespace cvn {
namespace {

using std::chrono::seconds;

TEST(CompanionDeckAuth, TheAccessRule) {
    struct Case {
        std::optional<std::string> provided;
        std::string expected;
        bool admitted;
    };
    for (const auto& c : std::vector<Case>{{"123456", "123456", true},
                                           {"123457", "123456", false},
                                           {"12345", "123456", false},
                                           {"1234567", "123456", false},
                                           {std::nullopt, "123456", false},
                                           {"", "", false},
                                           {std::nullopt, "", false},
                                           {"abc", "ABC", false}}) {
        EXPECT_EQ(CompanionDeckAuth::isAuthorized(c.provided, c.expected), c.admitted)
            << c.provided.value_or("<none>") << " / " << c.expected;
    }
}

TEST(CompanionDeckAttemptLimiter, FiveWrongCodesBlockAnAddressForAMinute) {
    CompanionDeckAttemptLimiter limiter;
    Duration t{};
    for (int i = 0; i < 4; ++i) limiter.record("10.0.0.5", false, t += seconds(1));
    EXPECT_TRUE(limiter.allows("10.0.0.5", t));
    limiter.record("10.0.0.5", false, t += seconds(1));
    EXPECT_FALSE(limiter.allows("10.0.0.5", t));
    EXPECT_TRUE(limiter.allows("10.0.0.6", t));  // others go on
    EXPECT_FALSE(limiter.allows("10.0.0.5", t + seconds(59)));
    EXPECT_TRUE(limiter.allows("10.0.0.5", t + seconds(60)));
}

TEST(CompanionDeckAttemptLimiter, OldFailuresAndTheRightCodeForgive) {
    CompanionDeckAttemptLimiter limiter;
    Duration t{};
    for (int i = 0; i < 4; ++i) limiter.record("a", false, t);
    limiter.record("a", false, t + seconds(60));  // the first four are out of the window
    EXPECT_TRUE(limiter.allows("a", t + seconds(60)));
    for (int i = 0; i < 3; ++i) limiter.record("b", false, t);
    limiter.record("b", true, t);
    for (int i = 0; i < 4; ++i) limiter.record("b", false, t);
    EXPECT_TRUE(limiter.allows("b", t));
}

TEST(CompanionDeckAttemptLimiter, AGlobalCapOverManyAddresses) {
    CompanionDeckAttemptLimiter limiter;
    const Duration t = seconds(100);
    for (std::size_t i = 0; i < CompanionDeckAttemptLimiter::kWrongCodesOverall; ++i) {
        limiter.record("10.0.1." + std::to_string(i), false, t);
    }
    EXPECT_FALSE(limiter.allows("10.0.2.1", t + seconds(1)));
    EXPECT_TRUE(limiter.allows("10.0.2.1", t + seconds(60)));
}

}  // namespace
}  // namespace cvn
