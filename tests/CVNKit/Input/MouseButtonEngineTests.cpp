#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Input/MouseButtonEngine.hpp"
#include "InputTestSupport.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"

namespace cvn {
namespace {

using test::buttonRule;
using test::inApp;
using test::onlyIn;

const CVNModifierFlags kCommand = CVNModifierFlags::command;

std::optional<std::string> fired(std::int64_t button, CVNModifierFlags modifiers, const RuleSet& rules,
                                 const ContextSnapshot& context) {
    auto rule = MouseButtonMatcher::matchRule(button, modifiers, rules, context);
    return rule ? std::optional(rule->name) : std::nullopt;
}

TEST(MouseButtonMatcher, TheFirstAppSpecificRuleBeatsAnEarlierGlobalOne) {
    RuleSet rules({buttonRule("global", MouseButtonType::middle),
                   buttonRule("files", MouseButtonType::middle, {}, onlyIn({"org.gnome.Nautilus"})),
                   buttonRule("files 2", MouseButtonType::middle, {}, onlyIn({"org.gnome.Nautilus"}))});
    EXPECT_EQ(fired(2, {}, rules, inApp("org.gnome.Nautilus")), "files");
    EXPECT_EQ(fired(2, {}, rules, inApp("firefox")), "global");
}

TEST(MouseButtonMatcher, OfTwoGlobalRulesTheFirstFires) {
    RuleSet rules({buttonRule("first", MouseButtonType::button4), buttonRule("second", MouseButtonType::button4)});
    EXPECT_EQ(fired(3, {}, rules, inApp("firefox")), "first");
}

TEST(MouseButtonMatcher, ModifiersMustBeExactlyTheRulesAndDisabledRulesNeverFire) {
    auto disabled = buttonRule("disabled", MouseButtonType::button5);
    disabled.isEnabled = false;
    RuleSet rules({buttonRule("cmd", MouseButtonType::button4, kCommand), disabled});
    EXPECT_EQ(fired(3, kCommand, rules, {}), "cmd");
    EXPECT_EQ(fired(3, {}, rules, {}), std::nullopt);
    EXPECT_EQ(fired(3, kCommand | CVNModifierFlags::shift, rules, {}), std::nullopt);
    EXPECT_EQ(fired(4, {}, rules, {}), std::nullopt);
}

TEST(MouseButtonMatcher, ButtonNumbersOutsideTheTableGiveNoRule) {
    RuleSet rules({buttonRule("middle", MouseButtonType::middle), buttonRule("left tilt", MouseButtonType::tiltLeft),
                   buttonRule("right tilt", MouseButtonType::tiltRight), buttonRule("7", MouseButtonType::button7)});
    struct Case {
        std::int64_t number;
        std::optional<std::string> rule;
    };
    for (const Case& c : std::vector<Case>{{0, std::nullopt},
                                           {1, std::nullopt},
                                           {2, "middle"},
                                           {6, "7"},
                                           {7, std::nullopt},
                                           {99, std::nullopt},
                                           {100, "left tilt"},
                                           {101, "right tilt"},
                                           {102, std::nullopt},
                                           {-1, std::nullopt}})
        EXPECT_EQ(fired(c.number, {}, rules, {}), c.rule) << c.number;
    EXPECT_EQ(MouseButtonMatcher::buttonType(5), MouseButtonType::button6);
}

TEST(MouseButtonMatcher, OnlyASteppedHorizontalNotchIsATilt) {
    EXPECT_EQ(MouseButtonMatcher::tiltButtonNumber(test::wheelEvent(0, -1)), 100);
    EXPECT_EQ(MouseButtonMatcher::tiltButtonNumber(test::wheelEvent(2, 3)), 101);
    EXPECT_EQ(MouseButtonMatcher::tiltButtonNumber(test::wheelEvent(1, 0)), std::nullopt);
    InputEvent trackpad = test::trackpadEvent(0, -40);
    trackpad.lineDeltaX = -4;
    EXPECT_EQ(MouseButtonMatcher::tiltButtonNumber(trackpad), std::nullopt);
    InputEvent click = test::keyEvent(InputEventType::otherMouseDown, 0);
    EXPECT_EQ(MouseButtonMatcher::tiltButtonNumber(click), std::nullopt);
}

TEST(MouseButtonMatcher, InterestNamesEachEnabledButtonChordOnce) {
    auto disabled = buttonRule("off", MouseButtonType::button7);
    disabled.isEnabled = false;
    RuleSet rules({buttonRule("a", MouseButtonType::middle), buttonRule("b", MouseButtonType::middle),
                   buttonRule("c", MouseButtonType::tiltLeft, kCommand), disabled,
                   test::keyRule("key", KeyPressMode::singlePress)});
    EXPECT_EQ(MouseButtonMatcher::interest(rules),
              (std::vector<InterestItem>{InterestItem::mouseButton(2, {}), InterestItem::mouseButton(100, kCommand)}));
}

// On a shared X11 desktop a button or tilt is held back only when its grab was granted; otherwise the rule still
// fires and the click or tilt also reaches the application.
class MouseButtonsOnX11 : public ::testing::Test {
protected:
    void start() {
        auto created = input.createTap(kEveryInputEvent, [this](InputEvent& e) {
            std::optional<std::int64_t> button;
            if (e.type == InputEventType::otherMouseDown) button = e.buttonNumber;
            if (e.type == InputEventType::scrollWheel) button = MouseButtonMatcher::tiltButtonNumber(e);
            if (!button) return TapVerdict::pass;
            auto rule = MouseButtonMatcher::matchRule(*button, e.modifiers, rules, {});
            if (!rule) return TapVerdict::pass;
            fired.push_back(rule->name);
            return TapVerdict::swallow;
        });
        ASSERT_TRUE(created.ok());
        tap = std::move(*created);
        tap->setInterest(MouseButtonMatcher::interest(rules));
    }

    sim::SimulatedInput input{sim::SimulatedTapMode::x11};
    RuleSet rules{{buttonRule("back", MouseButtonType::button4), buttonRule("tilt", MouseButtonType::tiltRight)}};
    std::vector<std::string> fired;  // written on the tap thread; read after the input calls return
    std::unique_ptr<ActiveTap> tap;
};

TEST_F(MouseButtonsOnX11, GrantedButtonsAndTiltsAreHeldBack) {
    start();
    input.buttonDown(3);
    input.scrollWheel(0, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"back", "tilt"}));
    EXPECT_TRUE(input.systemEvents().empty());
    input.buttonUp(3);
    ASSERT_EQ(input.systemEvents().size(), 1u);  // the up event passes, as always
}

TEST_F(MouseButtonsOnX11, AButtonAnotherProgramHoldsFiresItsRuleAndStillClicks) {
    input.holdForOtherProgram(InterestItem::mouseButton(3, {}));
    start();
    EXPECT_FALSE(tap->setInterest(MouseButtonMatcher::interest(rules))[0].granted);
    input.buttonDown(3);
    EXPECT_EQ(fired, std::vector<std::string>{"back"});
    ASSERT_EQ(input.systemEvents().size(), 1u);
    EXPECT_EQ(input.systemEvents()[0].type, InputEventType::otherMouseDown);
    EXPECT_EQ(input.refusedSwallowCount(), 1u);
}

}  // namespace
}  // namespace cvn
