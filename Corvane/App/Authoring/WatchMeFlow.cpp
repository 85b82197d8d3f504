#include "Corvane/App/Authoring/WatchMeFlow.hpp"

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Input/KeyCodeDisplay.hpp"
#include "CVNKit/Input/MacroRecorder.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {

const std::vector<WatchMeFlow::ExampleTrigger>& WatchMeFlow::exampleTriggers() {
    static const std::vector<ExampleTrigger> triggers = {
        {"3-Parmak Dokun", TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerTap)},
        {"Mouse Yan Tuş 4", TriggerKind::mouseButton(MouseButtonType::button4, CVNModifierFlags())},
        {"Magic Mouse 2-Parmak", TriggerKind::magicMouseGesture(MagicMouseGestureType::twoFingerTap)},
    };
    return triggers;
}

const std::vector<WatchMeFlow::QuickAction>& WatchMeFlow::quickActions() {
    static const std::vector<QuickAction> actions = {
        {"Sol Yarı", "rectangle.lefthalf.filled", ActionKind::snapWindow(SnapLayout::leftHalf)},
        {"Sağ Yarı", "rectangle.righthalf.filled", ActionKind::snapWindow(SnapLayout::rightHalf)},
        {"Ekranı Döşe", "rectangle.split.2x2.fill", ActionKind::systemCommand(SystemCommand::tileCurrentDisplay)},
        {"Referans Sabitle", "pin.fill", ActionKind::systemCommand(SystemCommand::pinScreenReference)},
        {"Pano Geçmişi", "doc.on.clipboard", ActionKind::systemCommand(SystemCommand::openClipboardHistory)},
        {"OCR Metin Yakala", "text.viewfinder", ActionKind::systemCommand(SystemCommand::screenshotOCR)},
        {"Karanlık Mod", "circle.lefthalf.filled", ActionKind::systemCommand(SystemCommand::toggleDarkMode)},
        {"Mission Control", "rectangle.3.group", ActionKind::systemCommand(SystemCommand::missionControl)},
    };
    return actions;
}

WatchMeFlow::WatchMeFlow(AppState& state, std::function<void()> dismiss)
    : stateRef_(state), state_(state.weak_from_this()), language_(state.language()), dismiss_(std::move(dismiss)) {
    recorderObserver_ = state.macroRecorder().addScopedObserver([this] { observers_.notify(); });
    stateObserver_ = state.observe([this](AppStateField field) {
        if (field == AppStateField::lastExternalContext) observers_.notify();
    });
    languageObserver_ = language_.addScopedObserver([this](AppLanguage) { observers_.notify(); });
}

WatchMeFlow::~WatchMeFlow() {
    leave();
}

// --- what shows ---

WatchMeFlow::Step WatchMeFlow::step() const {
    if (!stateLives()) return Step::trigger;
    const MacroRecorder::Phase& phase = stateRef_.macroRecorder().phase();
    if (phase.is<MacroRecorder::Phase::RecordingAction>()) return Step::action;
    if (phase.is<MacroRecorder::Phase::Ready>()) return Step::review;
    return Step::trigger;
}

std::string WatchMeFlow::title() const {
    return language_.t("v2.watchMeTitle");
}
std::string WatchMeFlow::subtitle() const {
    return language_.t("v2.watchMeSubtitle");
}
std::string WatchMeFlow::closeName() const {
    return std::string(localized(language_.language(), "Close", "Kapat"));
}
std::string WatchMeFlow::triggerStepTitle() const {
    return language_.t("v2.step1Title");
}
std::string WatchMeFlow::triggerStepHint() const {
    return language_.t("v2.step1Hint");
}
std::string WatchMeFlow::actionStepTitle() const {
    return language_.t("v2.step2Title");
}
std::string WatchMeFlow::actionStepHint() const {
    return language_.t("v2.step2Hint");
}
std::string WatchMeFlow::capturedTriggerLabel() const {
    return language_.t("v2.capturedTrigger");
}
std::string WatchMeFlow::capturedActionLabel() const {
    return language_.t("v2.capturedAction");
}
std::string WatchMeFlow::namePlaceholder() const {
    return language_.t("editor.ruleName");
}
std::string WatchMeFlow::cancelText() const {
    return language_.t("v2.cancel");
}
std::string WatchMeFlow::startOverText() const {
    return language_.t("v2.startOver");
}
std::string WatchMeFlow::saveText() const {
    return language_.t("v2.saveRule");
}
std::string WatchMeFlow::scopeLabel() const {
    return std::string(localized(language_.language(), "Scope", "Kapsam"));
}

std::vector<std::string> WatchMeFlow::scopeSegments() const {
    std::optional<std::string> name;
    if (stateLives()) name = stateRef_.lastExternalContext().activeAppName;
    if (name && name->empty()) name.reset();
    return {language_.t("v2.scopeGlobal"),
            language_.t("v2.scopeCurrentApp") + " (" + name.value_or(std::string(kNoApplication)) + ")"};
}

std::string WatchMeFlow::capturedTriggerText() const {
    if (!stateLives()) return {};
    const MacroRecorder::Phase& phase = stateRef_.macroRecorder().phase();
    if (const auto* waiting = phase.as<MacroRecorder::Phase::RecordingAction>()) return waiting->trigger.summaryTitle();
    if (const auto* ready = phase.as<MacroRecorder::Phase::Ready>()) return ready->trigger.summaryTitle();
    return {};
}

std::string WatchMeFlow::capturedActionText() const {
    if (!stateLives()) return {};
    if (const auto* ready = stateRef_.macroRecorder().phase().as<MacroRecorder::Phase::Ready>())
        return ready->action.summaryTitle();
    return {};
}

void WatchMeFlow::editName(std::string name) {
    if (name == customName_) return;
    customName_ = std::move(name);
    observers_.notify();
}

void WatchMeFlow::chooseScope(bool frontAppOnly) {
    if (frontAppOnly == scopeToFrontApp_) return;
    scopeToFrontApp_ = frontAppOnly;
    observers_.notify();
}

// --- the steps ---

void WatchMeFlow::appear() {
    if (started_) return;
    started_ = true;
    startRecording();
}

void WatchMeFlow::startRecording() {
    if (!stateLives()) return;
    customName_.clear();
    scopeToFrontApp_ = false;
    stateRef_.macroRecorder().setPhase(MacroRecorder::Phase::recordingTrigger());
    if (!capture_.isActive()) {
        // The handlers reach the flow only while the token lives, and the flow ends the token before it goes.
        ShortcutCaptureHandler handler;
        handler.onShortcut = [this](const KeyboardShortcutSpec& shortcut) { recordShortcut(shortcut); };
        handler.onMouseButton = [this](MouseButtonType button, CVNModifierFlags modifiers) {
            recordMouseButton(button, modifiers);
        };
        handler.onEnded = [this] { ownerEnded(); };
        capture_ = stateRef_.beginShortcutCapture(std::move(handler));
    }
    observers_.notify();
}

void WatchMeFlow::chooseExampleTrigger(std::size_t index) {
    if (!stateLives() || index >= exampleTriggers().size()) return;
    stateRef_.macroRecorder().captureTrigger(exampleTriggers()[index].trigger);
}

void WatchMeFlow::chooseQuickAction(std::size_t index) {
    if (!stateLives() || index >= quickActions().size()) return;
    stateRef_.macroRecorder().captureAction(quickActions()[index].action);
    capture_.end();
    observers_.notify();
}

void WatchMeFlow::recordShortcut(const KeyboardShortcutSpec& shortcut) {
    if (!stateLives()) return;
    // A bare Escape is the way out, as in every recorder of the program; with a modifier it is a chord.
    if (shortcut.keyCode == kEscapeKeyCode && !shortcut.modifiers.intersects(CVNModifierFlags::hyper)) {
        cancel();
        return;
    }
    MacroRecorder& recorder = stateRef_.macroRecorder();
    if (recorder.isListeningForTrigger()) {
        recorder.captureTrigger(TriggerKind::keyboardShortcut(shortcut));
    } else if (recorder.isListeningForActionShortcut()) {
        recorder.captureAction(ActionKind::sendShortcut(shortcut));
        capture_.end();
        observers_.notify();
    }
}

void WatchMeFlow::recordMouseButton(MouseButtonType button, CVNModifierFlags modifiers) {
    if (!stateLives()) return;
    // Only a trigger can be a button; in step 2 it is swallowed by the tap and ignored here.
    stateRef_.macroRecorder().captureTrigger(TriggerKind::mouseButton(button, modifiers));
}

bool WatchMeFlow::handleNativeKey(const NativeKeyPress& press) {
    if (!isRecording() || !stateLives()) return false;
    // A modifier key alone, or a key with no stored position, makes no chord: recording goes on.
    if (std::optional<NativeChord> chord = stateRef_.shortcutCaptures().translate(press))
        recordShortcut(KeyboardShortcutSpec{chord->keyCode, chord->modifiers, KeyCodeDisplay::label(chord->keyCode),
                                            KeyPressMode::singlePress});
    return true;
}

// --- the ways out ---

void WatchMeFlow::save() {
    if (stateLives()) {
        std::optional<std::string> bundleID;
        if (scopeToFrontApp_) bundleID = stateRef_.lastExternalContext().activeBundleID;
        if (std::optional<TriggerRule> rule = stateRef_.macroRecorder().buildRule(customName_, bundleID)) {
            stateRef_.store().modify([&](CVNConfiguration& configuration) { configuration.rules.push_back(*rule); });
            stateRef_.hudController().show(rule->name, rule->trigger.summaryTitle(), std::string(kSavedSymbol),
                                           false);
        }
    }
    leave();
    if (dismiss_) dismiss_();
}

void WatchMeFlow::cancel() {
    leave();
    if (dismiss_) dismiss_();
}

void WatchMeFlow::disappear() {
    leave();
}

void WatchMeFlow::leave() {
    capture_.end();
    if (stateLives()) stateRef_.macroRecorder().setPhase(MacroRecorder::Phase::idle());
}

// The program quits or the state goes: the state still holds the recorder while it ends the captures.
void WatchMeFlow::ownerEnded() {
    stateRef_.macroRecorder().setPhase(MacroRecorder::Phase::idle());
    if (state_.expired()) {
        stateGone_ = true;
        recorderObserver_.reset();
        stateObserver_.reset();
    }
    if (dismiss_) dismiss_();
}

ScopedObserver WatchMeFlow::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
