// The step pipeline as data: the add-step menu with its ready-made steps and submenus, the operations on a list by
// step id, the inline fields' single values and the delay slider's rule.
#include <gtest/gtest.h>

#include <set>

#include "CVNKit/Foundation/RawValues.hpp"
#include "Corvane/App/Authoring/PipelineOps.hpp"

namespace cvn {
namespace {

using PipelineOps::Field;

ActionStep step(ActionKind action, bool enabled = true) {
    return {Uuid::random(), enabled, std::move(action)};
}

std::vector<Uuid> ids(const std::vector<ActionStep>& steps) {
    std::vector<Uuid> all;
    for (const ActionStep& s : steps) all.push_back(s.id);
    return all;
}

void collectIds(const ActionStep& s, std::vector<Uuid>& all) {
    all.push_back(s.id);
    if (auto* branch = s.action.as<ActionKind::Conditional>())
        for (const auto* steps : {&branch->thenSteps, &branch->elseSteps})
            for (const ActionStep& nested : *steps) collectIds(nested, all);
}

const PipelineOps::TemplateEntry& entry(std::string_view title) {
    for (const auto& e : PipelineOps::templates())
        if (e.title == title) return e;
    ADD_FAILURE() << "no entry " << title;
    return PipelineOps::templates().front();
}

TEST(PipelineOps, TheMenuHoldsElevenEntriesInTheirOrderWithTheChordInLinuxNames) {
    std::vector<std::string> titles;
    for (const auto& e : PipelineOps::templates()) titles.push_back(e.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"System Command", "Snap Window", "Send Shortcut (Ctrl+C)", "Type Text",
                                                "Shell Script (zsh)", "AppleScript", "Open URL", "Show HUD Banner",
                                                "Delay (250 ms)", "Set Variable", "If / Else Dark Mode Branch"}));
    EXPECT_EQ(*entry("Send Shortcut (Ctrl+C)").action,
              ActionKind::sendShortcut({8, CVNModifierFlags::command, "C", KeyPressMode::singlePress}));
}

TEST(PipelineOps, TheSubmenusListEveryCommandAndLayoutInDeclarationOrderByDisplayName) {
    const auto& commands = entry("System Command");
    ASSERT_TRUE(commands.isSubmenu());
    ASSERT_EQ(commands.items.size(), 23u);
    std::size_t i = 0;
    for (SystemCommand command : allCases<SystemCommand>()) {
        EXPECT_EQ(commands.items[i].label, displayName(command));
        EXPECT_EQ(commands.items[i].action, ActionKind::systemCommand(command));
        ++i;
    }
    const auto& layouts = entry("Snap Window");
    ASSERT_EQ(layouts.items.size(), 19u);
    EXPECT_EQ(layouts.items.front().action, ActionKind::snapWindow(SnapLayout::leftHalf));
    EXPECT_EQ(layouts.items.back().action, ActionKind::snapWindow(SnapLayout::restorePrevious));
    EXPECT_EQ(layouts.items.front().label, "Left Half");
}

TEST(PipelineOps, TheReadyMadeStepsHoldTheirStartingValues) {
    struct Case {
        std::string_view title;
        ActionKind action;
    };
    const Case cases[] = {
        {"Type Text", ActionKind::typeText("Hello from Corvane")},
        {"Shell Script (zsh)", ActionKind::shellScript("echo 'CVN ran'", "/bin/zsh")},
        {"AppleScript", ActionKind::appleScript("beep")},
        {"Show HUD Banner", ActionKind::showHUD("Done!", std::nullopt, std::string("checkmark.circle.fill"))},
        {"Delay (250 ms)", ActionKind::delay(250)},
        {"Set Variable", ActionKind::setVariable("env", "prod")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(entry(c.title).action);
        EXPECT_EQ(*entry(c.title).action, c.action);
    }
    const auto* url = entry("Open URL").action->as<ActionKind::OpenURL>();
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(url->url.starts_with("https://")) << url->url;
}

TEST(PipelineOps, TheBranchTemplateHoldsADarkAndALightNotice) {
    const auto* branch = entry("If / Else Dark Mode Branch").action->as<ActionKind::Conditional>();
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->condition, ConditionKind::isDarkMode(true));
    ASSERT_EQ(branch->thenSteps.size(), 1u);
    ASSERT_EQ(branch->elseSteps.size(), 1u);
    EXPECT_TRUE(branch->thenSteps[0].isEnabled);
    EXPECT_EQ(branch->thenSteps[0].action,
              ActionKind::showHUD("Dark Mode Active", std::nullopt, std::string("moon.fill")));
    EXPECT_EQ(branch->elseSteps[0].action,
              ActionKind::showHUD("Light Mode Active", std::nullopt, std::string("sun.max.fill")));
}

TEST(PipelineOps, StepsMadeFromOneTemplateShareNoIdAtAnyDepth) {
    const ActionKind& branch = *entry("If / Else Dark Mode Branch").action;
    std::vector<Uuid> all;
    for (int i = 0; i < 3; ++i) {
        ActionStep made = PipelineOps::makeStep(branch);
        EXPECT_TRUE(made.isEnabled);
        collectIds(made, all);
    }
    EXPECT_EQ(all.size(), 9u);
    EXPECT_EQ(std::set<Uuid>(all.begin(), all.end()).size(), all.size());
    // None of them is the template's own.
    std::vector<Uuid> own;
    collectIds(ActionStep{Uuid(), true, branch}, own);
    for (const Uuid& id : own) EXPECT_EQ(std::count(all.begin(), all.end(), id), 0);
}

TEST(PipelineOps, MovesNameTheirStepByIdAndStopAtTheEnds) {
    const std::vector<ActionStep> start = {step(ActionKind::delay(1)), step(ActionKind::delay(2)),
                                           step(ActionKind::delay(3))};
    const Uuid a = start[0].id, b = start[1].id, c = start[2].id, unknown = Uuid::random();
    struct Case {
        const char* name;
        bool (*op)(std::vector<ActionStep>&, const Uuid&);
        Uuid target;
        bool changes;
        std::vector<Uuid> after;
    };
    const Case cases[] = {
        {"first up", PipelineOps::moveUp, a, false, {a, b, c}},
        {"first down", PipelineOps::moveDown, a, true, {b, a, c}},
        {"middle up", PipelineOps::moveUp, b, true, {b, a, c}},
        {"middle down", PipelineOps::moveDown, b, true, {a, c, b}},
        {"last up", PipelineOps::moveUp, c, true, {a, c, b}},
        {"last down", PipelineOps::moveDown, c, false, {a, b, c}},
        {"unknown up", PipelineOps::moveUp, unknown, false, {a, b, c}},
        {"removed", PipelineOps::remove, b, true, {a, c}},
        {"unknown removed", PipelineOps::remove, unknown, false, {a, b, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<ActionStep> steps = start;
        EXPECT_EQ(k.op(steps, k.target), k.changes);
        EXPECT_EQ(ids(steps), k.after);
    }
}

TEST(PipelineOps, SwitchingAStepTouchesOnlyThatStep) {
    std::vector<ActionStep> steps = {step(ActionKind::delay(1)), step(ActionKind::delay(2))};
    EXPECT_TRUE(PipelineOps::setEnabled(steps, steps[1].id, false));
    EXPECT_TRUE(steps[0].isEnabled);
    EXPECT_FALSE(steps[1].isEnabled);
    EXPECT_FALSE(PipelineOps::setEnabled(steps, steps[1].id, false)) << "no change";
    EXPECT_FALSE(PipelineOps::setEnabled(steps, Uuid::random(), false));
}

TEST(PipelineOps, AFieldChangesOnlyItsOwnValueAndOnlyOnItsKind) {
    struct Case {
        const char* name;
        ActionKind before;
        Field field;
        std::optional<ActionKind> after;  // none: nothing changes
    };
    const Case cases[] = {
        {"typed text", ActionKind::typeText("a"), Field::typedText, ActionKind::typeText("new")},
        {"shell keeps its shell", ActionKind::shellScript("ls", "/bin/zsh"), Field::shellCommand,
         ActionKind::shellScript("new", "/bin/zsh")},
        {"applescript", ActionKind::appleScript("beep"), Field::appleScriptSource, ActionKind::appleScript("new")},
        {"address as entered", ActionKind::openURL("https://a"), Field::url, ActionKind::openURL("new")},
        {"variable keeps its value", ActionKind::setVariable("env", "prod"), Field::variableName,
         ActionKind::setVariable("new", "prod")},
        {"value keeps its name", ActionKind::setVariable("env", "prod"), Field::variableValue,
         ActionKind::setVariable("env", "new")},
        {"another kind", ActionKind::typeText("a"), Field::shellCommand, std::nullopt},
        {"a branch has no field", *entry("If / Else Dark Mode Branch").action, Field::typedText, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionKind action = c.before;
        EXPECT_EQ(PipelineOps::setText(action, c.field, "new"), c.after.has_value());
        EXPECT_EQ(action, c.after.value_or(c.before));
    }
    ActionKind delay = ActionKind::delay(250);
    EXPECT_TRUE(PipelineOps::setDelay(delay, 275));
    EXPECT_EQ(delay, ActionKind::delay(275));
    ActionKind text = ActionKind::typeText("a");
    EXPECT_FALSE(PipelineOps::setDelay(text, 275));
}

TEST(PipelineOps, TheDelaySliderWritesMultiplesOfFiftyWithinItsRange) {
    struct Case {
        std::int64_t position, stored, written;
    };
    const Case cases[] = {
        {250, 250, 250},   {300, 250, 300},    {0, 250, 50},       {-40, 250, 50},    {49, 250, 50},
        {3000, 250, 3000}, {3001, 250, 3000},  {99999, 250, 3000}, {1234, 250, 1250}, {1260, 250, 1250},
        {1274, 250, 1250}, {1276, 250, 1300},  {325, 275, 300},    {225, 275, 250},   {275, 275, 250},
        {275, 200, 250},   {1225, 3000, 1250}, {1225, 50, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " from " << c.stored);
        const std::int64_t written = PipelineOps::delayForSlider(c.position, c.stored);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(written % 50, 0);
    }
}

}  // namespace
}  // namespace cvn
