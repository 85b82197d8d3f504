#include "CVNKit/Models/ScrollConfig.hpp"

namespace cvn {

void JsonCoder<ScrollConfig>::encode(Encoder& e, const ScrollConfig& v) {
    auto o = e.object();
    o.field("reverseExternalMouseScroll", v.reverseExternalMouseScroll);
    o.field("smoothMouseScrolling", v.smoothMouseScrolling);
    o.field("smoothScrollStepPixels", v.smoothScrollStepPixels);
    o.field("smoothScrollDurationMs", v.smoothScrollDurationMs);
    o.field("horizontalScrollSpeedMultiplier", v.horizontalScrollSpeedMultiplier);
    o.field("verticalScrollSpeedMultiplier", v.verticalScrollSpeedMultiplier);
}

ScrollConfig JsonCoder<ScrollConfig>::decode(Decoder& d) {
    auto o = d.object();
    ScrollConfig v;
    o.required("reverseExternalMouseScroll", v.reverseExternalMouseScroll);
    o.required("smoothMouseScrolling", v.smoothMouseScrolling);
    o.required("smoothScrollStepPixels", v.smoothScrollStepPixels);
    o.required("smoothScrollDurationMs", v.smoothScrollDurationMs);
    o.required("horizontalScrollSpeedMultiplier", v.horizontalScrollSpeedMultiplier);
    o.required("verticalScrollSpeedMultiplier", v.verticalScrollSpeedMultiplier);
    return v;
}

}  // namespace cvn
