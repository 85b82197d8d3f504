#include "CVNKit/Services/Companion/CompanionDeckAuth.hpp"

#include <openssl/crypto.h>

namespace cvn {

bool CompanionDeckAuth::isAuthorized(const std::optional<std::string>& providedToken, std::string_view expectedToken) {
    if (expectedToken.empty() || !providedToken) return false;
    // The length is no secret (six digits); the content is compared without an early exit.
    if (providedToken->size() != expectedToken.size()) return false;
    return CRYPTO_memcmp(providedToken->data(), expectedToken.data(), expectedToken.size()) == 0;
}

void CompanionDeckAttemptLimiter::forgetOld(Duration now) {
    const auto expired = [&](Duration t) { return now - t >= kWindow; };
    while (!failures_.empty() && expired(failures_.front())) failures_.pop_front();
    for (auto it = peers_.begin(); it != peers_.end();) {
        auto& peer = it->second;
        while (!peer.failures.empty() && expired(peer.failures.front())) peer.failures.pop_front();
        if (peer.blockedUntil && now >= *peer.blockedUntil) peer.blockedUntil.reset();
        it = peer.failures.empty() && !peer.blockedUntil ? peers_.erase(it) : std::next(it);
    }
    for (auto it = known_.begin(); it != known_.end();)
        it = now - it->second >= kTrustDuration ? known_.erase(it) : std::next(it);
    // A hold that has run out goes on, twice as long, when tries kept coming during it; otherwise it is over.
    if (holdUntil_ && now >= *holdUntil_) {
        if (triesDuringHold_ >= kWrongCodesOverall) {
            holdLength_ = std::min(holdLength_ * 2, kLongestHold);
            holdUntil_ = now + holdLength_;
            triesDuringHold_ = 0;
        } else {
            holdUntil_.reset();
            holdLength_ = kFirstHold;
        }
    }
}

bool CompanionDeckAttemptLimiter::isKnown(const std::string& address, Duration now) const {
    const auto it = known_.find(address);
    return it != known_.end() && now - it->second < kTrustDuration;
}

bool CompanionDeckAttemptLimiter::isHolding(Duration now) {
    forgetOld(now);
    return holdUntil_.has_value();
}

bool CompanionDeckAttemptLimiter::allows(const std::string& address, Duration now) {
    forgetOld(now);
    const auto it = peers_.find(address);
    const bool blocked = it != peers_.end() && it->second.blockedUntil;
    if (!blocked && !(holdUntil_ && !isKnown(address, now))) return true;
    // During a hold a try refused is a guess that keeps coming.
    if (holdUntil_) ++triesDuringHold_;
    return false;
}

std::optional<std::size_t> CompanionDeckAttemptLimiter::record(const std::string& address, bool codeWasRight,
                                                               Duration now) {
    forgetOld(now);
    if (codeWasRight) {
        peers_.erase(address);
        known_[address] = now;
        return std::nullopt;
    }
    failures_.push_back(now);
    if (holdUntil_) ++triesDuringHold_;
    auto& peer = peers_[address];
    peer.failures.push_back(now);
    if (peer.failures.size() >= kWrongCodesPerAddress) {
        peer.blockedUntil = now + kBlockDuration;
        peer.failures.clear();
    }
    if (holdUntil_ || failures_.size() < kWrongCodesOverall) return std::nullopt;
    holdUntil_ = now + holdLength_;
    triesDuringHold_ = 0;
    if (lastNotice_ && now - *lastNotice_ < kQuietBetweenNotices) return std::nullopt;
    lastNotice_ = now;
    return failures_.size();
}

}  // namespace cvn
