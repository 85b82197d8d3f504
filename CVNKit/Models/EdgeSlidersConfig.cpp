#include "CVNKit/Models/EdgeSlidersConfig.hpp"

namespace cvn {

void JsonCoder<EdgeSlidersConfig>::encode(Encoder& e, const EdgeSlidersConfig& v) {
    auto o = e.object();
    o.field("leftEdgeBrightnessEnabled", v.leftEdgeBrightnessEnabled);
    o.field("rightEdgeVolumeEnabled", v.rightEdgeVolumeEnabled);
    o.field("edgeWidthPixels", v.edgeWidthPixels);
}

EdgeSlidersConfig JsonCoder<EdgeSlidersConfig>::decode(Decoder& d) {
    auto o = d.object();
    EdgeSlidersConfig v;
    o.tolerant("leftEdgeBrightnessEnabled", v.leftEdgeBrightnessEnabled);
    o.tolerant("rightEdgeVolumeEnabled", v.rightEdgeVolumeEnabled);
    o.tolerant("edgeWidthPixels", v.edgeWidthPixels);
    return v;
}

}  // namespace cvn
