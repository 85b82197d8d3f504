#pragma once
// Pointer acceleration: LinearMouseManager switches the desktop's acceleration off while the configuration asks for
// a linear pointer and gives the user's own setting back; LinearMouseMath computes pointer speeds from the same
// section.

#include <optional>
#include <string_view>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Models/LinearMouseConfig.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn {

class PointerPreferences;

// Used on the main executor.
class LinearMouseManager {
public:
    // The preferences must outlive the manager.
    explicit LinearMouseManager(PointerPreferences& preferences);
    LinearMouseManager(const LinearMouseManager&) = delete;
    LinearMouseManager& operator=(const LinearMouseManager&) = delete;

    // Reads only `disableAcceleration`. On: the user's setting is captured before the first override (once per
    // manager) and the switch set. Off after an override: the captured setting is written back. Off without an
    // override: a setting the user made elsewhere is left alone.
    void apply(const LinearMouseConfig& config);

    // Gives the captured setting back if an override is in force; the application calls it when it quits, since
    // releasing the manager restores nothing. Succeeds doing nothing without an override. A failed write leaves
    // the override in force, so a later call tries again.
    Status restoreOriginal();

    // The switch as set now; unset or unreadable counts as off.
    bool isSystemLinearEnabled() const;

    std::optional<bool> capturedOriginalLinearPreference() const;
    bool hasAppliedOverride() const;

private:
    Status writeBackCaptured();

    struct State {
        std::optional<bool> capturedOriginalLinearPreference;
        bool hasAppliedOverride = false;
    };
    PointerPreferences& preferences_;
    Guarded<State> state_;
};

namespace LinearMouseMath {

inline constexpr double kCurveExponent = 1.45;
inline constexpr double kCurveFactor = 1.35;
inline constexpr double kMinCurveMultiplier = 0.2;
inline constexpr double kMaxCurveMultiplier = 3.0;
inline constexpr double kMinEffectiveMultiplier = 0.15;
inline constexpr double kMaxEffectiveMultiplier = 3.0;

// Pointer speed for an input velocity: v × m when linear, else v^1.45 × 1.35 × m; the multiplier is limited to
// 0.2…3 and a negative velocity counts as 0.
double evaluateCurve(double inputVelocity, bool linear, double multiplier);

// The first per-application profile for the bundle identifier (ignoring case) gives its speed; the precision scale
// applies while every modifier of a non-empty precision chord is held. Limited to 0.15…3.
double effectiveMultiplier(std::optional<std::string_view> bundleID, CVNModifierFlags flags,
                           const LinearMouseConfig& config);

}  // namespace LinearMouseMath

}  // namespace cvn
