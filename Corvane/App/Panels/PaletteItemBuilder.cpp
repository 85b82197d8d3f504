#include "Corvane/App/Panels/PaletteItemBuilder.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Foundation/RawValues.hpp"

namespace cvn {

bool QuickPaletteItem::operator==(const QuickPaletteItem& other) const {
    const bool sameTarget = target == other.target || (target && other.target && *target == *other.target);
    return id == other.id && title == other.title && subtitle == other.subtitle && sfSymbol == other.sfSymbol &&
           category == other.category && badge == other.badge && sameTarget;
}

namespace PaletteItemBuilder {

namespace {

using Category = QuickPaletteItem::Category;

template <class Source>
std::shared_ptr<const PaletteTarget> targetOf(Source source) {
    return std::make_shared<const PaletteTarget>(PaletteTarget{std::move(source)});
}

QuickPaletteItem item(std::string id, std::string title, std::string subtitle, std::string_view symbol,
                      Category category, std::optional<std::string> badge,
                      std::shared_ptr<const PaletteTarget> target) {
    return {std::move(id), std::move(title), std::move(subtitle), std::string(symbol), category, std::move(badge),
            std::move(target)};
}

}  // namespace

std::string clipboardTitle(const std::string& text) {
    std::string title = text;
    std::replace(title.begin(), title.end(), '\n', ' ');
    return title;
}

std::vector<QuickPaletteItem> build(const PaletteSources& sources) {
    std::vector<QuickPaletteItem> items;
    items.reserve(sources.rules.size() + sources.workspaces.size() + sources.snippets.size() + kClipboardLimit + 42);

    for (const TriggerRule& rule : sources.rules) {
        if (!rule.isEnabled) continue;
        const std::string trigger = rule.trigger.summaryTitle();
        // The first step's symbol, whether or not that step is enabled.
        const std::string_view symbol = rule.steps.empty() ? "bolt.fill" : rule.steps.front().action.sfSymbol();
        items.push_back(item("rule-" + rule.id.string(), rule.name, trigger, symbol, Category::rule, trigger,
                             targetOf(rule)));
    }
    for (SnapLayout layout : allCases<SnapLayout>())
        items.push_back(item("snap-" + std::string(rawValue(layout)), std::string(displayName(layout)),
                             "Snap Focused Window", sfSymbol(layout), Category::snap, "Window", targetOf(layout)));
    for (const WorkspaceSnapshot& workspace : sources.workspaces)
        items.push_back(item("ws-" + workspace.id.string(), "Restore Workspace: " + workspace.name,
                             std::to_string(workspace.windows.size()) + " windows", "rectangle.3.group.fill",
                             Category::workspace, "Workspace", targetOf(workspace)));
    for (const SnippetItem& snippet : sources.snippets) {
        if (!snippet.isEnabled) continue;
        items.push_back(item("snip-" + snippet.id.string(), snippet.title, snippet.expansion, "text.quote",
                             Category::snippet, snippet.trigger, targetOf(snippet)));
    }
    const std::size_t entries = std::min(sources.clipboard.size(), kClipboardLimit);
    for (std::size_t i = 0; i < entries; ++i) {
        const ClipboardEntry& entry = sources.clipboard[i];
        const std::string kind(displayName(entry.kind));
        items.push_back(item("clip-" + entry.id.string(), clipboardTitle(entry.textContent),
                             entry.sourceAppName.value_or(kind), symbolName(entry.kind), Category::clipboard,
                             entry.isPinned ? std::string("Pinned") : kind, targetOf(entry)));
    }
    for (SystemCommand command : allCases<SystemCommand>())
        items.push_back(item("sys-" + std::string(rawValue(command)), std::string(displayName(command)),
                             "System Command", sfSymbol(command), Category::system, "System", targetOf(command)));
    return items;
}

}  // namespace PaletteItemBuilder

}  // namespace cvn
