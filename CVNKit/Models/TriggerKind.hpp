#pragma once
// What starts a rule: a tagged union of seven cases, each a record of its payload.
// JSON: {"caseName": {payload}}, an unlabelled payload value under "_0".

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/InputKinds.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "CVNKit/Models/TaggedUnion.hpp"

namespace cvn {

// The coarse family of a trigger, one per case in the same order.
enum class TriggerCategory { trackpad, magicMouse, mouse, keyboard, keySequence, drawing, automation };

template <>
struct RawValues<TriggerCategory> {
    static constexpr std::string_view typeName = "TriggerCategory";
    static constexpr std::array table = {
        std::pair{TriggerCategory::trackpad, std::string_view("trackpad")},
        std::pair{TriggerCategory::magicMouse, std::string_view("magicMouse")},
        std::pair{TriggerCategory::mouse, std::string_view("mouse")},
        std::pair{TriggerCategory::keyboard, std::string_view("keyboard")},
        std::pair{TriggerCategory::keySequence, std::string_view("keySequence")},
        std::pair{TriggerCategory::drawing, std::string_view("drawing")},
        std::pair{TriggerCategory::automation, std::string_view("automation")},
    };
};

constexpr std::string_view id(TriggerCategory value) { return rawValue(value); }

class TriggerKind : public TaggedUnion<TriggerKind> {
    friend class TaggedUnion<TriggerKind>;

public:
    struct TrackpadGesture {
        TrackpadGestureType gesture = TrackpadGestureType::twoFingerSwipeLeft;  // "_0"
        bool operator==(const TrackpadGesture&) const = default;
    };
    struct MagicMouseGesture {
        MagicMouseGestureType gesture = MagicMouseGestureType::singleFingerTapCenter;  // "_0"
        bool operator==(const MagicMouseGesture&) const = default;
    };
    struct MouseButton {
        MouseButtonType button = MouseButtonType::middle;
        CVNModifierFlags modifiers;
        bool operator==(const MouseButton&) const = default;
    };
    struct KeyboardShortcut {
        KeyboardShortcutSpec shortcut;  // "_0"; its press mode is part of the chord
        bool operator==(const KeyboardShortcut&) const = default;
    };
    struct KeySequence {
        std::string sequence;
        bool operator==(const KeySequence&) const = default;
    };
    struct DrawingGesture {
        std::string templateName;
        bool operator==(const DrawingGesture&) const = default;
    };
    struct AutomationEvent {
        AutomationEventType event = AutomationEventType::appLaunched;  // "_0"
        std::optional<std::int64_t> intervalSeconds;                   // the period of a periodic timer
        bool operator==(const AutomationEvent&) const = default;
    };

    // Alternatives in case order: index() is the case's position.
    using Value = std::variant<TrackpadGesture, MagicMouseGesture, MouseButton, KeyboardShortcut, KeySequence,
                               DrawingGesture, AutomationEvent>;

    // The case names, in case order: the JSON keys.
    static constexpr std::array<std::string_view, 7> caseNames = {
        "trackpadGesture", "magicMouseGesture", "mouseButton",     "keyboardShortcut",
        "keySequence",     "drawingGesture",    "automationEvent",
    };

    // The first case with its default payload (readers start from a default value).
    TriggerKind() : value_(TrackpadGesture{}) {}
    template <CaseOf<Value> Case>
    TriggerKind(Case&& value) : value_(std::forward<Case>(value)) {}

    static TriggerKind trackpadGesture(TrackpadGestureType gesture) { return TrackpadGesture{gesture}; }
    static TriggerKind magicMouseGesture(MagicMouseGestureType gesture) { return MagicMouseGesture{gesture}; }
    static TriggerKind mouseButton(MouseButtonType button, CVNModifierFlags modifiers) {
        return MouseButton{button, modifiers};
    }
    static TriggerKind keyboardShortcut(KeyboardShortcutSpec shortcut) { return KeyboardShortcut{std::move(shortcut)}; }
    static TriggerKind keySequence(std::string sequence) { return KeySequence{std::move(sequence)}; }
    static TriggerKind drawingGesture(std::string templateName) { return DrawingGesture{std::move(templateName)}; }
    static TriggerKind automationEvent(AutomationEventType event, std::optional<std::int64_t> intervalSeconds = {}) {
        return AutomationEvent{event, intervalSeconds};
    }

    TriggerCategory category() const;
    // The one-line English summary shown with the rule.
    std::string summaryTitle() const;

    std::size_t hashValue() const;

    bool operator==(const TriggerKind&) const = default;

private:
    Value value_;
};

// Strict: exactly one case key; every payload value but "intervalSeconds" is required.
template <>
struct JsonCoder<TriggerKind> {
    static void encode(Encoder& e, const TriggerKind& v);
    static TriggerKind decode(Decoder& d);
};

}  // namespace cvn

template <>
struct std::hash<cvn::TriggerKind> {
    std::size_t operator()(const cvn::TriggerKind& trigger) const { return trigger.hashValue(); }
};
