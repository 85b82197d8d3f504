#pragma once
// The clipboard history section ("clipboardConfig") and the quick palette's chord.

#include <cstdint>
#include <string>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"

namespace cvn {

struct ClipboardConfig {
    // Password managers and the system's password applications, in a fixed order; the
    // selection bar's section starts from the same list.
    static const std::vector<std::string>& defaultExcludedBundleIDs();
    // ⌥Space.
    static KeyboardShortcutSpec defaultQuickPaletteShortcut();

    bool isEnabled = true;
    // Limit on unpinned history entries; any integer is kept, the history decides what it means.
    std::int64_t maxHistoryItems = 500;
    // Kept as written: the capture compares them ignoring case.
    std::vector<std::string> excludedBundleIDs = defaultExcludedBundleIDs();
    KeyboardShortcutSpec quickPaletteShortcut = defaultQuickPaletteShortcut();

    bool operator==(const ClipboardConfig&) const = default;
};

// Strict: all four keys are required.
template <>
struct JsonCoder<ClipboardConfig> {
    static void encode(Encoder& e, const ClipboardConfig& v);
    static ClipboardConfig decode(Decoder& d);
};

}  // namespace cvn
