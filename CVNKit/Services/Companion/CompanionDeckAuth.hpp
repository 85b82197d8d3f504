#pragma once
// The deck's access rule and the limit on guessing it. A six-digit code falls to a few thousand tries, so wrong
// codes are counted per address and overall, and an address that guesses too often is refused for a while even
// with the right code.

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
class CompanionDeckAttemptLimiter {
public:
    static constexpr std::size_t kWrongCodesPerAddress = 5;
    static constexpr std::size_t kWrongCodesOverall = 20;
    static constexpr Duration kWindow = std::chrono::seconds(60);
    static constexpr Duration kBlockDuration = std::chrono::seconds(60);

    // Whether a code from this address may be checked at all now.
    bool allows(const std::string& address, Duration now);
    // After the check: a wrong code counts against the address and overall; the right one forgives the address.
    void record(const std::string& address, bool codeWasRight, Duration now);

private:
    struct Peer {
        std::deque<Duration> failures;
        std::optional<Duration> blockedUntil;
    };
    void forgetOld(Duration now);

    std::map<std::string, Peer> peers_;
    std::deque<Duration> failures_;
};

}  // namespace cvn
