#pragma once
// Automatic tiling of a display's windows ("autoTilingConfig") and its layouts.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

enum class TilingLayoutMode { masterStack, equalColumns, grid };

template <>
struct RawValues<TilingLayoutMode> {
    static constexpr std::string_view typeName = "TilingLayoutMode";
    static constexpr std::array table = {
        std::pair{TilingLayoutMode::masterStack, std::string_view("masterStack")},
        std::pair{TilingLayoutMode::equalColumns, std::string_view("equalColumns")},
        std::pair{TilingLayoutMode::grid, std::string_view("grid")},
    };
};

constexpr std::string_view sfSymbol(TilingLayoutMode mode) {
    switch (mode) {
        case TilingLayoutMode::masterStack: return "rectangle.leadinghalf.inset.filled";
        case TilingLayoutMode::equalColumns: return "rectangle.split.3x1.fill";
        case TilingLayoutMode::grid: return "rectangle.split.2x2.fill";
    }
    return "";
}

constexpr std::string_view localizedTitle(TilingLayoutMode mode, AppLanguage language) {
    switch (mode) {
        case TilingLayoutMode::masterStack: return localized(language, "Master + Stack", "Ana + Yığın (Master-Stack)");
        case TilingLayoutMode::equalColumns: return localized(language, "Equal Columns", "Eşit Sütunlar");
        case TilingLayoutMode::grid: return localized(language, "2×2 Grid", "2×2 Izgara (Grid)");
    }
    return "";
}

struct AutoTilingConfig {
    // This program itself, the system settings and the password prompt.
    static const std::vector<std::string>& defaultExcludedBundleIDs();

    bool isEnabled = false;  // tile when the focus or the frontmost application changes
    TilingLayoutMode mode = TilingLayoutMode::masterStack;
    // The first window's share of the usable width in masterStack; kept as set, the tiler bounds it.
    double masterRatio = 0.55;
    std::vector<std::string> excludedBundleIDs = defaultExcludedBundleIDs();  // never tiled

    bool operator==(const AutoTilingConfig&) const = default;
};

// Tolerant: absent or null keys take their defaults.
template <>
struct JsonCoder<AutoTilingConfig> {
    static void encode(Encoder& e, const AutoTilingConfig& v);
    static AutoTilingConfig decode(Decoder& d);
};

}  // namespace cvn
