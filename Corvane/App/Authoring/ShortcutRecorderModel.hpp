#pragma once
// The click-to-record shortcut control as plain data (Corvane/Authoring/ShortcutRecorderView draws it). At rest it
// shows the bound shortcut; a click makes it listen, and the next key pressed becomes the new shortcut with the
// modifiers held at that moment. Bare Escape, a second click, the control going away and the state ending every
// capture end listening without a change. The owner hears true when listening starts and false at every stop, at
// rest too.
//
// While listening the model holds a shortcut capture of the state, so the event tap records (a chord bound to a
// rule is recorded and fires nothing) and hands the chord here. Where no tap sees the keys (the simulated desktop,
// a session without input) the control's own window does: its key presses come in through handleNativeKey and the
// shell's translation. Whichever reaches the model first ends listening.
//
// Threads: the main executor, for every member.
#include <functional>
#include <string>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"
#include "Corvane/App/ShortcutCapture.hpp"

namespace cvn {

class AppState;

// Read-write access to one shortcut the owner keeps.
struct ShortcutBinding {
    std::function<KeyboardShortcutSpec()> get;
    std::function<void(KeyboardShortcutSpec)> set;
};

class ShortcutRecorderModel {
public:
    static constexpr std::uint16_t kEscapeKeyCode = 53;
    static constexpr std::string_view kListeningText = "Press Shortcut…";
    static constexpr std::string_view kRestSymbol = "keyboard";
    static constexpr std::string_view kListeningSymbol = "record.circle.fill";

    // The state must outlive the model. `onRecordingStateChanged` may be empty.
    ShortcutRecorderModel(AppState& state, ShortcutBinding shortcut, std::function<void(bool)> onRecordingStateChanged);
    // The control going away: stops as disappear() does.
    ~ShortcutRecorderModel();
    ShortcutRecorderModel(const ShortcutRecorderModel&) = delete;
    ShortcutRecorderModel& operator=(const ShortcutRecorderModel&) = delete;

    bool isRecording() const { return isRecording_; }
    KeyboardShortcutSpec shortcut() const;
    // "Press Shortcut…" while listening, else the bound shortcut with the Linux key names ("Ctrl+Alt+K").
    std::string text() const;
    std::string symbol() const;
    // What a screen reader says the control is: "Record Shortcut", with the shortcut at rest.
    std::string accessibleName() const;

    // A click: starts listening at rest, stops while listening.
    void click();
    // One key press that the control's own window received while listening. True when it was taken (the window
    // must then let it reach nothing else), which is every press while listening.
    bool handleNativeKey(const NativeKeyPress& press);
    // The control is on the screen again / has left it. Leaving stops (and tells the owner) once per stay.
    void appear();
    void disappear();

    // Told after the text, the symbol or the listening state may have changed: at every change of the
    // configuration too, where the bound shortcut lives.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    void startRecording();
    void stopRecording();
    void record(const KeyboardShortcutSpec& reported);

    AppState& state_;
    ShortcutBinding binding_;
    std::function<void(bool)> onRecordingStateChanged_;
    bool isRecording_ = false;
    bool hasLeft_ = false;  // the stop of leaving was told since the last appearance or start
    ShortcutCaptureToken capture_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn
