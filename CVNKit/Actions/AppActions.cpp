#include "CVNKit/Actions/AppActions.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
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

// The UTF-16 units of UTF-8 text, each as the UTF-8 form of that unit alone: a character beyond the Basic
// Multilingual Plane gives its two surrogates, each in the three-byte form. Stops at the first malformed sequence.
std::vector<std::string> utf16Units(std::string_view text) {
    std::vector<std::string> units;
    auto encode = [](char32_t unit) {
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
    };
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size()) break;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) break;
        if (cp >= 0x10000) {
            char32_t offset = cp - 0x10000;
            units.push_back(encode(0xD800 + (offset >> 10)));
            units.push_back(encode(0xDC00 + (offset & 0x3FF)));
        } else {
            units.push_back(encode(cp));
        }
        i += length;
    }
    return units;
}

}  // namespace

void postShortcut(InputTap& input, const KeyboardShortcutSpec& shortcut) {
    postPair(input, shortcut.keyCode, shortcut.modifiers.cgEventFlags());
}

void typeText(InputTap& input, std::string_view text) {
    for (const auto& unit : utf16Units(text)) postPair(input, kUnicodeCarrierKey, 0, unit);
}

void sendBackspaces(InputTap& input, int count) {
    for (int i = 0; i < count; ++i) postPair(input, kDeleteKey, 0);
}

void pasteString(InputTap& input, Pasteboard& pasteboard, Executor& mainExecutor, std::string text,
                 bool restoreClipboard) {
    // Every item in every type: a copy that carries a concealed marker must come back with it, or the clipboard
    // history would take the restored secret for a new copy.
    std::vector<PasteboardItem> saved;
    if (restoreClipboard) saved = pasteboard.items();

    auto written = pasteboard.write({PasteboardItem::text(std::move(text))});
    // Without our text on it, Command-V would paste whatever the pasteboard still holds.
    if (!written) return;
    pasteboard.ledger().record(*written);

    postPair(input, kPasteKey, EventFlags::command);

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
