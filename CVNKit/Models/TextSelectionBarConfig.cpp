#include "CVNKit/Models/TextSelectionBarConfig.hpp"

#include "CVNKit/Models/ClipboardConfig.hpp"

namespace cvn {

const std::vector<std::string>& TextSelectionBarConfig::defaultExcludedBundleIDs() {
    return ClipboardConfig::defaultExcludedBundleIDs();
}

void JsonCoder<TextSelectionBarConfig>::encode(Encoder& e, const TextSelectionBarConfig& v) {
    auto o = e.object();
    o.field("isEnabled", v.isEnabled);
    o.field("enabledActions", v.enabledActions);
    o.field("excludedBundleIDs", v.excludedBundleIDs);
}

TextSelectionBarConfig JsonCoder<TextSelectionBarConfig>::decode(Decoder& d) {
    auto o = d.object();
    TextSelectionBarConfig v;
    o.tolerant("isEnabled", v.isEnabled);
    o.tolerant("enabledActions", v.enabledActions);
    o.tolerant("excludedBundleIDs", v.excludedBundleIDs);
    return v;
}

}  // namespace cvn
