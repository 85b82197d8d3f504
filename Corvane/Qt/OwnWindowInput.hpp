#pragma once
// What the state must know of the input that goes to the program's own windows, and the shell gives it:
// - the translation of a key press one of its windows received into a stored chord (the X keycode − 8 through the
//   positional key table, so the same key gives the same code under any layout; Control, Alt, Super and Shift
//   through the modifier map), for the shortcut recorder where no tap sees the keys;
// - whether one of its own text fields has the keys (QApplication::focusChanged), so nothing typed there fires a
//   typed sequence or a snippet;
// - the program quitting (aboutToQuit), which ends every shortcut capture.
#include <QObject>
#include <memory>
#include <optional>

#include "Corvane/App/ShortcutCapture.hpp"

class QApplication;
class QWidget;

namespace cvn {

class AppState;

namespace OwnWindowInput {

// None for a modifier key alone, caps lock, and a key with no stored position.
std::optional<NativeChord> translate(const NativeKeyPress& press);

// A widget that takes typed text: an editable line, text or spin box.
bool takesText(const QWidget* widget);

// Installs all three into the state; the connections last as long as the object answered, and hold the state
// weakly.
std::unique_ptr<QObject> install(QApplication& application, const std::shared_ptr<AppState>& state);

}  // namespace OwnWindowInput
}  // namespace cvn
