#pragma once
// What a recording control does with the key events its own window receives (where no tap holds the keyboard):
// each press is the chord, so the window's shortcuts and Tab focus moves must not take it first.
#include <QEvent>
#include <QKeyEvent>

#include "Corvane/App/ShortcutCapture.hpp"

namespace cvn::RecordingKeys {

// The press as the shell's translation into a stored chord takes it: the X keycode and the Linux modifiers.
NativeKeyPress nativePress(const QKeyEvent& event);

// While recording: a shortcut override is accepted and a key press handed to `press` (the widget's keyPressEvent);
// true when the event was taken so.
template <class Press>
bool take(QEvent* event, bool recording, Press&& press) {
    if (!recording) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        press(static_cast<QKeyEvent*>(event));
        return true;
    }
    return false;
}

}  // namespace cvn::RecordingKeys
