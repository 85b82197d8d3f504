#include "CVNKit/Input/ConflictDetector.hpp"

#include <set>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn::ConflictDetector {

namespace {

constexpr std::uint16_t kKeyTab = 48;
constexpr std::uint16_t kKeySpace = 49;

struct SystemText {
    const char* title;
    const char* explanation;
    const char* suggestedFix;
};

constexpr SystemText kCommandTab = {
    "⌘Tab App Switcher Conflict",
    "Overriding ⌘Tab replaces macOS native App Switcher.",
    "Use ⌥Tab or Hyper+Tab instead.",
};
constexpr SystemText kCommandSpace = {
    "⌘Space Spotlight Conflict",
    "⌘Space is reserved by macOS Spotlight unless remapped.",
    "Disable Spotlight shortcut in System Settings → Keyboard → Keyboard Shortcuts, or use ⌥Space.",
};
constexpr SystemText kFourFingerSwipe = {
    "macOS 4-Finger System Gesture Overlap",
    "macOS may intercept 4-finger swipes for Spaces or Mission Control.",
    "Adjust System Settings → Trackpad → More Gestures to avoid double-triggering.",
};
constexpr SystemText kThreeFingerVertical = {
    "macOS Mission Control Gesture Overlap",
    "macOS uses 3-finger vertical swipes for Mission Control / App Exposé by default.",
    "Set System Settings → Trackpad → More Gestures → Mission Control to 4 fingers or Off.",
};
constexpr SystemText kPinch = {
    "Zoom / Launchpad Pinch Overlap",
    "Apps like Safari and Preview natively handle 2-finger pinch-to-zoom.",
    "Consider scoping this rule to specific apps or using a 3-finger gesture.",
};
constexpr SystemText kThreeFingerHorizontal = {
    "macOS Swipe Between Pages / Spaces Overlap",
    "macOS binds 3-finger horizontal swipes to Spaces switching when enabled.",
    "In System Settings → Trackpad → More Gestures, switch 'Swipe between full-screen applications' to 4 fingers.",
};

const SystemText* systemTextFor(const TriggerKind& trigger) {
    if (const auto* chord = trigger.as<TriggerKind::KeyboardShortcut>()) {
        // Exactly command: ⌘⇧Tab and ⌥⌘Space are the user's to take. The press mode does not matter.
        if (chord->shortcut.modifiers != CVNModifierFlags::command) return nullptr;
        if (chord->shortcut.keyCode == kKeyTab) return &kCommandTab;
        if (chord->shortcut.keyCode == kKeySpace) return &kCommandSpace;
        return nullptr;
    }
    const auto* gesture = trigger.as<TriggerKind::TrackpadGesture>();
    if (!gesture) return nullptr;
    switch (gesture->gesture) {
        case TrackpadGestureType::fourFingerSwipeLeft:
        case TrackpadGestureType::fourFingerSwipeRight:
        case TrackpadGestureType::fourFingerSwipeUp:
        case TrackpadGestureType::fourFingerSwipeDown:
            return &kFourFingerSwipe;
        case TrackpadGestureType::threeFingerSwipeUp:
        case TrackpadGestureType::threeFingerSwipeDown:
            return &kThreeFingerVertical;
        case TrackpadGestureType::pinchIn:
        case TrackpadGestureType::pinchOut:
            return &kPinch;
        case TrackpadGestureType::threeFingerSwipeLeft:
        case TrackpadGestureType::threeFingerSwipeRight:
            return &kThreeFingerHorizontal;
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<ConflictWarning> checkSystemConflict(const TriggerRule& rule) {
    const SystemText* text = systemTextFor(rule.trigger);
    if (!text) return std::nullopt;
    return ConflictWarning{.id = "sys-" + rule.id.string(),
                           .ruleID = rule.id,
                           .severity = ConflictWarning::Severity::systemOverlap,
                           .title = text->title,
                           .explanation = text->explanation,
                           .suggestedFix = text->suggestedFix};
}

bool contextsOverlap(const AppContext& a, const AppContext& b) {
    using Scope = AppContext::Scope;
    if (a.scope == Scope::global && b.scope == Scope::global) return true;
    if (a.scope != b.scope) return false;
    std::set<std::string> lowered;
    for (const auto& id : a.bundleIdentifiers) lowered.insert(unicode::lowercased(id));
    for (const auto& id : b.bundleIdentifiers)
        if (lowered.count(unicode::lowercased(id))) return true;
    return false;
}

std::vector<ConflictWarning> detectConflicts(const std::vector<TriggerRule>& rules) {
    std::vector<const TriggerRule*> enabled;
    for (const auto& rule : rules)
        if (rule.isEnabled) enabled.push_back(&rule);

    std::vector<ConflictWarning> warnings;
    for (const TriggerRule* rule : enabled)
        if (auto warning = checkSystemConflict(*rule)) warnings.push_back(std::move(*warning));

    for (std::size_t i = 0; i < enabled.size(); ++i) {
        const TriggerRule& a = *enabled[i];
        for (std::size_t j = i + 1; j < enabled.size(); ++j) {
            const TriggerRule& b = *enabled[j];
            if (!(a.trigger == b.trigger) || !contextsOverlap(a.context, b.context)) continue;
            warnings.push_back(ConflictWarning{
                .id = "dup-" + a.id.string() + "-" + b.id.string(),
                .ruleID = b.id,
                .severity = ConflictWarning::Severity::duplicateRule,
                .title = "Duplicate Trigger: " + b.trigger.summaryTitle(),
                .explanation =
                    "\"" + b.name + "\" uses the same trigger and overlapping app scope as \"" + a.name + "\".",
                .suggestedFix = "Scope one rule to specific apps or disable the duplicate.",
            });
        }
    }
    return warnings;
}

}  // namespace cvn::ConflictDetector
