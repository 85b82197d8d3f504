#pragma once
// Acting like a user at the keyboard: key chords, typed text, backspaces and pasting a text through the
// pasteboard. Every key event posted here carries the action tag, which marks it as the program's own.
//
// No operation keeps state between calls; pasteString keeps what it saved only until its restore has run.
//
// Threads: the main thread (the pasteboard lives there); pasteString's restore runs on the main executor.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "CVNKit/Models/ActionKind.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"

namespace cvn {

class Executor;
class InputTap;
class Pasteboard;
class Workspace;

namespace AppActions {

// Virtual key codes the operations post.
inline constexpr std::uint16_t kUnicodeCarrierKey = 0;  // the A position, carrying typed text
inline constexpr std::uint16_t kPasteKey = 9;           // the V position
inline constexpr std::uint16_t kDeleteKey = 51;         // backspace
// How long after the paste keystroke the pasteboard's previous content is put back.
inline constexpr std::chrono::milliseconds kPasteRestoreDelay{180};

// The chord once: key down then key up with the shortcut's modifiers, no pause. A key down that cannot be posted
// posts no key up.
void postShortcut(InputTap& input, const KeyboardShortcutSpec& shortcut);

// One key down and up per UTF-16 unit of `text` (a character beyond the Basic Multilingual Plane is two), each
// typing its unit whatever the keyboard layout, with no modifiers. Bytes that are not UTF-8 type U+FFFD.
void typeText(InputTap& input, std::string_view text);

// `count` presses of Delete; none for 0 or less.
void sendBackspaces(InputTap& input, int count);

// What the desktop calls a terminal: it takes Command-V (Ctrl+V on Linux) as a key of its own and pastes on
// Command-Shift-V.
inline constexpr std::string_view kTerminalCategory = "TerminalEmulator";

// The flags of the paste chord for the application in front: command, with shift for a terminal.
std::uint64_t pasteFlags(Workspace& workspace);

// The paste chord once, for the application in front: Command-V (the V position with the command flag), or
// Command-Shift-V in a terminal.
void postPaste(InputTap& input, Workspace& workspace);

// Puts `text` on the pasteboard and posts the paste chord. With `restoreClipboard`, what the pasteboard held before (every
// item in every type, markers included) is put back kPasteRestoreDelay later on `mainExecutor`'s clock; an empty
// pasteboard stays with `text`. The paste's and the restore's change counts go to the pasteboard's ledger. When the
// text cannot be written, nothing is pasted and nothing restored. `input`, `pasteboard` and `mainExecutor` must
// outlive the restore.
void pasteString(InputTap& input, Pasteboard& pasteboard, Workspace& workspace, Executor& mainExecutor,
                 std::string text, bool restoreClipboard);

// Launches, focuses, hides or quits the application with this identifier. Only the first running instance the
// desktop lists is acted on (one that has ended is passed over); `appName` is not used to find it. launchOrFocus
// unhides and brings every window forward, or launches it; toggleVisibility hides it when it is in front, else does
// what launchOrFocus does; quit asks it to quit, never forcing it, and does nothing when it is not running. An
// application that is not installed is not launched.
void handleAppAction(Workspace& workspace, std::string_view bundleID, std::string_view appName, AppActionMode mode);

}  // namespace AppActions

}  // namespace cvn
