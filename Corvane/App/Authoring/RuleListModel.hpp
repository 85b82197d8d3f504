#pragma once
// One rule list of a page as plain data (Corvane/Authoring/RuleListSection draws it): the stored rules whose
// trigger is of one of the list's categories, in stored order, one row each, with the header's Watch Me and New
// Rule. The rows follow the store (and the conflict warnings the state's sync recomputes) by themselves and
// announce only the rows that changed, by range: a switch flipped is one row changed, a rule added one row
// inserted. Only a reordering of the listed rules replaces the whole list.
//
// Every action of a row names its rule by id and finds it in the document at the moment it is made, through
// RuleEdits: a rule inserted or removed before it in the meantime moves nothing onto another rule, and an action
// on a rule that is gone does nothing.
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
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/TriggerKind.hpp"
#include "Corvane/App/ObservableList.hpp"

namespace cvn {

class AppState;
class RuleEditorModel;
struct TriggerRule;

// What one row shows and names.
struct RuleListRow {
    Uuid id;
    std::string name;
    bool isEnabled = false;
    // The first of the rule's conflict warnings: its title, and the tooltip of its capsule (the explanation, a line
    // break, "Fix: " and the suggested fix).
    std::optional<std::string> conflictTitle;
    std::string conflictTooltip;
    // The trigger's summary, shown as a badge.
    std::string triggerText;
    // "→ " and the first step's summary (enabled or not); none for a rule without steps.
    std::optional<std::string> actionText;
    // The accessible names of the row's switch, buttons and trash.
    std::string switchName, editName, testRunName, deleteName;

    bool operator==(const RuleListRow&) const = default;
};

class RuleListModel {
public:
    static constexpr std::string_view kWatchMeSymbol = "record.circle.fill";
    static constexpr std::string_view kNewRuleSymbol = "plus";
    static constexpr std::string_view kConflictSymbol = "exclamationmark.triangle.fill";
    static constexpr std::string_view kDeleteSymbol = "trash";
    static constexpr std::string_view kArrow = "→ ";
    static constexpr std::string_view kFixPrefix = "Fix: ";

    // The state must outlive the model. The title is a key of the string tables.
    RuleListModel(AppState& state, std::string titleKey, std::vector<TriggerCategory> categories);
    ~RuleListModel();
    RuleListModel(const RuleListModel&) = delete;
    RuleListModel& operator=(const RuleListModel&) = delete;

    const std::vector<TriggerCategory>& categories() const { return categories_; }
    // Whether the list shows a rule of that trigger.
    bool lists(const TriggerKind& trigger) const;

    // The header's texts in the interface language.
    std::string title() const;
    std::string watchMeText() const;
    std::string newRuleText() const;
    // The labels of every row's Edit and Test Run.
    std::string editText() const;
    std::string testRunText() const;

    const ObservableList<RuleListRow>& rows() const { return rows_; }
    // The rows' changes, for a list view's adapter.
    ListChanges& rowChanges() { return rows_; }
    std::optional<std::size_t> rowOf(const Uuid& id) const;

    // The row actions, by id at the moment of the call; false (nothing done) when the rule is gone.
    bool setEnabled(const Uuid& id, bool enabled);
    bool toggle(const Uuid& id);
    bool remove(const Uuid& id);
    // Runs the rule now as the state's run-now path does, switched off or not: counted, then its enabled steps.
    bool testRun(const Uuid& id);
    // The editor sheet's twin for the rule, which the list now edits; none when the rule is gone or the list's
    // sheet is open already.
    std::shared_ptr<RuleEditorModel> edit(const Uuid& id);
    const std::optional<Uuid>& editingRuleID() const { return editingRuleID_; }
    // The sheet closed.
    void editorClosed();

    // The header's actions: the Watch Me sheet is asked for; the list's quick rule is appended (its id).
    void watchMe();
    Uuid addQuickRule();

    // Told when a text outside the rows changed (the language); the rows announce themselves.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    void refresh();
    RuleListRow makeRow(const TriggerRule& rule) const;
    std::optional<TriggerRule> storedRule(const Uuid& id) const;

    AppState& state_;
    std::string titleKey_;
    std::vector<TriggerCategory> categories_;
    ObservableList<RuleListRow> rows_;
    std::optional<Uuid> editingRuleID_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
    ScopedObserver stateObserver_;
    ScopedObserver languageObserver_;
};

}  // namespace cvn
