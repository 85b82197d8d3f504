#include "CVNKit/Models/WorkspaceSnapshot.hpp"

namespace cvn {

void JsonCoder<SavedWindowLayout>::encode(Encoder& e, const SavedWindowLayout& v) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("bundleID", v.bundleID);
    o.field("appName", v.appName);
    o.field("windowTitle", v.windowTitle);
    o.field("displayUUID", v.displayUUID);
    o.field("normalizedX", v.normalizedX);
    o.field("normalizedY", v.normalizedY);
    o.field("normalizedWidth", v.normalizedWidth);
    o.field("normalizedHeight", v.normalizedHeight);
}

SavedWindowLayout JsonCoder<SavedWindowLayout>::decode(Decoder& d) {
    auto o = d.object();
    SavedWindowLayout v;
    o.required("id", v.id);
    o.required("bundleID", v.bundleID);
    o.required("appName", v.appName);
    o.required("windowTitle", v.windowTitle);
    o.required("displayUUID", v.displayUUID);
    o.required("normalizedX", v.normalizedX);
    o.required("normalizedY", v.normalizedY);
    o.required("normalizedWidth", v.normalizedWidth);
    o.required("normalizedHeight", v.normalizedHeight);
    return v;
}

void JsonCoder<WorkspaceSnapshot>::encode(Encoder& e, const WorkspaceSnapshot& v) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("name", v.name);
    o.field("createdAt", v.createdAt);
    o.optionalField("autoRestoreOnDisplayCount", v.autoRestoreOnDisplayCount);
    o.field("windows", v.windows);
}

WorkspaceSnapshot JsonCoder<WorkspaceSnapshot>::decode(Decoder& d) {
    auto o = d.object();
    WorkspaceSnapshot v;
    o.required("id", v.id);
    o.required("name", v.name);
    o.required("createdAt", v.createdAt);
    o.optional("autoRestoreOnDisplayCount", v.autoRestoreOnDisplayCount);
    o.required("windows", v.windows);
    return v;
}

}  // namespace cvn
