// The ready-made rules of the pages: each list's "New Rule" and the automations page's Add.
#include <gtest/gtest.h>

#include "Corvane/App/Authoring/QuickRules.hpp"

namespace cvn {
namespace {

void expectFreshGlobalRule(const TriggerRule& rule) {
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_TRUE(rule.showHUDFeedback);
    EXPECT_EQ(rule.context, AppContext::global());
    ASSERT_EQ(rule.steps.size(), 1u);
    EXPECT_TRUE(rule.steps[0].isEnabled);
    EXPECT_NE(rule.steps[0].id, rule.id);
    EXPECT_FALSE(rule.presetTag);
    EXPECT_FALSE(rule.notes);
}

TEST(QuickRules, EachListGetsARuleOfItsOwnCategories) {
    using C = TriggerCategory;
    struct Case {
        std::vector<C> categories;
        std::string name;
        C category;
        ActionKind action;
    };
    const Case cases[] = {
        {{C::keyboard, C::keySequence}, "New Shortcut Rule", C::keyboard,
         ActionKind::systemCommand(SystemCommand::toggleDarkMode)},
        {{C::mouse, C::trackpad, C::magicMouse, C::drawing}, "New Mouse Button 4 Rule", C::mouse,
         ActionKind::systemCommand(SystemCommand::missionControl)},
        {{C::automation}, "App Launched", C::automation,
         ActionKind::showHUD("App Launched", std::string("Corvane"), std::string("bolt.badge.clock.fill"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TriggerRule rule = QuickRules::forCategories(c.categories);
        EXPECT_EQ(rule.name, c.name);
        EXPECT_EQ(rule.trigger.category(), c.category);
        EXPECT_EQ(rule.steps.at(0).action, c.action);
        expectFreshGlobalRule(rule);
    }
    EXPECT_NE(QuickRules::shortcutRule().id, QuickRules::shortcutRule().id);
    EXPECT_EQ(QuickRules::mouseButtonRule().trigger, TriggerKind::mouseButton(MouseButtonType::button4, {}));
}

TEST(QuickRules, AnAutomationKeepsItsIntervalOnlyForThePeriodicTimer) {
    struct Case {
        AutomationEventType event;
        std::optional<std::int64_t> given, stored;
        std::string name;
    };
    const Case cases[] = {
        {AutomationEventType::periodicTimer, 300, 300, "Periodic Timer"},
        {AutomationEventType::periodicTimer, 20, 20, "Periodic Timer"},
        {AutomationEventType::systemWake, 20, std::nullopt, "System Woke Up"},
        {AutomationEventType::appActivated, std::nullopt, std::nullopt, "App Focused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TriggerRule rule = QuickRules::automationRule(c.event, c.given);
        EXPECT_EQ(rule.name, c.name);
        EXPECT_EQ(rule.trigger, TriggerKind::automationEvent(c.event, c.stored));
        EXPECT_EQ(rule.steps.at(0).action,
                  ActionKind::showHUD(c.name, std::string("Corvane"), std::string("bolt.badge.clock.fill")));
        expectFreshGlobalRule(rule);
    }
}

}  // namespace
}  // namespace cvn
