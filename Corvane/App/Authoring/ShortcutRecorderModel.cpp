#include "Corvane/App/Authoring/ShortcutRecorderModel.hpp"

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Input/KeyCodeDisplay.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {

ShortcutRecorderModel::ShortcutRecorderModel(AppState& state, ShortcutBinding shortcut,
                                             std::function<void(bool)> onRecordingStateChanged)
    : state_(state), binding_(std::move(shortcut)), onRecordingStateChanged_(std::move(onRecordingStateChanged)) {
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
}

ShortcutRecorderModel::~ShortcutRecorderModel() {
    disappear();
}

KeyboardShortcutSpec ShortcutRecorderModel::shortcut() const {
    return binding_.get ? binding_.get() : KeyboardShortcutSpec{};
}

std::string ShortcutRecorderModel::text() const {
    return isRecording_ ? std::string(kListeningText) : shortcut().displayString();
}

std::string ShortcutRecorderModel::symbol() const {
    return std::string(isRecording_ ? kListeningSymbol : kRestSymbol);
}

std::string ShortcutRecorderModel::accessibleName() const {
    return isRecording_ ? "Record Shortcut: " + std::string(kListeningText)
                        : "Record Shortcut: " + shortcut().displayString();
}

void ShortcutRecorderModel::click() {
    if (isRecording_)
        stopRecording();
    else
        startRecording();
}

void ShortcutRecorderModel::startRecording() {
    isRecording_ = true;
    hasLeft_ = false;
    if (onRecordingStateChanged_) onRecordingStateChanged_(true);
    // The handlers reach the model only while the token lives, and the model ends the token before it goes.
    ShortcutCaptureHandler handler;
    handler.onShortcut = [this](const KeyboardShortcutSpec& reported) { record(reported); };
    handler.onEnded = [this] { stopRecording(); };
    capture_ = state_.beginShortcutCapture(std::move(handler));
    observers_.notify();
}

void ShortcutRecorderModel::stopRecording() {
    isRecording_ = false;
    if (onRecordingStateChanged_) onRecordingStateChanged_(false);
    capture_.end();
    observers_.notify();
}

bool ShortcutRecorderModel::handleNativeKey(const NativeKeyPress& press) {
    if (!isRecording_) return false;
    // A modifier key alone, or a key with no stored position, makes no chord: listening goes on.
    if (std::optional<NativeChord> chord = state_.shortcutCaptures().translate(press))
        record(KeyboardShortcutSpec{chord->keyCode, chord->modifiers, {}, KeyPressMode::singlePress});
    return true;
}

void ShortcutRecorderModel::record(const KeyboardShortcutSpec& reported) {
    if (!isRecording_) return;
    // Only the four modifiers a chord is stored with: fn, caps lock and whatever else the report carries go.
    const CVNModifierFlags modifiers = reported.modifiers & CVNModifierFlags::hyper;
    if (reported.keyCode != kEscapeKeyCode || !modifiers.isEmpty()) {
        // The press mode is the bound one's: recording never changes it.
        KeyboardShortcutSpec recorded{reported.keyCode, modifiers, KeyCodeDisplay::label(reported.keyCode),
                                      shortcut().pressMode};
        if (binding_.set) binding_.set(std::move(recorded));
    }
    stopRecording();
}

void ShortcutRecorderModel::appear() {
    hasLeft_ = false;
}

void ShortcutRecorderModel::disappear() {
    if (hasLeft_) return;
    hasLeft_ = true;
    stopRecording();
}

ScopedObserver ShortcutRecorderModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
