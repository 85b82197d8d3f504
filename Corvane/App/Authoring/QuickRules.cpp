#include "Corvane/App/Authoring/QuickRules.hpp"

#include <algorithm>
#include <string>

namespace cvn::QuickRules {
namespace {

constexpr std::uint16_t kKeyF = 3;

TriggerRule made(std::string_view name, TriggerKind trigger, ActionKind action) {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::string(name);
    rule.isEnabled = true;
    rule.trigger = std::move(trigger);
    rule.context = AppContext::global();
    rule.steps = {ActionStep{Uuid::random(), true, std::move(action)}};
    rule.showHUDFeedback = true;
    return rule;
}

bool contains(const std::vector<TriggerCategory>& categories, TriggerCategory category) {
    return std::find(categories.begin(), categories.end(), category) != categories.end();
}

}  // namespace

TriggerRule shortcutRule() {
    const KeyboardShortcutSpec chord{kKeyF, CVNModifierFlags::control | CVNModifierFlags::option, "F",
                                     KeyPressMode::singlePress};
    return made(kShortcutRuleName, TriggerKind::keyboardShortcut(chord),
                ActionKind::systemCommand(SystemCommand::toggleDarkMode));
}

TriggerRule mouseButtonRule() {
    return made(kMouseButtonRuleName, TriggerKind::mouseButton(MouseButtonType::button4, CVNModifierFlags{}),
                ActionKind::systemCommand(SystemCommand::missionControl));
}

TriggerRule automationRule(AutomationEventType event, std::optional<std::int64_t> intervalSeconds) {
    const std::string name(displayName(event));
    if (event != AutomationEventType::periodicTimer) intervalSeconds.reset();
    return made(name, TriggerKind::automationEvent(event, intervalSeconds),
                ActionKind::showHUD(name, std::string(kAutomationSubtitle), std::string(kAutomationSymbol)));
}

TriggerRule forCategories(const std::vector<TriggerCategory>& categories) {
    if (contains(categories, TriggerCategory::keyboard)) return shortcutRule();
    if (contains(categories, TriggerCategory::automation)) return automationRule(kInitialEvent, std::nullopt);
    return mouseButtonRule();
}

}  // namespace cvn::QuickRules
