#include "CVNKit/Models/AIConfig.hpp"

namespace cvn {

void JsonCoder<AIConfig>::encode(Encoder& e, const AIConfig& v) {
    auto o = e.object();
    o.field("isEnabled", v.isEnabled);
    o.field("provider", v.provider);
    o.field("endpointURL", v.endpointURL);
    o.field("modelName", v.modelName);
    // apiKey stays out: config.json, backups, presets and the sync file must never hold it.
}

AIConfig JsonCoder<AIConfig>::decode(Decoder& d) {
    auto o = d.object();
    AIConfig v;
    o.tolerant("isEnabled", v.isEnabled);
    o.tolerant("provider", v.provider);
    o.tolerant("endpointURL", v.endpointURL);
    o.tolerant("modelName", v.modelName);
    o.tolerant("apiKey", v.apiKey);  // an older document; the store moves it to the credential store
    return v;
}

}  // namespace cvn
