#pragma once
// Pointer acceleration, the precision key and per-application pointer speed ("linearMouseConfig").

#include <string>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn {

struct PerAppPointerProfile {
    Uuid id;
    std::string appName;  // as shown to the user
    std::string bundleID;  // compared with the frontmost application's ignoring case
    double speedMultiplier = 1.0;

    bool operator==(const PerAppPointerProfile&) const = default;
};

struct LinearMouseConfig {
    // Figma and Photoshop, built once per process: every section that takes them in this
    // process holds the same ids. Safe to call first from any thread.
    static const std::vector<PerAppPointerProfile>& defaultProfiles();

    bool disableAcceleration = false;  // one-to-one pointer movement
    bool precisionModifierEnabled = false;
    CVNModifierFlags precisionModifierFlags = CVNModifierFlags::control | CVNModifierFlags::shift;  // all held
    double precisionScale = 0.45;
    std::vector<PerAppPointerProfile> perAppProfiles = defaultProfiles();  // first match wins

    bool operator==(const LinearMouseConfig&) const = default;
};

// Strict: all four keys are required.
template <>
struct JsonCoder<PerAppPointerProfile> {
    static void encode(Encoder& e, const PerAppPointerProfile& v);
    static PerAppPointerProfile decode(Decoder& d);
};

// Tolerant: absent or null keys take their defaults; each present profile must be complete.
template <>
struct JsonCoder<LinearMouseConfig> {
    static void encode(Encoder& e, const LinearMouseConfig& v);
    static LinearMouseConfig decode(Decoder& d);
};

}  // namespace cvn
