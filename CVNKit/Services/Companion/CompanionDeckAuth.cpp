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
}

bool CompanionDeckAttemptLimiter::allows(const std::string& address, Duration now) {
    forgetOld(now);
    if (failures_.size() >= kWrongCodesOverall) return false;
    const auto it = peers_.find(address);
    return it == peers_.end() || !it->second.blockedUntil;
}

void CompanionDeckAttemptLimiter::record(const std::string& address, bool codeWasRight, Duration now) {
    forgetOld(now);
    if (codeWasRight) {
        peers_.erase(address);
        return;
    }
    failures_.push_back(now);
    auto& peer = peers_[address];
    peer.failures.push_back(now);
    if (peer.failures.size() >= kWrongCodesPerAddress) {
        peer.blockedUntil = now + kBlockDuration;
        peer.failures.clear();
    }
}

}  // namespace cvn
