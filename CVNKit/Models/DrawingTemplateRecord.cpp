#include "CVNKit/Models/DrawingTemplateRecord.hpp"

namespace cvn {

void JsonCoder<DrawingTemplateRecord>::encode(Encoder& e, const DrawingTemplateRecord& v) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("name", v.name);
    o.field("points", v.points);
}

DrawingTemplateRecord JsonCoder<DrawingTemplateRecord>::decode(Decoder& d) {
    auto o = d.object();
    DrawingTemplateRecord v;
    o.required("id", v.id);
    o.required("name", v.name);
    o.required("points", v.points);
    return v;
}

}  // namespace cvn
