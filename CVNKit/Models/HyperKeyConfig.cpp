#include "CVNKit/Models/HyperKeyConfig.hpp"

namespace cvn {

void JsonCoder<HyperKeyConfig>::encode(Encoder& e, const HyperKeyConfig& v) {
    auto o = e.object();
    o.field("isEnabled", v.isEnabled);
    o.field("sourceKeyCode", v.sourceKeyCode);
    o.field("tapSendsEscape", v.tapSendsEscape);
}

HyperKeyConfig JsonCoder<HyperKeyConfig>::decode(Decoder& d) {
    auto o = d.object();
    HyperKeyConfig v;
    o.required("isEnabled", v.isEnabled);
    o.required("sourceKeyCode", v.sourceKeyCode);
    o.required("tapSendsEscape", v.tapSendsEscape);
    return v;
}

}  // namespace cvn
