#include "CVNKit/Models/FocusDimmerConfig.hpp"

namespace cvn {

void JsonCoder<FocusDimmerConfig>::encode(Encoder& e, const FocusDimmerConfig& v) {
    auto o = e.object();
    o.field("isEnabled", v.isEnabled);
    o.field("dimOpacity", v.dimOpacity);
    o.field("cornerRadius", v.cornerRadius);
}

FocusDimmerConfig JsonCoder<FocusDimmerConfig>::decode(Decoder& d) {
    auto o = d.object();
    FocusDimmerConfig v;
    o.tolerant("isEnabled", v.isEnabled);
    o.tolerant("dimOpacity", v.dimOpacity);
    o.tolerant("cornerRadius", v.cornerRadius);
    return v;
}

}  // namespace cvn
