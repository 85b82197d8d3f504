#include "CVNKit/Actions/AppActions.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Platform/InputEvent.hpp"
#include "CVNKit/Platform/InputTap.hpp"
#include "CVNKit/Platform/Pasteboard.hpp"
#include "CVNKit/Platform/Workspace.hpp"

namespace cvn::AppActions {

namespace {

// Down then up, both tagged; nothing more once the down fails.
void postPair(InputTap& input, std::uint16_t keyCode, std::uint64_t flags, const std::string& text = {}) {
    KeyboardPost down{.keyCode = keyCode, .isKeyDown = true, .flags = flags, .text = text, .tag = EventTags::action};
    if (!input.postKeyboard(down)) return;
    KeyboardPost up = down;
    up.isKeyDown = false;
    // A key up that fails leaves nothing to undo: the system releases a key it never saw pressed.
    static_cast<void>(input.postKeyboard(up));
}

// One UTF-16 unit as the text a key event carries: its UTF-8 form, or for a surrogate (half of a character beyond
// the Basic Multilingual Plane) the same three-byte form, which the backends join with its other half.
std::string unitText(char16_t unit) {
    std::string out;
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
    return out;
}

}  // namespace

void postShortcut(InputTap& input, const KeyboardShortcutSpec& shortcut) {
    postPair(input, shortcut.keyCode, shortcut.modifiers.cgEventFlags());
}

void typeText(InputTap& input, std::string_view text) {
    for (char16_t unit : unicode::utf16Units(text)) postPair(input, kUnicodeCarrierKey, 0, unitText(unit));
}

void sendBackspaces(InputTap& input, int count) {
    for (int i = 0; i < count; ++i) postPair(input, kDeleteKey, 0);
}

std::uint64_t pasteFlags(Workspace& workspace) {
    auto front = workspace.frontmostApplication();
    const bool terminal =
        front && std::find(front->categories.begin(), front->categories.end(), kTerminalCategory) != front->categories.end();
    return terminal ? EventFlags::command | EventFlags::shift : EventFlags::command;
}

void postPaste(InputTap& input, Workspace& workspace) {
    postPair(input, kPasteKey, pasteFlags(workspace));
}

void pasteString(InputTap& input, Pasteboard& pasteboard, Workspace& workspace, Executor& mainExecutor,
                 std::string text, bool restoreClipboard) {
    // Every item in every type: a copy that carries a concealed marker must come back with it, or the clipboard
    // history would take the restored secret for a new copy.
    std::vector<PasteboardItem> saved;
    if (restoreClipboard) saved = pasteboard.items();

    auto written = pasteboard.write({PasteboardItem::text(std::move(text))});
    // Without our text on it, Command-V would paste whatever the pasteboard still holds.
    if (!written) return;
    pasteboard.ledger().record(*written);

    postPaste(input, workspace);

    if (saved.empty()) return;
    mainExecutor.postAfter(kPasteRestoreDelay, ClockKind::monotonic, [&pasteboard, saved = std::move(saved)]() mutable {
        if (auto restored = pasteboard.write(std::move(saved))) pasteboard.ledger().record(*restored);
    });
}

void handleAppAction(Workspace& workspace, std::string_view bundleID, std::string_view /*appName*/,
                     AppActionMode mode) {
    std::optional<RunningApplication> running;
    for (auto& application : workspace.runningApplications()) {
        if (!application.isTerminated && application.identity.bundleIdentifier == bundleID) {
            running = std::move(application);
            break;
        }
    }
    auto launch = [&] {
        if (auto installed = workspace.applicationForIdentifier(bundleID))
            static_cast<void>(workspace.launchApplication(*installed, {.activates = true}));
    };
    auto focus = [&](ProcessId pid) {
        static_cast<void>(workspace.unhide(pid));
        static_cast<void>(workspace.activate(pid, ActivationOptions::allWindows));
    };
    switch (mode) {
        case AppActionMode::launchOrFocus:
            if (running)
                focus(running->processIdentifier);
            else
                launch();
            break;
        case AppActionMode::toggleVisibility:
            if (!running)
                launch();
            else if (running->isActive)
                static_cast<void>(workspace.hide(running->processIdentifier));
            else
                focus(running->processIdentifier);
            break;
        case AppActionMode::quit:
            if (running) static_cast<void>(workspace.terminate(running->processIdentifier));
            break;
    }
}

}  // namespace cvn::AppActions
