#include "CVNKit/Models/LinearMouseConfig.hpp"

namespace cvn {

const std::vector<PerAppPointerProfile>& LinearMouseConfig::defaultProfiles() {
    static const std::vector<PerAppPointerProfile> profiles = {
        {Uuid::random(), "Figma", "com.figma.Desktop", 0.75},
        {Uuid::random(), "Photoshop", "com.adobe.Photoshop", 0.7},
    };
    return profiles;
}

void JsonCoder<PerAppPointerProfile>::encode(Encoder& e, const PerAppPointerProfile& v) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("appName", v.appName);
    o.field("bundleID", v.bundleID);
    o.field("speedMultiplier", v.speedMultiplier);
}

PerAppPointerProfile JsonCoder<PerAppPointerProfile>::decode(Decoder& d) {
    auto o = d.object();
    PerAppPointerProfile v;
    o.required("id", v.id);
    o.required("appName", v.appName);
    o.required("bundleID", v.bundleID);
    o.required("speedMultiplier", v.speedMultiplier);
    return v;
}

void JsonCoder<LinearMouseConfig>::encode(Encoder& e, const LinearMouseConfig& v) {
    auto o = e.object();
    o.field("disableAcceleration", v.disableAcceleration);
    o.field("precisionModifierEnabled", v.precisionModifierEnabled);
    o.field("precisionModifierFlags", v.precisionModifierFlags);
    o.field("precisionScale", v.precisionScale);
    o.field("perAppProfiles", v.perAppProfiles);
}

LinearMouseConfig JsonCoder<LinearMouseConfig>::decode(Decoder& d) {
    auto o = d.object();
    LinearMouseConfig v;
    o.tolerant("disableAcceleration", v.disableAcceleration);
    o.tolerant("precisionModifierEnabled", v.precisionModifierEnabled);
    o.tolerant("precisionModifierFlags", v.precisionModifierFlags);
    o.tolerant("precisionScale", v.precisionScale);
    o.tolerant("perAppProfiles", v.perAppProfiles);
    return v;
}

}  // namespace cvn
