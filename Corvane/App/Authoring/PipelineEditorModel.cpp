#include "Corvane/App/Authoring/PipelineEditorModel.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {
namespace {

using Field = PipelineOps::Field;
using TextField = PipelineEditorModel::TextField;

std::vector<TextField> textFieldsOf(const ActionKind& action) {
    if (auto* c = action.as<ActionKind::TypeText>()) return {{Field::typedText, "Text to type", c->text, false}};
    if (auto* c = action.as<ActionKind::ShellScript>()) return {{Field::shellCommand, "zsh command", c->command, true}};
    if (auto* c = action.as<ActionKind::AppleScript>())
        return {{Field::appleScriptSource, "AppleScript source", c->source, true}};
    if (auto* c = action.as<ActionKind::OpenURL>()) return {{Field::url, "https://...", c->url, false}};
    if (auto* c = action.as<ActionKind::SetVariable>())
        return {{Field::variableName, "Variable", c->name, false}, {Field::variableValue, "Value", c->value, false}};
    return {};
}

}  // namespace

PipelineEditorModel::PipelineEditorModel(AppState& state, Uuid ruleID, const PipelineRun& run,
                                         std::function<void()> onTestPipeline)
    : state_(state), edits_(state.store(), ruleID), run_(run), onTestPipeline_(std::move(onTestPipeline)) {
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
    languageObserver_ = state_.language().addScopedObserver([this](AppLanguage) { observers_.notify(); });
}

PipelineEditorModel::~PipelineEditorModel() = default;

std::string PipelineEditorModel::title() const {
    return state_.language().t("editor.pipelineTitle");
}

std::string PipelineEditorModel::testButtonText() const {
    return state_.language().t(run_.isTesting ? "editor.running" : "editor.testPipeline");
}

bool PipelineEditorModel::isTestEnabled() const {
    return !run_.isTesting && !isEmpty();
}

std::string PipelineEditorModel::addStepTitle() const {
    return state_.language().t("editor.addStep");
}

bool PipelineEditorModel::isEmpty() const {
    const TriggerRule* rule = edits_.rule();
    return !rule || rule->steps.empty();
}

PipelineEditorModel::InlineKind PipelineEditorModel::inlineKindOf(const ActionKind& action) {
    if (action.is<ActionKind::TypeText>()) return InlineKind::typeText;
    if (action.is<ActionKind::ShellScript>()) return InlineKind::shellScript;
    if (action.is<ActionKind::AppleScript>()) return InlineKind::appleScript;
    if (action.is<ActionKind::OpenURL>()) return InlineKind::openURL;
    if (action.is<ActionKind::Delay>()) return InlineKind::delay;
    if (action.is<ActionKind::SetVariable>()) return InlineKind::setVariable;
    return InlineKind::none;
}

PipelineEditorModel::Row PipelineEditorModel::makeRow(const std::vector<ActionStep>& steps, std::size_t index) const {
    const ActionStep& step = steps[index];
    Row row;
    row.id = step.id;
    row.number = index + 1;
    row.reached = run_.executedStepIDs.contains(step.id);
    row.isEnabled = step.isEnabled;
    row.symbol = std::string(step.action.sfSymbol());
    row.summary = step.action.summaryTitle();
    row.canMoveUp = index > 0;
    row.canMoveDown = index + 1 < steps.size();
    row.inlineKind = inlineKindOf(step.action);
    row.textFields = textFieldsOf(step.action);
    if (auto* delay = step.action.as<ActionKind::Delay>()) {
        row.delay =
            DelayControl{"Delay: " + std::to_string(delay->milliseconds) + " ms",
                         std::clamp(delay->milliseconds, PipelineOps::kDelayMinimum, PipelineOps::kDelayMaximum)};
    }
    const std::string name = "Step " + std::to_string(row.number);
    row.switchName = name + " On";
    row.moveUpName = "Move " + name + " Up";
    row.moveDownName = "Move " + name + " Down";
    row.deleteName = "Delete " + name;
    row.sliderName = "Delay of " + name;
    return row;
}

std::vector<PipelineEditorModel::Row> PipelineEditorModel::rows() const {
    std::vector<Row> rows;
    const TriggerRule* rule = edits_.rule();
    if (!rule) return rows;
    rows.reserve(rule->steps.size());
    for (std::size_t i = 0; i < rule->steps.size(); ++i) rows.push_back(makeRow(rule->steps, i));
    return rows;
}

std::optional<PipelineEditorModel::Row> PipelineEditorModel::row(const Uuid& stepID) const {
    const TriggerRule* rule = edits_.rule();
    if (!rule) return std::nullopt;
    std::optional<std::size_t> at = PipelineOps::indexOf(rule->steps, stepID);
    if (!at) return std::nullopt;
    return makeRow(rule->steps, *at);
}

void PipelineEditorModel::addStep(const ActionKind& action) {
    edits_.appendStep(action);
}

void PipelineEditorModel::moveUp(const Uuid& stepID) {
    edits_.moveStepUp(stepID);
}

void PipelineEditorModel::moveDown(const Uuid& stepID) {
    edits_.moveStepDown(stepID);
}

void PipelineEditorModel::remove(const Uuid& stepID) {
    edits_.deleteStep(stepID);
}

void PipelineEditorModel::setEnabled(const Uuid& stepID, bool enabled) {
    edits_.setStepEnabled(stepID, enabled);
}

void PipelineEditorModel::editText(const Uuid& stepID, PipelineOps::Field field, std::string text) {
    edits_.setStepText(stepID, field, std::move(text));
}

void PipelineEditorModel::slideDelay(const Uuid& stepID, std::int64_t position) {
    const TriggerRule* rule = edits_.rule();
    if (!rule) return;
    std::optional<std::size_t> at = PipelineOps::indexOf(rule->steps, stepID);
    if (!at) return;
    const auto* delay = rule->steps[*at].action.as<ActionKind::Delay>();
    if (!delay) return;
    edits_.setStepDelay(stepID, PipelineOps::delayForSlider(position, delay->milliseconds));
}

void PipelineEditorModel::testPipeline() {
    if (isTestEnabled() && onTestPipeline_) onTestPipeline_();
}

void PipelineEditorModel::runChanged() {
    observers_.notify();
}

ScopedObserver PipelineEditorModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
