#pragma once
// Mouse-button rules: an extra button (middle, buttons 4-7) or a wheel tilt, with an exact set of modifiers, fires
// one rule at the button's down event: the first matching app-specific rule, else the first matching global one.
// No press modes for buttons; every event of a held tilt is a trigger of its own.

#include <cstdint>
#include <optional>
#include <vector>

#include "CVNKit/Input/RuleSet.hpp"
#include "CVNKit/Models/InputKinds.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "CVNKit/Platform/InputEvent.hpp"
#include "CVNKit/Platform/InputTap.hpp"

namespace cvn {

namespace MouseButtonMatcher {

// The numbers the tap gives a stepped wheel's horizontal notch.
inline constexpr std::int64_t kTiltLeft = 100;
inline constexpr std::int64_t kTiltRight = 101;

// 2-6, 100 and 101; any other number (left, right, an eighth button…) is no button of a rule.
std::optional<MouseButtonType> buttonType(std::int64_t buttonNumber);

std::optional<TriggerRule> matchRule(std::int64_t buttonNumber, CVNModifierFlags modifiers, const RuleSet& rules,
                                     const ContextSnapshot& context);

// The tilt a scroll event stands for: a stepped (not continuous) event with a horizontal line delta, left when
// negative, right when positive. None for every other event.
std::optional<std::int64_t> tiltButtonNumber(const InputEvent& event);

// The buttons and tilts of the enabled mouse-button rules with their modifiers, once each in list order.
std::vector<InterestItem> interest(const RuleSet& rules);

}  // namespace MouseButtonMatcher

}  // namespace cvn
