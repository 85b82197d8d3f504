#include "Corvane/App/Authoring/RuleEdits.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {
namespace {

template <class Rules>
auto findRule(Rules& rules, const Uuid& id) {
    return std::find_if(rules.begin(), rules.end(), [&](const TriggerRule& rule) { return rule.id == id; });
}

}  // namespace

RuleEdits::RuleEdits(PresetStore& store, Uuid ruleID) : store_(store), ruleID_(ruleID) {}

const TriggerRule* RuleEdits::rule() const {
    const auto& rules = store_.configuration().rules;
    auto found = findRule(rules, ruleID_);
    return found == rules.end() ? nullptr : &*found;
}

template <class Change>
bool RuleEdits::edit(Change change) {
    const TriggerRule* current = rule();
    if (!current) return false;
    TriggerRule edited = *current;
    change(edited);
    if (edited == *current) return false;
    // The same turn of the main executor: the rule is still where it was found, but it is looked up again by id
    // inside the modification, which is what the document holds at the moment of writing.
    store_.modify([&](CVNConfiguration& document) {
        auto found = findRule(document.rules, ruleID_);
        if (found != document.rules.end()) change(*found);
    });
    return true;
}

bool RuleEdits::setName(std::string name) {
    return edit([&](TriggerRule& r) { r.name = name; });
}

bool RuleEdits::setEnabled(bool enabled) {
    return edit([&](TriggerRule& r) { r.isEnabled = enabled; });
}

bool RuleEdits::removeRule() {
    if (!rule()) return false;
    store_.modify([&](CVNConfiguration& document) {
        auto found = findRule(document.rules, ruleID_);
        if (found != document.rules.end()) document.rules.erase(found);
    });
    return true;
}

Uuid RuleEdits::appendRule(PresetStore& store, TriggerRule rule) {
    const Uuid id = rule.id;
    store.modify([&](CVNConfiguration& document) { document.rules.push_back(std::move(rule)); });
    return id;
}

bool RuleEdits::setShowHUDFeedback(bool show) {
    return edit([&](TriggerRule& r) { r.showHUDFeedback = show; });
}

bool RuleEdits::setTrigger(TriggerKind trigger) {
    return edit([&](TriggerRule& r) { r.trigger = trigger; });
}

bool RuleEdits::setScope(AppContext::Scope scope) {
    return edit([&](TriggerRule& r) { r.context.scope = scope; });
}

bool RuleEdits::setBundleIdentifiersText(std::string_view text) {
    const std::vector<std::string> identifiers = bundleIdentifiers(text);
    return edit([&](TriggerRule& r) { r.context.bundleIdentifiers = identifiers; });
}

bool RuleEdits::setWindowTitleText(std::string text) {
    const std::optional<std::string> pattern = windowTitlePattern(std::move(text));
    return edit([&](TriggerRule& r) { r.context.windowTitleRegex = pattern; });
}

std::optional<Uuid> RuleEdits::appendStep(const ActionKind& action) {
    // Made once, outside the edit, so the copy and the document get the same ids.
    const ActionStep step = PipelineOps::makeStep(action);
    if (!edit([&](TriggerRule& r) { PipelineOps::append(r.steps, step); })) return std::nullopt;
    return step.id;
}

bool RuleEdits::moveStepUp(const Uuid& stepID) {
    return edit([&](TriggerRule& r) { PipelineOps::moveUp(r.steps, stepID); });
}

bool RuleEdits::moveStepDown(const Uuid& stepID) {
    return edit([&](TriggerRule& r) { PipelineOps::moveDown(r.steps, stepID); });
}

bool RuleEdits::deleteStep(const Uuid& stepID) {
    return edit([&](TriggerRule& r) { PipelineOps::remove(r.steps, stepID); });
}

bool RuleEdits::setStepEnabled(const Uuid& stepID, bool enabled) {
    return edit([&](TriggerRule& r) { PipelineOps::setEnabled(r.steps, stepID, enabled); });
}

bool RuleEdits::setStepText(const Uuid& stepID, PipelineOps::Field field, std::string text) {
    return edit([&](TriggerRule& r) { PipelineOps::setText(r.steps, stepID, field, text); });
}

bool RuleEdits::setStepDelay(const Uuid& stepID, std::int64_t milliseconds) {
    return edit([&](TriggerRule& r) { PipelineOps::setDelay(r.steps, stepID, milliseconds); });
}

std::vector<std::string> RuleEdits::bundleIdentifiers(std::string_view text) {
    std::vector<std::string> identifiers;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string part = unicode::trimmedWhiteSpace(text.substr(start, comma - start));
        if (!part.empty()) identifiers.push_back(std::move(part));
        start = comma + 1;
    }
    return identifiers;
}

std::string RuleEdits::bundleIdentifiersText(const std::vector<std::string>& identifiers) {
    std::string text;
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        if (i > 0) text += ", ";
        text += identifiers[i];
    }
    return text;
}

std::optional<std::string> RuleEdits::windowTitlePattern(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace cvn
