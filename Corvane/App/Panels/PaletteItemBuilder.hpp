#pragma once
// Every candidate row of the quick palette, built from the configuration and the clipboard history in a fixed
// group order, each group in its source's order: enabled rules, the 19 window layouts, the saved workspaces,
// enabled snippets, the first 50 history entries (pinned first, then newest) and the 23 system commands. Only
// the rules the user stored are listed, not those the state adds for its own shortcuts. Chords read with their
// Linux names, through the trigger's summary.
#include <cstddef>
#include <variant>
#include <vector>

#include "CVNKit/Models/SnapLayout.hpp"
#include "CVNKit/Models/SnippetItem.hpp"
#include "CVNKit/Models/SystemCommand.hpp"
#include "CVNKit/Models/TriggerRule.hpp"
#include "CVNKit/Models/WorkspaceSnapshot.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"
#include "Corvane/App/Panels/PaletteItem.hpp"

namespace cvn {

struct PaletteTarget {
    std::variant<TriggerRule, SnapLayout, WorkspaceSnapshot, SnippetItem, ClipboardEntry, SystemCommand> what;
    bool operator==(const PaletteTarget&) const = default;
};

struct PaletteSources {
    const std::vector<TriggerRule>& rules;
    const std::vector<WorkspaceSnapshot>& workspaces;
    const std::vector<SnippetItem>& snippets;
    const std::vector<ClipboardEntry>& clipboard;
};

namespace PaletteItemBuilder {

inline constexpr std::size_t kClipboardLimit = 50;

std::vector<QuickPaletteItem> build(const PaletteSources& sources);

// The history entry's title: its text on one line, every line feed a space.
std::string clipboardTitle(const std::string& text);

}  // namespace PaletteItemBuilder

}  // namespace cvn
