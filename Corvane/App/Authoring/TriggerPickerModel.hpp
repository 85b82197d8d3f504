#pragma once
// The trigger picker of the rule editor as plain data (Corvane/Authoring/TriggerPickerSection draws it): the badge
// of the current trigger, the menu that replaces it (TriggerMenuCatalog) and the editor below it, chosen by the
// trigger's case at every change: a shortcut recorder with the press mode for a keyboard shortcut, a text field for
// a typed sequence, nothing for the rest.
//
// It keeps no copy of the trigger; every change replaces it through the binding. A typed sequence is the one
// exception while it is being written: the field's text is a draft, stored once when the editing ends (Return,
// the focus leaving, the field closing), so a half-typed ";;go" is never a rule's sequence.
//
// Threads: the main executor, for every member.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/TriggerKind.hpp"
#include "Corvane/App/Authoring/ShortcutRecorderModel.hpp"

namespace cvn {

class AppState;

// Read-write access to one trigger the owner keeps.
struct TriggerBinding {
    std::function<TriggerKind()> get;
    std::function<void(TriggerKind)> set;

    // The trigger of the rule with this id in the state's configuration; reading a rule that is gone gives the
    // default trigger, writing it does nothing.
    static TriggerBinding ofRule(AppState& state, Uuid ruleID);
};

class TriggerPickerModel {
public:
    enum class Detail { none, shortcut, sequence };

    // The state must outlive the model. `onRecordingChanged` goes to the shortcut recorder unchanged.
    TriggerPickerModel(AppState& state, TriggerBinding trigger, std::function<void(bool)> onRecordingChanged);
    // Stores a sequence draft and stops the recorder.
    ~TriggerPickerModel();
    TriggerPickerModel(const TriggerPickerModel&) = delete;
    TriggerPickerModel& operator=(const TriggerPickerModel&) = delete;

    TriggerKind trigger() const;
    // The trigger's summary ("Super+Alt+F (Hold)", "Sequence: ;;go").
    std::string badgeText() const;
    Detail detail() const { return detail_; }

    // Replaces the whole trigger with a value of the menu, whatever the trigger was.
    void choose(const TriggerKind& value);

    // The recorder while the trigger is a keyboard shortcut, else none. A new one for every stay of that case;
    // the one dropped has stopped (and told false) before it goes.
    const std::shared_ptr<ShortcutRecorderModel>& recorder() const { return recorder_; }
    // The shortcut's press mode; single press for other cases.
    KeyPressMode pressMode() const;
    // Keeps the key, modifiers and label of the shortcut, with this mode.
    void choosePressMode(KeyPressMode mode);

    // The text the sequence field shows: the draft while one is open, else the stored sequence.
    std::string sequenceText() const;
    // The user changed the field's text.
    void editSequence(std::string text);
    // The field's editing ended: a draft is stored exactly as typed (the empty text too) and closed.
    void finishSequenceEditing();
    bool hasSequenceDraft() const { return sequenceDraft_.has_value(); }

    // Told after anything shown may have changed (the trigger, the detail editor, the recorder).
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    void follow();
    void dropRecorder();

    AppState& state_;
    TriggerBinding binding_;
    std::function<void(bool)> onRecordingChanged_;
    Detail detail_ = Detail::none;
    std::shared_ptr<ShortcutRecorderModel> recorder_;
    std::optional<std::string> sequenceDraft_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn
