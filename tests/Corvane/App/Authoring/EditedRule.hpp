#pragma once
// The one rule an authoring test edits: global, named "Edited", with the trigger under test.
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

}  // namespace cvn::test
