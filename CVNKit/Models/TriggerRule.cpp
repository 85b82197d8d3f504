#include "CVNKit/Models/TriggerRule.hpp"

#include "CVNKit/Foundation/Hashing.hpp"

namespace cvn {

void JsonCoder<TriggerRule>::encode(Encoder& e, const TriggerRule& v) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("name", v.name);
    o.field("isEnabled", v.isEnabled);
    o.field("trigger", v.trigger);
    o.field("context", v.context);
    o.field("steps", v.steps);
    o.field("showHUDFeedback", v.showHUDFeedback);
    o.optionalField("presetTag", v.presetTag);
    o.optionalField("notes", v.notes);
}

TriggerRule JsonCoder<TriggerRule>::decode(Decoder& d) {
    auto o = d.object();
    TriggerRule v;
    o.required("id", v.id);
    o.required("name", v.name);
    o.required("isEnabled", v.isEnabled);
    o.required("trigger", v.trigger);
    o.required("context", v.context);
    o.required("steps", v.steps);
    o.required("showHUDFeedback", v.showHUDFeedback);
    o.optional("presetTag", v.presetTag);
    o.optional("notes", v.notes);
    return v;
}

}  // namespace cvn

std::size_t std::hash<cvn::TriggerRule>::operator()(const cvn::TriggerRule& r) const {
    return cvn::hashValues(r.id, r.name, r.isEnabled, r.trigger, r.context, r.steps, r.showHUDFeedback, r.presetTag,
                           r.notes);
}
