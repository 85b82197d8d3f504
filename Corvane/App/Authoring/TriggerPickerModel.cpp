#include "Corvane/App/Authoring/TriggerPickerModel.hpp"

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Authoring/RuleEdits.hpp"

namespace cvn {
namespace {

TriggerPickerModel::Detail detailOf(const TriggerKind& trigger) {
    if (trigger.is<TriggerKind::KeyboardShortcut>()) return TriggerPickerModel::Detail::shortcut;
    if (trigger.is<TriggerKind::KeySequence>()) return TriggerPickerModel::Detail::sequence;
    return TriggerPickerModel::Detail::none;
}

}  // namespace

TriggerBinding TriggerBinding::ofRule(AppState& state, Uuid ruleID) {
    // Both ends find the rule by id when they run; the store tells its observers only when the document changed.
    RuleEdits edits(state.store(), ruleID);
    TriggerBinding binding;
    binding.get = [edits] {
        const TriggerRule* rule = edits.rule();
        return rule ? rule->trigger : TriggerKind();
    };
    binding.set = [edits](TriggerKind trigger) mutable { edits.setTrigger(std::move(trigger)); };
    return binding;
}

TriggerPickerModel::TriggerPickerModel(AppState& state, TriggerBinding trigger,
                                       std::function<void(bool)> onRecordingChanged)
    : state_(state), binding_(std::move(trigger)), onRecordingChanged_(std::move(onRecordingChanged)) {
    storeObserver_ = state_.store().addScopedObserver([this] { follow(); });
    follow();
}

TriggerPickerModel::~TriggerPickerModel() {
    storeObserver_.reset();
    finishSequenceEditing();
    dropRecorder();
}

TriggerKind TriggerPickerModel::trigger() const {
    return binding_.get ? binding_.get() : TriggerKind();
}

std::string TriggerPickerModel::badgeText() const {
    return trigger().summaryTitle();
}

void TriggerPickerModel::follow() {
    const Detail detail = detailOf(trigger());
    if (detail != Detail::shortcut) dropRecorder();
    if (detail != Detail::sequence) sequenceDraft_.reset();
    if (detail == Detail::shortcut && !recorder_) {
        // The recorder reaches the trigger through the binding alone, so it may outlive this model.
        ShortcutBinding shortcut;
        shortcut.get = [binding = binding_] {
            const TriggerKind trigger = binding.get();
            auto current = trigger.as<TriggerKind::KeyboardShortcut>();
            return current ? current->shortcut : KeyboardShortcutSpec{};
        };
        shortcut.set = [binding = binding_](KeyboardShortcutSpec spec) {
            binding.set(TriggerKind::keyboardShortcut(std::move(spec)));
        };
        recorder_ = std::make_shared<ShortcutRecorderModel>(state_, std::move(shortcut), onRecordingChanged_);
    }
    detail_ = detail;
    observers_.notify();
}

void TriggerPickerModel::dropRecorder() {
    if (!recorder_) return;
    // The row goes away: the recorder stops and tells false, listening or not.
    std::shared_ptr<ShortcutRecorderModel> leaving = std::move(recorder_);
    leaving->disappear();
}

void TriggerPickerModel::choose(const TriggerKind& value) {
    sequenceDraft_.reset();
    binding_.set(value);
}

KeyPressMode TriggerPickerModel::pressMode() const {
    const TriggerKind shown = trigger();
    auto current = shown.as<TriggerKind::KeyboardShortcut>();
    return current ? current->shortcut.pressMode : KeyPressMode::singlePress;
}

void TriggerPickerModel::choosePressMode(KeyPressMode mode) {
    const TriggerKind shown = trigger();
    auto current = shown.as<TriggerKind::KeyboardShortcut>();
    if (!current) return;
    KeyboardShortcutSpec spec = current->shortcut;
    spec.pressMode = mode;
    binding_.set(TriggerKind::keyboardShortcut(std::move(spec)));
}

std::string TriggerPickerModel::sequenceText() const {
    if (sequenceDraft_) return *sequenceDraft_;
    const TriggerKind shown = trigger();
    auto current = shown.as<TriggerKind::KeySequence>();
    return current ? current->sequence : std::string();
}

void TriggerPickerModel::editSequence(std::string text) {
    if (detail_ != Detail::sequence) return;
    sequenceDraft_ = std::move(text);
}

void TriggerPickerModel::finishSequenceEditing() {
    if (!sequenceDraft_) return;
    std::string draft = std::move(*sequenceDraft_);
    sequenceDraft_.reset();
    if (trigger().is<TriggerKind::KeySequence>()) binding_.set(TriggerKind::keySequence(std::move(draft)));
}

ScopedObserver TriggerPickerModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
