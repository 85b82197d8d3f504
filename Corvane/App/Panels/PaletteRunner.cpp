#include "Corvane/App/Panels/PaletteRunner.hpp"

#include <type_traits>

#include "CVNKit/Actions/AppActions.hpp"
#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Actions/Windows/WorkspaceSnapshotManager.hpp"
#include "CVNKit/Services/Clipboard/ClipboardMonitor.hpp"
#include "CVNKit/Services/Clipboard/SnippetExpander.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn::PaletteRunner {

bool pastes(const PaletteTarget& target) {
    return std::holds_alternative<SnippetItem>(target.what) || std::holds_alternative<ClipboardEntry>(target.what);
}

namespace {

void pasteSnippet(AppState& state, const SnippetItem& snippet) {
    const Ports& ports = state.ports();
    std::string text =
        SnippetExpander::expand(snippet.expansion, state.clock().wallNow(), ports.pasteboard.string(),
                                SnippetExpander::DateFormatting::current(state.environment()));
    AppActions::pasteString(ports.inputTap, ports.pasteboard, ports.workspace, state.mainExecutor(), std::move(text),
                            true);
}

}  // namespace

void run(AppState& state, const PaletteTarget& target, bool plainText, FocusGiveBack::Outcome focus) {
    CVN_ASSERT_CURRENT(state.mainExecutor());
    if (focus == FocusGiveBack::Outcome::gone && pastes(target)) {
        state.log("palette", "The window to paste into has closed: nothing pasted.");
        return;
    }
    std::visit(
        [&](const auto& what) {
            using T = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<T, TriggerRule>) {
                state.triggerRuleNow(what);
            } else if constexpr (std::is_same_v<T, SnapLayout>) {
                static_cast<void>(state.snapEngine().snapFocusedWindow(what));
            } else if constexpr (std::is_same_v<T, WorkspaceSnapshot>) {
                static_cast<void>(state.workspaceManager().restoreWorkspace(what));
            } else if constexpr (std::is_same_v<T, SnippetItem>) {
                pasteSnippet(state, what);
            } else if constexpr (std::is_same_v<T, ClipboardEntry>) {
                if (ClipboardMonitor* monitor = state.clipboardMonitor()) monitor->pasteEntry(what, plainText);
            } else {
                state.runActionNow(ActionKind::systemCommand(what));
            }
        },
        target.what);
}

}  // namespace cvn::PaletteRunner
