#pragma once
// The Watch Me sheet as plain data (Corvane/Authoring/MacroRecorderSheetView draws it): a rule made by example in
// three steps that follow the recorder's phase. Step 1 waits for a trigger (a chord, an extra mouse button, a touch
// gesture, or one of three example triggers), step 2 for an action (a chord or one of eight quick actions), step 3
// shows the pair with a name field and the scope, and Save appends the rule and tells it in the notice.
//
// While the sheet waits in steps 1 and 2 it holds a shortcut capture of the state, so the tap holds the keyboard
// and hands each chord here: in step 1 it becomes the trigger, in step 2 the action, which ends the capture. An
// extra mouse button counts only in step 1 (in step 2 it is swallowed and ignored); touch gestures reach the
// recorder through the state's touch path. A bare Escape is Cancel; Escape with a modifier is a chord like any.
//
// Every way out (Cancel, the close symbol, Save, the dialog closed or destroyed, the state ending every capture as
// the program quits or the state goes) leaves the recorder idle and the capture ended, so the tap stops recording.
//
// "Only Front App" means the application the user works in: the last one in front that is not this program, since
// this program's own window is in front while the sheet shows.
//
// Threads: the main executor, for every member.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/ActionKind.hpp"
#include "CVNKit/Models/TriggerKind.hpp"
#include "Corvane/App/ShortcutCapture.hpp"

namespace cvn {

class AppState;
class LanguageManager;

class WatchMeFlow {
public:
    static constexpr int kWidth = 560, kHeight = 430;
    static constexpr std::uint16_t kEscapeKeyCode = 53;
    static constexpr std::string_view kSavedSymbol = "checkmark.circle.fill";
    static constexpr std::string_view kHeaderSymbol = "record.circle.fill";
    static constexpr std::string_view kCloseSymbol = "xmark.circle.fill";
    // The em dash the scope shows when no other application is known.
    static constexpr std::string_view kNoApplication = "\u2014";

    enum class Step { trigger, action, review };

    // The labels are literals, shown as they stand in either language.
    struct ExampleTrigger {
        std::string_view label;
        TriggerKind trigger;
    };
    struct QuickAction {
        std::string_view title;
        std::string_view symbol;
        ActionKind action;
    };
    static const std::vector<ExampleTrigger>& exampleTriggers();
    static const std::vector<QuickAction>& quickActions();

    // The state must outlive the model, or end every capture as it goes (it does). `dismiss` closes the sheet;
    // it is called by Cancel, the close symbol, Save and the owner's ending of the capture.
    WatchMeFlow(AppState& state, std::function<void()> dismiss);
    // Leaves as disappear() does.
    ~WatchMeFlow();
    WatchMeFlow(const WatchMeFlow&) = delete;
    WatchMeFlow& operator=(const WatchMeFlow&) = delete;

    Step step() const;
    // Whether the capture is held: the tap records for the sheet.
    bool isRecording() const { return capture_.isActive(); }
    bool showsStartOver() const { return step() != Step::trigger; }
    bool showsSave() const { return step() == Step::review; }

    // The sheet's keyed texts in the interface language.
    std::string title() const;
    std::string subtitle() const;
    std::string closeName() const;
    std::string triggerStepTitle() const;
    std::string triggerStepHint() const;
    std::string actionStepTitle() const;
    std::string actionStepHint() const;
    std::string capturedTriggerLabel() const;
    std::string capturedActionLabel() const;
    std::string namePlaceholder() const;
    std::string cancelText() const;
    std::string startOverText() const;
    std::string saveText() const;
    std::string scopeLabel() const;
    // "Global (All Apps)", then "Only Front App (Notes)" with the application the user works in, or "(—)".
    std::vector<std::string> scopeSegments() const;

    // The captured trigger's and action's one-line summaries; empty before they are captured.
    std::string capturedTriggerText() const;
    std::string capturedActionText() const;

    // The review step's own values, cleared by every start.
    const std::string& customName() const { return customName_; }
    void editName(std::string name);
    bool scopeToFrontApp() const { return scopeToFrontApp_; }
    void chooseScope(bool frontAppOnly);

    // The sheet is on the screen: the first time, recording starts.
    void appear();
    // Start Over, and the first appearance: an empty name, global scope, step 1, recording.
    void startRecording();
    // An example trigger (an index of exampleTriggers); counts only in step 1, and recording goes on.
    void chooseExampleTrigger(std::size_t index);
    // A quick action (an index of quickActions); counts only in step 2. Recording ends either way.
    void chooseQuickAction(std::size_t index);
    // Appends the rule (scoped to the application the user works in when chosen) and tells it in the notice, then
    // leaves and dismisses. Nothing is stored outside step 3, but the sheet still closes.
    void save();
    // Cancel, the close symbol, a bare Escape: leaves and dismisses.
    void cancel();
    // The sheet closes by any other road (the window manager, Escape as the dialog's key, destruction): leaves.
    void disappear();
    // One key press that the sheet's own window received while recording (where no tap holds the keyboard): as
    // the tap's report would be. True when it was taken, which is every press while recording.
    bool handleNativeKey(const NativeKeyPress& press);

    // Told after anything shown may have changed: the phase, the name, the scope, the application the user works
    // in, the language.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    void recordShortcut(const KeyboardShortcutSpec& shortcut);
    void recordMouseButton(MouseButtonType button, CVNModifierFlags modifiers);
    void ownerEnded();
    void leave();
    bool stateLives() const { return !stateGone_ && !state_.expired(); }

    // The reference serves while the state ends the captures in its destruction, when the weak one is expired.
    AppState& stateRef_;
    std::weak_ptr<AppState> state_;
    LanguageManager& language_;
    std::function<void()> dismiss_;
    std::string customName_;
    bool scopeToFrontApp_ = false;
    bool started_ = false;
    bool stateGone_ = false;
    ShortcutCaptureToken capture_;
    ObserverList<> observers_;
    ScopedObserver recorderObserver_;
    ScopedObserver stateObserver_;
    ScopedObserver languageObserver_;
};

}  // namespace cvn
