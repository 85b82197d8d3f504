#include "CVNKit/Models/AppContext.hpp"

#include "CVNKit/Foundation/Hashing.hpp"

namespace cvn {

AppContext AppContext::global() {
    static const AppContext shared{};
    return shared;
}

void JsonCoder<AppContext>::encode(Encoder& e, const AppContext& v) {
    auto o = e.object();
    o.field("scope", v.scope);
    o.field("bundleIdentifiers", v.bundleIdentifiers);
    o.field("excludedBundleIdentifiers", v.excludedBundleIdentifiers);
    o.optionalField("windowTitleRegex", v.windowTitleRegex);
    o.optionalField("displayUUID", v.displayUUID);
}

AppContext JsonCoder<AppContext>::decode(Decoder& d) {
    auto o = d.object();
    AppContext v;
    o.required("scope", v.scope);
    o.required("bundleIdentifiers", v.bundleIdentifiers);
    o.required("excludedBundleIdentifiers", v.excludedBundleIdentifiers);
    o.optional("windowTitleRegex", v.windowTitleRegex);
    o.optional("displayUUID", v.displayUUID);
    return v;
}

}  // namespace cvn

std::size_t std::hash<cvn::AppContext>::operator()(const cvn::AppContext& c) const {
    return cvn::hashValues(c.scope, c.bundleIdentifiers, c.excludedBundleIdentifiers, c.windowTitleRegex,
                           c.displayUUID);
}
