#include "CVNKit/Models/CustomSnapZone.hpp"

namespace cvn {

void JsonCoder<CustomSnapZone>::encode(Encoder& e, const CustomSnapZone& v) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("name", v.name);
    o.optionalField("displayUUID", v.displayUUID);
    o.field("normalizedX", v.normalizedX);
    o.field("normalizedY", v.normalizedY);
    o.field("normalizedWidth", v.normalizedWidth);
    o.field("normalizedHeight", v.normalizedHeight);
}

CustomSnapZone JsonCoder<CustomSnapZone>::decode(Decoder& d) {
    auto o = d.object();
    CustomSnapZone v;
    o.required("id", v.id);
    o.required("name", v.name);
    o.optional("displayUUID", v.displayUUID);
    o.required("normalizedX", v.normalizedX);
    o.required("normalizedY", v.normalizedY);
    o.required("normalizedWidth", v.normalizedWidth);
    o.required("normalizedHeight", v.normalizedHeight);
    return v;
}

}  // namespace cvn
