#pragma once
// The one rule an authoring test edits: global, named "Edited", with the trigger under test; and rules with steps.
#include <string>
#include <vector>

#include "CVNKit/Models/TriggerRule.hpp"

namespace cvn::test {

inline TriggerRule editedRule(Uuid id, TriggerKind trigger) {
    TriggerRule rule;
    rule.id = id;
    rule.name = "Edited";
    rule.trigger = std::move(trigger);
    rule.context = AppContext::global();
    return rule;
}

// A global rule of that name, typed as ";" + its name, with one enabled step for each action.
inline TriggerRule ruleWithSteps(std::string name, std::vector<ActionKind> actions) {
    TriggerRule rule = editedRule(Uuid::random(), TriggerKind::keySequence(";" + name));
    rule.name = std::move(name);
    for (ActionKind& action : actions) rule.steps.push_back({Uuid::random(), true, std::move(action)});
    return rule;
}

}  // namespace cvn::test
