#pragma once
// The deck's access rule and the limit on guessing it. A six-digit code falls to a few thousand tries, so wrong
// codes are counted per address and overall, and an address that guesses too often is refused for a while even
// with the right code; a device that used the deck lately is never locked out by others' guesses.

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "CVNKit/Foundation/Clock.hpp"

namespace cvn {

namespace CompanionDeckAuth {

// False when the expected code is empty or none was provided; otherwise whether the two are equal, compared in
// time that does not depend on where they differ.
bool isAuthorized(const std::optional<std::string>& providedToken, std::string_view expectedToken);

}  // namespace CompanionDeckAuth

// Not thread-safe: the server uses it on its queue only. Times are of one clock kind, given by the caller.
//
// Two rules. An address that gives kWrongCodesPerAddress wrong codes within kWindow is refused for kBlockDuration.
// When kWrongCodesOverall wrong codes arrive within kWindow from anywhere, addresses that are not known are held
// back: refused for kFirstHold, a hold that goes on twice as long (up to kLongestHold) each time another
// kWrongCodesOverall tries came during it, refused ones included. A known address (one that gave the right code within
// kTrustDuration) is never held back by others' failures, only by its own.
class CompanionDeckAttemptLimiter {
public:
    static constexpr std::size_t kWrongCodesPerAddress = 5;
    static constexpr std::size_t kWrongCodesOverall = 20;
    static constexpr Duration kWindow = std::chrono::seconds(60);
    static constexpr Duration kBlockDuration = std::chrono::seconds(60);
    static constexpr Duration kTrustDuration = std::chrono::hours(12);
    static constexpr Duration kFirstHold = std::chrono::seconds(60);
    static constexpr Duration kLongestHold = std::chrono::hours(1);
    static constexpr Duration kQuietBetweenNotices = std::chrono::hours(1);

    // Whether a code from this address may be checked at all now. During a hold a try refused counts towards
    // the hold's going on.
    bool allows(const std::string& address, Duration now);
    // After the check: a wrong code counts against the address and overall; the right one forgives the address
    // and makes it known. When this wrong code starts holding unknown addresses back, the number of wrong codes of
    // the window, for the user to be told (not again within kQuietBetweenNotices).
    std::optional<std::size_t> record(const std::string& address, bool codeWasRight, Duration now);

    // Whether unknown addresses are held back now.
    bool isHolding(Duration now);

private:
    struct Peer {
        std::deque<Duration> failures;
        std::optional<Duration> blockedUntil;
    };
    void forgetOld(Duration now);
    bool isKnown(const std::string& address, Duration now) const;

    std::map<std::string, Peer> peers_;
    std::map<std::string, Duration> known_;  // when each gave the right code last
    std::deque<Duration> failures_;
    std::optional<Duration> holdUntil_;
    Duration holdLength_ = kFirstHold;
    std::size_t triesDuringHold_ = 0;
    std::optional<Duration> lastNotice_;
};

}  // namespace cvn
