#include "CVNKit/Input/MacroRecorder.hpp"

#include <string_view>
#include "CVNKit/Foundation/Unicode.hpp"

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

void MacroRecorder::setPhase(Phase phase) {
    if (phase == phase_) return;
    phase_ = std::move(phase);
    observers_.notify();
}

void MacroRecorder::captureTrigger(TriggerKind trigger) {
    if (!isListeningForTrigger()) return;
    setPhase(Phase::recordingAction(std::move(trigger)));
}

void MacroRecorder::captureAction(ActionKind action) {
    const auto* waiting = phase_.as<Phase::RecordingAction>();
    if (waiting == nullptr) return;
    TriggerKind trigger = waiting->trigger;
    setPhase(Phase::ready(std::move(trigger), std::move(action)));
}

std::optional<TriggerRule> MacroRecorder::buildRule(const std::optional<std::string>& customName,
                                                    const std::optional<std::string>& bundleID) const {
    const auto* ready = phase_.as<Phase::Ready>();
    if (ready == nullptr) return std::nullopt;

    std::string name = unicode::trimmedWhiteSpace(customName.value_or(""));
    if (name.empty()) name = ready->trigger.summaryTitle() + " \u2192 " + ready->action.summaryTitle();

    AppContext context = AppContext::global();
    if (bundleID && !bundleID->empty()) {
        context.scope = AppContext::Scope::specificApps;
        context.bundleIdentifiers = {*bundleID};
    }

    ActionStep step;
    step.id = Uuid::random();
    step.isEnabled = true;
    step.action = ready->action;

    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::move(name);
    rule.isEnabled = true;
    rule.trigger = ready->trigger;
    rule.context = std::move(context);
    rule.steps = {std::move(step)};
    rule.showHUDFeedback = true;
    return rule;
}

}  // namespace cvn
