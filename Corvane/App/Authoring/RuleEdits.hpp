#pragma once
// Every write the rule editor makes to its rule. The editor names its rule by id, and each write finds the rule by
// that id in the live document at the moment it is made, inside one store modification; a step is named by its id
// the same way. So a change that arrives between two refreshes of the sheet (a preset pack, a sync pull, the tray,
// another window) never sends a keystroke to another rule or moves the wrong step. A write whose rule or step is
// gone, and one that would change nothing, leaves the document alone (the store's observers hear nothing).
//
// Threads: the main executor, as for the store.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/TriggerRule.hpp"
#include "Corvane/App/Authoring/PipelineOps.hpp"

namespace cvn {

class PresetStore;

class RuleEdits {
public:
    // The store must outlive the edits.
    RuleEdits(PresetStore& store, Uuid ruleID);

    const Uuid& ruleID() const { return ruleID_; }
    // The rule as the document holds it now; null when no rule has the id. Valid until the document next changes.
    const TriggerRule* rule() const;

    bool setName(std::string name);
    bool setEnabled(bool enabled);
    bool setShowHUDFeedback(bool show);
    bool setTrigger(TriggerKind trigger);
    // The list of applications is kept whatever the scope.
    bool setScope(AppContext::Scope scope);
    // The applications from the text of the field (bundleIdentifiers below).
    bool setBundleIdentifiersText(std::string_view text);
    // The title pattern from the text of the field (windowTitlePattern below).
    bool setWindowTitleText(std::string text);

    // Appends a new step made from the action (PipelineOps::makeStep); its id, none when the rule is gone.
    std::optional<Uuid> appendStep(const ActionKind& action);
    bool moveStepUp(const Uuid& stepID);
    bool moveStepDown(const Uuid& stepID);
    bool deleteStep(const Uuid& stepID);
    bool setStepEnabled(const Uuid& stepID, bool enabled);
    bool setStepText(const Uuid& stepID, PipelineOps::Field field, std::string text);
    bool setStepDelay(const Uuid& stepID, std::int64_t milliseconds);

    // Takes the rule out of the document; false when it is gone already.
    bool removeRule();
    // Puts the rule at the end of the document's list; its id.
    static Uuid appendRule(PresetStore& store, TriggerRule rule);

    // The applications a bundle-ID text names: split at every comma, each part trimmed of blanks and line breaks,
    // empty parts dropped; the rest in order, as typed (case and repeats kept).
    static std::vector<std::string> bundleIdentifiers(std::string_view text);
    // The field's text of a list: the identifiers joined by a comma and one blank.
    static std::string bundleIdentifiersText(const std::vector<std::string>& identifiers);
    // The title pattern a field's text stores: none for the empty text, any other text exactly as typed.
    static std::optional<std::string> windowTitlePattern(std::string text);

private:
    // Applies `change` to a copy of the rule first: when the rule is gone or the copy equals it, nothing is written;
    // otherwise the change is made on the rule found by id inside one modification.
    template <class Change>
    bool edit(Change change);

    PresetStore& store_;
    Uuid ruleID_;
};

}  // namespace cvn
