#pragma once
// The small sources the palette's tests build their rows from: rules, workspaces, snippets and history entries
// made in one line each.
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Models/TriggerRule.hpp"
#include "CVNKit/Models/WorkspaceSnapshot.hpp"
#include "Corvane/App/Panels/PaletteItemBuilder.hpp"

namespace cvn::test {

inline TriggerRule paletteRule(std::string name, TriggerKind trigger, std::vector<ActionKind> actions = {},
                               bool enabled = true) {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::move(name);
    rule.isEnabled = enabled;
    rule.trigger = std::move(trigger);
    rule.context = AppContext::global();
    rule.showHUDFeedback = false;
    for (ActionKind& action : actions) rule.steps.push_back({Uuid::random(), true, std::move(action)});
    return rule;
}

inline WorkspaceSnapshot paletteWorkspace(std::string name, std::size_t windows) {
    WorkspaceSnapshot workspace;
    workspace.id = Uuid::random();
    workspace.name = std::move(name);
    workspace.windows.resize(windows);
    return workspace;
}

inline SnippetItem paletteSnippet(std::string trigger, std::string title, std::string expansion, bool enabled = true) {
    return {Uuid::random(), std::move(trigger), std::move(title), std::move(expansion), enabled};
}

inline ClipboardEntry paletteEntry(std::string text, ClipboardItemKind kind = ClipboardItemKind::text,
                                   std::optional<std::string> app = std::nullopt, bool pinned = false) {
    return ClipboardEntry(Uuid::random(), kind, std::move(text), std::nullopt, std::nullopt, std::nullopt, {},
                          std::nullopt, std::move(app), Date{}, pinned, {});
}

// The sources, held so the builder's references stay valid.
struct PaletteFixture {
    std::vector<TriggerRule> rules;
    std::vector<WorkspaceSnapshot> workspaces;
    std::vector<SnippetItem> snippets;
    std::vector<ClipboardEntry> clipboard;

    std::vector<QuickPaletteItem> items() const {
        return PaletteItemBuilder::build({rules, workspaces, snippets, clipboard});
    }
};

inline std::vector<std::string> titlesOf(const std::vector<QuickPaletteItem>& items) {
    std::vector<std::string> titles;
    for (const QuickPaletteItem& item : items) titles.push_back(item.title);
    return titles;
}

}  // namespace cvn::test
