#include "CVNKit/Input/MacroRecorder.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string_view>

namespace cvn {

namespace {

// Removes Unicode white space (newlines included) from both ends. Invalid bytes count as text.
std::string trimmedWhiteSpace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

}  // namespace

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

    std::string name = trimmedWhiteSpace(customName.value_or(""));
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
