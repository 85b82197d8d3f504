#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Twenty wrong codes in a minute hold back the addresses that are not known; one that gave the right code within
// twelve hours goes on, unless its own guesses block it.
TEST(CompanionDeckAttemptLimiter, TheHoldSparesKnownAddresses) {
    using L = CompanionDeckAttemptLimiter;
    L limiter;
    Duration t = seconds(1000);
    EXPECT_EQ(limiter.record("phone", true, t), std::nullopt);
    EXPECT_EQ(limiter.record("old tablet", true, t - std::chrono::hours(1)), std::nullopt);
    t += std::chrono::hours(11);
    std::vector<std::optional<std::size_t>> told;
    for (std::size_t i = 0; i < L::kWrongCodesOverall; ++i)
        told.push_back(limiter.record("guesser " + std::to_string(i % 4), false, t += seconds(1)));
    EXPECT_EQ(told.back(), L::kWrongCodesOverall);
    told.pop_back();
    EXPECT_EQ(std::count(told.begin(), told.end(), std::nullopt), static_cast<long>(told.size()));
    EXPECT_TRUE(limiter.isHolding(t));
    EXPECT_TRUE(limiter.allows("phone", t));
    EXPECT_FALSE(limiter.allows("old tablet", t)) << "its right code is more than twelve hours old";
    EXPECT_FALSE(limiter.allows("new", t));
    // The phone's own guesses still count against it.
    for (std::size_t i = 0; i < L::kWrongCodesPerAddress; ++i) limiter.record("phone", false, t);
    EXPECT_FALSE(limiter.allows("phone", t));
}

// The hold lasts a minute, twice as long each time the guessing went on through it, and ends after a quiet one;
// the user is told when it begins, not again within an hour.
TEST(CompanionDeckAttemptLimiter, TheHoldBacksOffWhileGuessesKeepComing) {
    using L = CompanionDeckAttemptLimiter;
    L limiter;
    Duration t = seconds(100);
    auto guess = [&](std::size_t count) {
        std::size_t told = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string address = "guesser " + std::to_string(i % 4);
            if (limiter.allows(address, t) && limiter.record(address, false, t)) ++told;
        }
        return told;
    };
    EXPECT_EQ(guess(L::kWrongCodesOverall), 1u);
    Duration end = t + L::kFirstHold;
    for (Duration next : {2 * L::kFirstHold, 4 * L::kFirstHold, 8 * L::kFirstHold}) {
        t += seconds(1);
        guess(L::kWrongCodesOverall);  // refused, but they keep coming
        EXPECT_TRUE(limiter.isHolding(end - seconds(1)));
        t = end;
        EXPECT_TRUE(limiter.isHolding(t)) << "goes on for " << next.count();
        end = t + next;
    }
    // A quiet eight minutes: over.
    EXPECT_TRUE(limiter.isHolding(end - seconds(1)));
    t = end;
    EXPECT_FALSE(limiter.isHolding(t));
    EXPECT_TRUE(limiter.allows("new", t));
    // Guessing starts again within the hour: held back again, without telling the user again.
    t += std::chrono::minutes(10);
    EXPECT_EQ(guess(L::kWrongCodesPerAddress * 4), 0u);
    EXPECT_TRUE(limiter.isHolding(t));
    t += std::chrono::hours(2);
    EXPECT_FALSE(limiter.isHolding(t));
    EXPECT_EQ(guess(L::kWrongCodesPerAddress * 4), 1u);
}

}  // namespace
}  // namespace cvn
