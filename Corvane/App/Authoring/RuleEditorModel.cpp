#include "Corvane/App/Authoring/RuleEditorModel.hpp"

#include <utility>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {
namespace {

// Holds the state as a rule run does; the callbacks hold the model weakly, so a closed sheet's run goes on to its end.
Task<> runSteps(std::shared_ptr<AppState> state, std::vector<ActionStep> steps, StepProgress progress,
                std::function<void()> finished) {
    co_await state->actionExecutor().executeSteps(std::move(steps), std::move(progress));
    finished();
}

}  // namespace

std::shared_ptr<RuleEditorModel> RuleEditorModel::create(AppState& state, Uuid ruleID) {
    return std::make_shared<RuleEditorModel>(Passkey{}, state, ruleID);
}

RuleEditorModel::RuleEditorModel(Passkey, AppState& state, Uuid ruleID) : state_(state), edits_(state.store(), ruleID) {
    // The recorder's start and stop need no switch of their own: its capture of the state drives the tap.
    picker_ = std::make_unique<TriggerPickerModel>(state_, TriggerBinding::ofRule(state_, ruleID), nullptr);
    pipeline_ = std::make_unique<PipelineEditorModel>(state_, ruleID, run_, [this] { runPipelineTest(); });
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
    languageObserver_ = state_.language().addScopedObserver([this](AppLanguage) { observers_.notify(); });
}

RuleEditorModel::~RuleEditorModel() {
    storeObserver_.reset();
    languageObserver_.reset();
    close();
}

std::string RuleEditorModel::title() const {
    return state_.language().t("editor.title");
}
std::string RuleEditorModel::doneText() const {
    return state_.language().t("editor.done");
}
std::string RuleEditorModel::detailsTitle() const {
    return state_.language().t("editor.ruleDetails");
}
std::string RuleEditorModel::namePlaceholder() const {
    return state_.language().t("editor.ruleName");
}
std::string RuleEditorModel::showHUDLabel() const {
    return state_.language().t("editor.showHUD");
}
std::string RuleEditorModel::contextTitle() const {
    return state_.language().t("editor.contextTitle");
}
std::vector<std::string> RuleEditorModel::scopeSegments() const {
    return {state_.language().t("editor.scopeGlobal"), state_.language().t("editor.scopeSpecific")};
}
std::string RuleEditorModel::bundlePlaceholder() const {
    return state_.language().t("editor.bundlePlaceholder");
}
std::string RuleEditorModel::titlePatternPlaceholder() const {
    return state_.language().t("editor.regexPlaceholder");
}

std::string RuleEditorModel::name() const {
    const TriggerRule* rule = edits_.rule();
    return rule ? rule->name : std::string();
}

bool RuleEditorModel::showHUDFeedback() const {
    const TriggerRule* rule = edits_.rule();
    return rule && rule->showHUDFeedback;
}

AppContext::Scope RuleEditorModel::scope() const {
    const TriggerRule* rule = edits_.rule();
    return rule ? rule->context.scope : AppContext::Scope::global;
}

std::vector<std::string> RuleEditorModel::bundleIdentifiers() const {
    const TriggerRule* rule = edits_.rule();
    return rule ? rule->context.bundleIdentifiers : std::vector<std::string>();
}

std::optional<std::string> RuleEditorModel::windowTitlePattern() const {
    const TriggerRule* rule = edits_.rule();
    return rule ? rule->context.windowTitleRegex : std::nullopt;
}

std::string RuleEditorModel::nameText(std::string_view current) const {
    return current == name() ? std::string(current) : name();
}

std::string RuleEditorModel::bundleText(std::string_view current) const {
    return RuleEdits::bundleIdentifiers(current) == bundleIdentifiers() ? std::string(current) : bundleText();
}

std::string RuleEditorModel::bundleText() const {
    return RuleEdits::bundleIdentifiersText(bundleIdentifiers());
}

std::string RuleEditorModel::titlePatternText(std::string_view current) const {
    const std::optional<std::string> stored = windowTitlePattern();
    if (RuleEdits::windowTitlePattern(std::string(current)) == stored) return std::string(current);
    return stored.value_or(std::string());
}

void RuleEditorModel::editName(std::string text) {
    edits_.setName(std::move(text));
}

void RuleEditorModel::setShowHUDFeedback(bool show) {
    edits_.setShowHUDFeedback(show);
}

void RuleEditorModel::chooseScope(AppContext::Scope scope) {
    edits_.setScope(scope);
}

void RuleEditorModel::editBundleText(std::string_view text) {
    edits_.setBundleIdentifiersText(text);
}

void RuleEditorModel::editTitlePatternText(std::string text) {
    edits_.setWindowTitleText(std::move(text));
}

void RuleEditorModel::runPipelineTest() {
    const TriggerRule* rule = edits_.rule();
    if (!rule || rule->steps.empty() || run_.isTesting) return;
    std::vector<ActionStep> steps = rule->steps;
    run_.executedStepIDs.clear();
    run_.isTesting = true;
    notifyRun();
    std::weak_ptr<RuleEditorModel> weak = weak_from_this();
    StepProgress progress = [weak](const Uuid& stepID) {
        if (auto model = weak.lock()) model->reached(stepID);
    };
    std::function<void()> finished = [weak] {
        if (auto model = weak.lock()) model->finished();
    };
    spawn(state_.mainExecutor(), runSteps, state_.shared_from_this(), std::move(steps), std::move(progress),
          std::move(finished));
}

void RuleEditorModel::reached(const Uuid& stepID) {
    if (run_.executedStepIDs.insert(stepID).second) notifyRun();
}

void RuleEditorModel::finished() {
    run_.isTesting = false;
    notifyRun();
}

void RuleEditorModel::notifyRun() {
    pipeline_->runChanged();
    observers_.notify();
}

void RuleEditorModel::close() {
    closed_ = true;
    picker_->finishSequenceEditing();
    if (const std::shared_ptr<ShortcutRecorderModel>& recorder = picker_->recorder()) recorder->disappear();
}

ScopedObserver RuleEditorModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
