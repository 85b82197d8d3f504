#pragma once
// The ready-made rules the pages add: the one a rule list's "New Rule" appends, and the automation the automations
// page's Add builds. Each has a new id, a new step id, is enabled, global and shows its notice.
//
// A list's quick rule belongs to that list, so it shows where it was added: the keyboard list gets a shortcut rule,
// the automations list the automation its page starts with ("App Launched"), every other list the mouse-button rule.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "CVNKit/Models/TriggerRule.hpp"

namespace cvn::QuickRules {

inline constexpr std::string_view kShortcutRuleName = "New Shortcut Rule";
inline constexpr std::string_view kMouseButtonRuleName = "New Mouse Button 4 Rule";
inline constexpr std::string_view kAutomationSubtitle = "Corvane";
inline constexpr std::string_view kAutomationSymbol = "bolt.badge.clock.fill";
// What the automations page starts with.
inline constexpr AutomationEventType kInitialEvent = AutomationEventType::appLaunched;
inline constexpr std::int64_t kInitialIntervalSeconds = 300;

// "New Shortcut Rule": key code 3 ("F") with control and option, one press; one step toggling dark mode.
TriggerRule shortcutRule();
// "New Mouse Button 4 Rule": button 4 without modifiers; one step of Mission Control.
TriggerRule mouseButtonRule();
// Named after the event, fired by it; the interval kept only for the periodic timer. One step: a notice with the
// event's name, "Corvane" and the automation symbol.
TriggerRule automationRule(AutomationEventType event, std::optional<std::int64_t> intervalSeconds);
// The quick rule of a list showing these categories (see above).
TriggerRule forCategories(const std::vector<TriggerCategory>& categories);

}  // namespace cvn::QuickRules
