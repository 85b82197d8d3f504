#include "Corvane/App/Authoring/PipelineOps.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "CVNKit/Foundation/RawValues.hpp"

namespace cvn::PipelineOps {
namespace {

// Command+C: key code 8 with the command modifier, which reads Ctrl+C here.
KeyboardShortcutSpec copyShortcut() {
    return {8, CVNModifierFlags::command, "C", KeyPressMode::singlePress};
}

TemplateEntry step(std::string title, ActionKind action) {
    return {std::move(title), {}, std::move(action)};
}

ActionStep hudStep(std::string title, std::string symbol) {
    return {Uuid::random(), true, ActionKind::showHUD(std::move(title), std::nullopt, std::move(symbol))};
}

std::vector<TemplateEntry> buildTemplates() {
    std::vector<TemplateEntry> entries;
    TemplateEntry commands{std::string(kSystemCommandMenu), {}, std::nullopt};
    for (SystemCommand command : allCases<SystemCommand>())
        commands.items.push_back({std::string(displayName(command)), ActionKind::systemCommand(command)});
    entries.push_back(std::move(commands));
    TemplateEntry layouts{std::string(kSnapWindowMenu), {}, std::nullopt};
    for (SnapLayout layout : allCases<SnapLayout>())
        layouts.items.push_back({std::string(displayName(layout)), ActionKind::snapWindow(layout)});
    entries.push_back(std::move(layouts));

    entries.push_back(
        step("Send Shortcut (" + copyShortcut().displayString() + ")", ActionKind::sendShortcut(copyShortcut())));
    entries.push_back(step("Type Text", ActionKind::typeText("Hello from Corvane")));
    entries.push_back(
        step("Shell Script (zsh)", ActionKind::shellScript("echo 'CVN ran'", std::string(kDefaultShell))));
    entries.push_back(step("AppleScript", ActionKind::appleScript("beep")));
    entries.push_back(step("Open URL", ActionKind::openURL(std::string(kDefaultURL))));
    entries.push_back(
        step("Show HUD Banner", ActionKind::showHUD("Done!", std::nullopt, std::string("checkmark.circle.fill"))));
    entries.push_back(step("Delay (250 ms)", ActionKind::delay(250)));
    entries.push_back(step("Set Variable", ActionKind::setVariable("env", "prod")));
    // The branches' ids are made anew for every step added (makeStep).
    entries.push_back(
        step("If / Else Dark Mode Branch",
             ActionKind::conditional(ConditionKind::isDarkMode(true), {hudStep("Dark Mode Active", "moon.fill")},
                                     {hudStep("Light Mode Active", "sun.max.fill")})));
    return entries;
}

void refreshIds(ActionKind& action) {
    auto* branch = action.as<ActionKind::Conditional>();
    if (!branch) return;
    for (auto* steps : {&branch->thenSteps, &branch->elseSteps}) {
        for (ActionStep& nested : *steps) {
            nested.id = Uuid::random();
            refreshIds(nested.action);
        }
    }
}

ActionStep* find(std::vector<ActionStep>& steps, const Uuid& stepID) {
    auto found = std::find_if(steps.begin(), steps.end(), [&](const ActionStep& s) { return s.id == stepID; });
    return found == steps.end() ? nullptr : &*found;
}

template <class T>
bool assign(T& stored, T value) {
    if (stored == value) return false;
    stored = std::move(value);
    return true;
}

}  // namespace

const std::vector<TemplateEntry>& templates() {
    static const std::vector<TemplateEntry> entries = buildTemplates();
    return entries;
}

ActionStep makeStep(const ActionKind& action) {
    ActionStep made{Uuid::random(), true, action};
    refreshIds(made.action);
    return made;
}

std::optional<std::size_t> indexOf(const std::vector<ActionStep>& steps, const Uuid& stepID) {
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].id == stepID) return i;
    return std::nullopt;
}

void append(std::vector<ActionStep>& steps, ActionStep step) {
    steps.push_back(std::move(step));
}

bool moveUp(std::vector<ActionStep>& steps, const Uuid& stepID) {
    std::optional<std::size_t> at = indexOf(steps, stepID);
    if (!at || *at == 0) return false;
    std::swap(steps[*at], steps[*at - 1]);
    return true;
}

bool moveDown(std::vector<ActionStep>& steps, const Uuid& stepID) {
    std::optional<std::size_t> at = indexOf(steps, stepID);
    if (!at || *at + 1 >= steps.size()) return false;
    std::swap(steps[*at], steps[*at + 1]);
    return true;
}

bool remove(std::vector<ActionStep>& steps, const Uuid& stepID) {
    std::optional<std::size_t> at = indexOf(steps, stepID);
    if (!at) return false;
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
}

bool setEnabled(std::vector<ActionStep>& steps, const Uuid& stepID, bool enabled) {
    ActionStep* found = find(steps, stepID);
    return found && assign(found->isEnabled, enabled);
}

bool setText(ActionKind& action, Field field, std::string text) {
    switch (field) {
        case Field::typedText:
            if (auto* c = action.as<ActionKind::TypeText>()) return assign(c->text, std::move(text));
            return false;
        case Field::shellCommand:
            if (auto* c = action.as<ActionKind::ShellScript>()) return assign(c->command, std::move(text));
            return false;
        case Field::appleScriptSource:
            if (auto* c = action.as<ActionKind::AppleScript>()) return assign(c->source, std::move(text));
            return false;
        case Field::url:
            if (auto* c = action.as<ActionKind::OpenURL>()) return assign(c->url, std::move(text));
            return false;
        case Field::variableName:
            if (auto* c = action.as<ActionKind::SetVariable>()) return assign(c->name, std::move(text));
            return false;
        case Field::variableValue:
            if (auto* c = action.as<ActionKind::SetVariable>()) return assign(c->value, std::move(text));
            return false;
    }
    return false;
}

bool setText(std::vector<ActionStep>& steps, const Uuid& stepID, Field field, std::string text) {
    ActionStep* found = find(steps, stepID);
    return found && setText(found->action, field, std::move(text));
}

bool setDelay(ActionKind& action, std::int64_t milliseconds) {
    auto* c = action.as<ActionKind::Delay>();
    return c && assign(c->milliseconds, milliseconds);
}

bool setDelay(std::vector<ActionStep>& steps, const Uuid& stepID, std::int64_t milliseconds) {
    ActionStep* found = find(steps, stepID);
    return found && setDelay(found->action, milliseconds);
}

std::int64_t delayForSlider(std::int64_t position, std::int64_t stored) {
    const std::int64_t clamped = std::clamp(position, kDelayMinimum, kDelayMaximum);
    const std::int64_t below = clamped / kDelayStep * kDelayStep;
    const std::int64_t above = below == clamped ? below : below + kDelayStep;
    std::int64_t nearest;
    if (clamped - below != above - clamped)
        nearest = clamped - below < above - clamped ? below : above;
    else
        nearest = std::llabs(below - stored) <= std::llabs(above - stored) ? below : above;
    return std::clamp(nearest, kDelayMinimum, kDelayMaximum);
}

}  // namespace cvn::PipelineOps
