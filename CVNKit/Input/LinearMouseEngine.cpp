#include "CVNKit/Input/LinearMouseEngine.hpp"

#include <algorithm>
#include <cmath>

#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Platform/PointerPreferences.hpp"

namespace cvn {

LinearMouseManager::LinearMouseManager(PointerPreferences& preferences) : preferences_(preferences) {}

void LinearMouseManager::apply(const LinearMouseConfig& config) {
    if (config.disableAcceleration) {
        bool captured = state_.withLock([](const State& s) { return s.capturedOriginalLinearPreference.has_value(); });
        if (!captured) {
            bool original = preferences_.linearPointer().value_or(false);
            state_.withLock([&](State& s) {
                if (!s.capturedOriginalLinearPreference) s.capturedOriginalLinearPreference = original;
            });
        }
        // Marked even when the write fails: restoring then writes back what the user had, which is harmless.
        (void)preferences_.setLinearPointer(true);
        state_.withLock([](State& s) { s.hasAppliedOverride = true; });
        return;
    }
    (void)writeBackCaptured();
}

Status LinearMouseManager::restoreOriginal() {
    return writeBackCaptured();
}

Status LinearMouseManager::writeBackCaptured() {
    auto pending = state_.withLock([](const State& s) -> std::optional<bool> {
        if (!s.hasAppliedOverride) return std::nullopt;
        return s.capturedOriginalLinearPreference.value_or(false);
    });
    if (!pending) return {};
    Status written = preferences_.setLinearPointer(*pending);
    if (written) state_.withLock([](State& s) { s.hasAppliedOverride = false; });
    return written;
}

bool LinearMouseManager::isSystemLinearEnabled() const {
    return preferences_.linearPointer().value_or(false);
}

std::optional<bool> LinearMouseManager::capturedOriginalLinearPreference() const {
    return state_.withLock([](const State& s) { return s.capturedOriginalLinearPreference; });
}

bool LinearMouseManager::hasAppliedOverride() const {
    return state_.withLock([](const State& s) { return s.hasAppliedOverride; });
}

namespace LinearMouseMath {

double evaluateCurve(double inputVelocity, bool linear, double multiplier) {
    double m = std::clamp(multiplier, kMinCurveMultiplier, kMaxCurveMultiplier);
    double v = std::max(inputVelocity, 0.0);
    if (linear) return v * m;
    return std::pow(v, kCurveExponent) * kCurveFactor * m;
}

double effectiveMultiplier(std::optional<std::string_view> bundleID, CVNModifierFlags flags,
                           const LinearMouseConfig& config) {
    double multiplier = 1.0;
    if (bundleID && !config.perAppProfiles.empty()) {
        for (const auto& profile : config.perAppProfiles) {
            if (unicode::caseInsensitiveEqual(profile.bundleID, *bundleID)) {
                multiplier = profile.speedMultiplier;
                break;
            }
        }
    }
    if (config.precisionModifierEnabled && !config.precisionModifierFlags.isEmpty() &&
        flags.contains(config.precisionModifierFlags))
        multiplier *= config.precisionScale;
    return std::clamp(multiplier, kMinEffectiveMultiplier, kMaxEffectiveMultiplier);
}

}  // namespace LinearMouseMath

}  // namespace cvn
