#include "CVNKit/Input/MouseButtonEngine.hpp"

#include <algorithm>

namespace cvn::MouseButtonMatcher {

std::optional<MouseButtonType> buttonType(std::int64_t buttonNumber) {
    return fromRawValue<MouseButtonType>(buttonNumber);
}

std::optional<TriggerRule> matchRule(std::int64_t buttonNumber, CVNModifierFlags modifiers, const RuleSet& rules,
                                     const ContextSnapshot& context) {
    const std::optional<MouseButtonType> button = buttonType(buttonNumber);
    if (!button) return std::nullopt;
    const RuleSet::Bucket& bucket = rules.buttonRules(*button, modifiers);
    if (bucket.empty()) return std::nullopt;
    const RuleSet::ContextTest applies = rules.contextTest(context);
    for (const auto* positions : {&bucket.appSpecificFor(context), &bucket.global}) {
        if (auto position = applies.first(*positions)) return rules[*position];
    }
    return std::nullopt;
}

std::optional<std::int64_t> tiltButtonNumber(const InputEvent& event) {
    if (event.type != InputEventType::scrollWheel || event.isContinuous || event.lineDeltaX == 0) return std::nullopt;
    return event.lineDeltaX < 0 ? kTiltLeft : kTiltRight;
}

std::vector<InterestItem> interest(const RuleSet& rules) {
    std::vector<InterestItem> items;
    for (const TriggerRule& rule : rules.rules()) {
        const auto* trigger = rule.trigger.as<TriggerKind::MouseButton>();
        if (!rule.isEnabled || !trigger) continue;
        InterestItem item = InterestItem::mouseButton(id(trigger->button), trigger->modifiers);
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    return items;
}

}  // namespace cvn::MouseButtonMatcher
