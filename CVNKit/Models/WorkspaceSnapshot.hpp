#pragma once
// A saved window arrangement and its windows. Frames are fractions of the display's usable
// frame (no padding), y measured downwards from the top.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn {

struct SavedWindowLayout {
    Uuid id;
    std::string bundleID;
    std::string appName;      // at capture time
    std::string windowTitle;  // at capture time; finds the same window again
    std::string displayUUID;
    double normalizedX = 0;
    double normalizedY = 0;
    double normalizedWidth = 0;
    double normalizedHeight = 0;

    bool operator==(const SavedWindowLayout&) const = default;
};

struct WorkspaceSnapshot {
    Uuid id;
    std::string name;  // restore actions and the URL scheme find a workspace by it
    // Stored with whole seconds: a fraction does not survive a write and read.
    Date createdAt;
    // Restored on its own when the number of connected displays changes to this.
    std::optional<std::int64_t> autoRestoreOnDisplayCount;
    std::vector<SavedWindowLayout> windows;  // capture order

    bool operator==(const WorkspaceSnapshot&) const = default;
};

// Strict: every key, "displayUUID" included.
template <>
struct JsonCoder<SavedWindowLayout> {
    static void encode(Encoder& e, const SavedWindowLayout& v);
    static SavedWindowLayout decode(Decoder& d);
};

// Strict; only "autoRestoreOnDisplayCount" may be absent or null.
template <>
struct JsonCoder<WorkspaceSnapshot> {
    static void encode(Encoder& e, const WorkspaceSnapshot& v);
    static WorkspaceSnapshot decode(Decoder& d);
};

}  // namespace cvn
