#include "CVNKit/Models/AutoTilingConfig.hpp"

namespace cvn {

const std::vector<std::string>& AutoTilingConfig::defaultExcludedBundleIDs() {
    static const std::vector<std::string> ids = {"com.corvane.app", "com.apple.systempreferences",
                                                 "com.apple.SecurityAgent"};
    return ids;
}

void JsonCoder<AutoTilingConfig>::encode(Encoder& e, const AutoTilingConfig& v) {
    auto o = e.object();
    o.field("isEnabled", v.isEnabled);
    o.field("mode", v.mode);
    o.field("masterRatio", v.masterRatio);
    o.field("excludedBundleIDs", v.excludedBundleIDs);
}

AutoTilingConfig JsonCoder<AutoTilingConfig>::decode(Decoder& d) {
    auto o = d.object();
    AutoTilingConfig v;
    o.tolerant("isEnabled", v.isEnabled);
    o.tolerant("mode", v.mode);
    o.tolerant("masterRatio", v.masterRatio);
    o.tolerant("excludedBundleIDs", v.excludedBundleIDs);
    return v;
}

}  // namespace cvn
