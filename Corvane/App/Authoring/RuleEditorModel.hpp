#pragma once
// The rule editor sheet as plain data (Corvane/Authoring/RuleEditorView draws it): one rule, named by id, edited in
// place in the live document — its name, the notice switch, its trigger (TriggerPickerModel), its scope with the
// applications and the window title pattern, and its steps (PipelineEditorModel) — and the test run of those steps.
// There is no save and no cancel: every change goes into the document at once through RuleEdits, and the state
// follows the document by itself. When no rule has the id (it was removed while the sheet was open) the sheet shows
// "Rule not found", from which it can still be closed.
//
// Text fields keep what the user types: each value is offered as the text a field should show given the text it
// shows now, which stays as it is while it means the stored value, so typing keeps its cursor.
//
// The test run goes on when the sheet closes; it holds the model weakly, so the model is made shared (create).
// Closing the sheet ends the recording of its shortcut recorder and stores a typed-sequence draft.
//
// Threads: the main executor, for every member.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/AppContext.hpp"
#include "Corvane/App/Authoring/PipelineEditorModel.hpp"
#include "Corvane/App/Authoring/RuleEdits.hpp"
#include "Corvane/App/Authoring/TriggerPickerModel.hpp"

namespace cvn {

class AppState;

class RuleEditorModel : public std::enable_shared_from_this<RuleEditorModel> {
public:
    static constexpr int kWidth = 720, kHeight = 640;
    static constexpr std::string_view kNotFoundText = "Rule not found";
    static constexpr std::string_view kScopeLabel = "Scope";

    // The state must outlive the model.
    static std::shared_ptr<RuleEditorModel> create(AppState& state, Uuid ruleID);
    ~RuleEditorModel();
    RuleEditorModel(const RuleEditorModel&) = delete;
    RuleEditorModel& operator=(const RuleEditorModel&) = delete;

    const Uuid& ruleID() const { return edits_.ruleID(); }
    bool isRuleFound() const { return edits_.rule() != nullptr; }

    // The sheet's texts in the interface language.
    std::string title() const;
    std::string doneText() const;
    std::string detailsTitle() const;
    std::string namePlaceholder() const;
    std::string showHUDLabel() const;
    std::string contextTitle() const;
    // Global first, then specific applications.
    std::vector<std::string> scopeSegments() const;
    std::string bundlePlaceholder() const;
    std::string titlePatternPlaceholder() const;

    // The stored values; empty or default for a rule that is gone.
    std::string name() const;
    bool showHUDFeedback() const;
    AppContext::Scope scope() const;
    bool showsBundleField() const { return scope() == AppContext::Scope::specificApps; }
    std::vector<std::string> bundleIdentifiers() const;
    std::optional<std::string> windowTitlePattern() const;

    // What each field shows, given what it shows now: the current text while it means the stored value, else the
    // stored value's text.
    std::string nameText(std::string_view current) const;
    std::string bundleText(std::string_view current) const;
    std::string titlePatternText(std::string_view current) const;
    // The stored list's own text ("com.a, com.b"), which the field takes when its editing ends.
    std::string bundleText() const;

    void editName(std::string text);
    void setShowHUDFeedback(bool show);
    void chooseScope(AppContext::Scope scope);
    void editBundleText(std::string_view text);
    void editTitlePatternText(std::string text);

    TriggerPickerModel& triggerPicker() { return *picker_; }
    PipelineEditorModel& pipeline() { return *pipeline_; }

    // The test run: the steps as they stand now, each id the executor reaches added to the set; the set is cleared
    // at the start of the next run. Nothing while a run is going on or without steps.
    const PipelineRun& run() const { return run_; }
    void runPipelineTest();

    // The sheet closes: a recording of its recorder ends, a typed-sequence draft is stored. A test run goes on.
    void close();
    bool isClosed() const { return closed_; }

    // Told after anything shown may have changed: the document, the run, the language.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

    struct Passkey {};
    RuleEditorModel(Passkey, AppState& state, Uuid ruleID);

private:
    void reached(const Uuid& stepID);
    void finished();
    void notifyRun();

    AppState& state_;
    RuleEdits edits_;
    PipelineRun run_;
    std::unique_ptr<TriggerPickerModel> picker_;
    std::unique_ptr<PipelineEditorModel> pipeline_;
    bool closed_ = false;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
    ScopedObserver languageObserver_;
};

}  // namespace cvn
