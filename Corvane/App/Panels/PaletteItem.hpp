#pragma once
// One row of the quick palette as its list draws it, with what running it acts on. The six kinds come in a fixed
// group order (Corvane/App/Panels/PaletteItemBuilder); the widget reads the texts, the symbol and the badge.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "CVNKit/Foundation/RawValues.hpp"

namespace cvn {

// What running an item acts on: a copy of its rule, layout, workspace, snippet, history entry or command, taken
// when the list was built (PaletteItemBuilder.hpp).
struct PaletteTarget;

struct QuickPaletteItem {
    // Stored, not shown.
    enum class Category { rule, snap, workspace, clipboard, snippet, system };

    std::string id;  // the kind's prefix and the source's identity: "rule-<UUID>", "snap-leftHalf", "sys-…"
    std::string title;
    std::string subtitle;
    std::string sfSymbol;
    Category category = Category::rule;
    std::optional<std::string> badge;
    std::shared_ptr<const PaletteTarget> target;

    // By what the row shows and what it runs on.
    bool operator==(const QuickPaletteItem& other) const;
};

template <>
struct RawValues<QuickPaletteItem::Category> {
    static constexpr std::string_view typeName = "QuickPaletteItem.Category";
    static constexpr std::array table = {
        std::pair{QuickPaletteItem::Category::rule, std::string_view("Rule")},
        std::pair{QuickPaletteItem::Category::snap, std::string_view("Window")},
        std::pair{QuickPaletteItem::Category::workspace, std::string_view("Workspace")},
        std::pair{QuickPaletteItem::Category::clipboard, std::string_view("Clipboard")},
        std::pair{QuickPaletteItem::Category::snippet, std::string_view("Snippet")},
        std::pair{QuickPaletteItem::Category::system, std::string_view("System")},
    };
};

}  // namespace cvn
