#pragma once
// Rules, contexts and a small router for the input engine tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Input/RuleSet.hpp"
#include "CVNKit/Models/TriggerRule.hpp"
#include "CVNKit/Platform/InputEvent.hpp"

namespace cvn::test {

inline constexpr std::uint16_t kKeyA = 0;
inline constexpr std::uint16_t kKeyR = 15;
inline constexpr std::uint16_t kKeyEscape = 53;
inline constexpr std::uint16_t kKeyCapsLock = 57;
inline constexpr std::uint16_t kKeyShift = 56;
inline constexpr std::uint16_t kKeyCommand = 55;
inline constexpr std::uint16_t kKeyF18 = 79;

inline AppContext onlyIn(std::vector<std::string> bundleIDs) {
    AppContext context;
    context.scope = AppContext::Scope::specificApps;
    context.bundleIdentifiers = std::move(bundleIDs);
    return context;
}

inline TriggerRule rule(std::string name, TriggerKind trigger, AppContext context = AppContext::global()) {
    TriggerRule r;
    r.id = Uuid::random();
    r.name = std::move(name);
    r.trigger = std::move(trigger);
    r.context = std::move(context);
    return r;
}

inline TriggerRule keyRule(std::string name, KeyPressMode mode, std::uint16_t keyCode = kKeyR,
                           CVNModifierFlags modifiers = CVNModifierFlags::command,
                           AppContext context = AppContext::global()) {
    return rule(std::move(name), TriggerKind::keyboardShortcut({keyCode, modifiers, "R", mode}), std::move(context));
}

inline TriggerRule buttonRule(std::string name, MouseButtonType button, CVNModifierFlags modifiers = {},
                              AppContext context = AppContext::global()) {
    return rule(std::move(name), TriggerKind::mouseButton(button, modifiers), std::move(context));
}

inline ContextSnapshot inApp(std::string bundleID) {
    ContextSnapshot snapshot;
    snapshot.activeBundleID = std::move(bundleID);
    return snapshot;
}

inline InputEvent keyEvent(InputEventType type, std::uint16_t keyCode, std::uint64_t flags = 0) {
    InputEvent event;
    event.type = type;
    event.keyCode = keyCode;
    event.setFlags(flags);
    return event;
}

inline InputEvent wheelEvent(std::int64_t linesY, std::int64_t linesX = 0, Point location = {}) {
    InputEvent event;
    event.type = InputEventType::scrollWheel;
    event.lineDeltaY = linesY;
    event.lineDeltaX = linesX;
    event.pointDeltaY = static_cast<double>(linesY) * 10;
    event.pointDeltaX = static_cast<double>(linesX) * 10;
    event.location = location;
    return event;
}

inline InputEvent trackpadEvent(double pointsY, double pointsX = 0, Point location = {}) {
    InputEvent event;
    event.type = InputEventType::scrollWheel;
    event.isContinuous = true;
    event.pointDeltaY = pointsY;
    event.pointDeltaX = pointsX;
    event.scrollPhase = ScrollPhase::changed;
    event.location = location;
    return event;
}

inline std::vector<std::string> names(const std::vector<TriggerRule>& rules) {
    std::vector<std::string> out;
    for (const auto& r : rules) out.push_back(r.name);
    return out;
}

}  // namespace cvn::test
