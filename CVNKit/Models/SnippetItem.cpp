#include "CVNKit/Models/SnippetItem.hpp"

namespace cvn {

void JsonCoder<SnippetItem>::encode(Encoder& e, const SnippetItem& v) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("trigger", v.trigger);
    o.field("title", v.title);
    o.field("expansion", v.expansion);
    o.field("isEnabled", v.isEnabled);
}

SnippetItem JsonCoder<SnippetItem>::decode(Decoder& d) {
    auto o = d.object();
    SnippetItem v;
    o.required("id", v.id);
    o.required("trigger", v.trigger);
    o.required("title", v.title);
    o.required("expansion", v.expansion);
    o.required("isEnabled", v.isEnabled);
    return v;
}

}  // namespace cvn
