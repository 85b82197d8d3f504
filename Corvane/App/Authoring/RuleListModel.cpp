#include "Corvane/App/Authoring/RuleListModel.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Authoring/QuickRules.hpp"
#include "Corvane/App/Authoring/RuleEditorModel.hpp"
#include "Corvane/App/Authoring/RuleEdits.hpp"

namespace cvn {
namespace {

using FirstWarnings = std::unordered_map<Uuid, const ConflictWarning*>;

FirstWarnings firstWarnings(const std::vector<ConflictWarning>& warnings) {
    FirstWarnings first;
    for (const ConflictWarning& warning : warnings) first.try_emplace(warning.ruleID, &warning);
    return first;
}

// Brings `rows` to `fresh` in the fewest announced steps: rules gone are removed, new ones inserted where they
// stand, changed ones changed in place; a different order of the rules kept replaces the list.
void reconcile(ObservableList<RuleListRow>& rows, std::vector<RuleListRow> fresh) {
    std::unordered_set<Uuid> freshIDs;
    for (const RuleListRow& row : fresh)
        if (!freshIDs.insert(row.id).second) return rows.assign(std::move(fresh));  // one id twice: no diff
    for (std::size_t end = rows.size(); end > 0;) {
        if (freshIDs.count(rows[end - 1].id)) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && !freshIDs.count(rows[first - 1].id)) --first;
        rows.remove(first, end - first);
        end = first;
    }
    std::unordered_set<Uuid> kept;
    for (const RuleListRow& row : rows.rows()) kept.insert(row.id);
    std::size_t next = 0;
    for (const RuleListRow& row : fresh) {
        if (!kept.count(row.id)) continue;
        if (rows[next].id != row.id) return rows.assign(std::move(fresh));
        ++next;
    }
    for (std::size_t i = 0; i < fresh.size();) {
        if (i < rows.size() && rows[i].id == fresh[i].id) {
            if (!(rows[i] == fresh[i])) rows.set(i, std::move(fresh[i]));
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < fresh.size() && !kept.count(fresh[end].id)) ++end;
        rows.insert(i, std::vector<RuleListRow>(std::make_move_iterator(fresh.begin() + static_cast<std::ptrdiff_t>(i)),
                                                std::make_move_iterator(fresh.begin() + static_cast<std::ptrdiff_t>(end))));
        i = end;
    }
}

}  // namespace

RuleListModel::RuleListModel(AppState& state, std::string titleKey, std::vector<TriggerCategory> categories)
    : state_(state), titleKey_(std::move(titleKey)), categories_(std::move(categories)) {
    refresh();
    storeObserver_ = state_.store().addScopedObserver([this] { refresh(); });
    stateObserver_ = state_.observe([this](AppStateField field) {
        if (field == AppStateField::conflictWarnings) refresh();
    });
    languageObserver_ = state_.language().addScopedObserver([this](AppLanguage) {
        refresh();
        observers_.notify();
    });
}

RuleListModel::~RuleListModel() = default;

bool RuleListModel::lists(const TriggerKind& trigger) const {
    return std::find(categories_.begin(), categories_.end(), trigger.category()) != categories_.end();
}

std::string RuleListModel::title() const {
    return state_.language().t(titleKey_);
}
std::string RuleListModel::watchMeText() const {
    return state_.language().t("v2.watchMeBtn");
}
std::string RuleListModel::newRuleText() const {
    return state_.language().t("triggers.addRule");
}

std::string RuleListModel::editText() const {
    return state_.language().t("triggers.edit");
}
std::string RuleListModel::testRunText() const {
    return state_.language().t("triggers.simulate");
}

std::optional<std::size_t> RuleListModel::rowOf(const Uuid& id) const {
    const auto& rows = rows_.rows();
    auto found = std::find_if(rows.begin(), rows.end(), [&](const RuleListRow& row) { return row.id == id; });
    if (found == rows.end()) return std::nullopt;
    return static_cast<std::size_t>(found - rows.begin());
}

RuleListRow RuleListModel::makeRow(const TriggerRule& rule) const {
    RuleListRow row;
    row.id = rule.id;
    row.name = rule.name;
    row.isEnabled = rule.isEnabled;
    row.triggerText = rule.trigger.summaryTitle();
    if (!rule.steps.empty()) row.actionText = std::string(kArrow) + rule.steps.front().action.summaryTitle();
    const std::string edit = editText();
    const std::string testRun = testRunText();
    // Each name says which rule it acts on; a rule without a name is named by its trigger.
    const std::string& named = rule.name.empty() ? row.triggerText : rule.name;
    row.switchName = named + " On";
    row.editName = edit + " " + named;
    row.testRunName = testRun + " " + named;
    row.deleteName = "Delete " + named;
    return row;
}

void RuleListModel::refresh() {
    const FirstWarnings warnings = firstWarnings(state_.conflictWarnings());
    std::vector<RuleListRow> fresh;
    for (const TriggerRule& rule : state_.store().configuration().rules) {
        if (!lists(rule.trigger)) continue;
        RuleListRow row = makeRow(rule);
        if (auto found = warnings.find(rule.id); found != warnings.end()) {
            const ConflictWarning& warning = *found->second;
            row.conflictTitle = warning.title;
            row.conflictTooltip = warning.explanation + "\n" + std::string(kFixPrefix) + warning.suggestedFix;
        }
        fresh.push_back(std::move(row));
    }
    reconcile(rows_, std::move(fresh));
}

std::optional<TriggerRule> RuleListModel::storedRule(const Uuid& id) const {
    RuleEdits edits(state_.store(), id);
    if (const TriggerRule* rule = edits.rule()) return *rule;
    return std::nullopt;
}

bool RuleListModel::setEnabled(const Uuid& id, bool enabled) {
    RuleEdits edits(state_.store(), id);
    if (!edits.rule()) return false;
    edits.setEnabled(enabled);
    return true;
}

bool RuleListModel::toggle(const Uuid& id) {
    RuleEdits edits(state_.store(), id);
    const TriggerRule* rule = edits.rule();
    return rule && edits.setEnabled(!rule->isEnabled);
}

bool RuleListModel::remove(const Uuid& id) {
    return RuleEdits(state_.store(), id).removeRule();
}

bool RuleListModel::testRun(const Uuid& id) {
    std::optional<TriggerRule> rule = storedRule(id);
    if (!rule) return false;
    state_.triggerRuleNow(std::move(*rule));
    return true;
}

std::shared_ptr<RuleEditorModel> RuleListModel::edit(const Uuid& id) {
    if (editingRuleID_ || !storedRule(id)) return nullptr;
    editingRuleID_ = id;
    return RuleEditorModel::create(state_, id);
}

void RuleListModel::editorClosed() {
    editingRuleID_.reset();
}

void RuleListModel::watchMe() {
    state_.setShowMacroRecorderSheet(true);
}

Uuid RuleListModel::addQuickRule() {
    return RuleEdits::appendRule(state_.store(), QuickRules::forCategories(categories_));
}

ScopedObserver RuleListModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
