#pragma once
// What running a quick palette item does, once the palette has closed and the focus has gone back to the window
// that was active before it: a rule runs as if triggered (its use counted, its context not consulted); a layout
// snaps the focused window; a workspace is restored; a snippet's expansion is filled in (the pasteboard's text for
// {{clipboard}}) and pasted with the pasteboard put back 0.18 s later, pictures and all; a history entry is pasted
// back, as plain text when asked; a system command runs as a step would. Only history entries take plain text.
// When the window to give focus back to has closed, pastes are dropped (and logged); everything else runs.
//
// Threads: the main executor.
#include "Corvane/App/FocusGiveBack.hpp"
#include "Corvane/App/Panels/PaletteItemBuilder.hpp"

namespace cvn {

class AppState;

namespace PaletteRunner {

// Whether running it pastes into the window in front.
bool pastes(const PaletteTarget& target);

void run(AppState& state, const PaletteTarget& target, bool plainText, FocusGiveBack::Outcome focus);

}  // namespace PaletteRunner

}  // namespace cvn
