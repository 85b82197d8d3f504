#include "CVNKit/Models/TriggerKind.hpp"

#include "CVNKit/Foundation/Hashing.hpp"

namespace cvn {

TriggerCategory TriggerKind::category() const {
    static_assert(std::variant_size_v<Value> == RawValues<TriggerCategory>::table.size());
    return RawValues<TriggerCategory>::table[value_.index()].first;
}

std::string TriggerKind::summaryTitle() const {
    return std::visit(
        Overloaded{
            [](const TrackpadGesture& c) { return std::string(displayName(c.gesture)); },
            [](const MagicMouseGesture& c) { return std::string(displayName(c.gesture)); },
            [](const MouseButton& c) { return c.modifiers.displayString() + std::string(displayName(c.button)); },
            [](const KeyboardShortcut& c) { return c.shortcut.displayString(); },
            [](const KeySequence& c) { return "Sequence: " + c.sequence; },
            [](const DrawingGesture& c) { return "Draw: " + c.templateName; },
            // The interval is not shown.
            [](const AutomationEvent& c) { return std::string(displayName(c.event)); },
        },
        value_);
}

std::size_t TriggerKind::hashValue() const {
    std::size_t payload =
        std::visit(Overloaded{
                       [](const TrackpadGesture& c) { return hashValues(c.gesture); },
                       [](const MagicMouseGesture& c) { return hashValues(c.gesture); },
                       [](const MouseButton& c) { return hashValues(c.button, c.modifiers); },
                       [](const KeyboardShortcut& c) { return hashValues(c.shortcut); },
                       [](const KeySequence& c) { return hashValues(c.sequence); },
                       [](const DrawingGesture& c) { return hashValues(c.templateName); },
                       [](const AutomationEvent& c) { return hashValues(c.event, c.intervalSeconds); },
                   },
                   value_);
    return hashValues(value_.index(), payload);
}

void JsonCoder<TriggerKind>::encode(Encoder& e, const TriggerKind& v) {
    auto o = e.unionCase(v.caseName());
    std::visit(Overloaded{
                   [&](const TriggerKind::TrackpadGesture& c) { o.field("_0", c.gesture); },
                   [&](const TriggerKind::MagicMouseGesture& c) { o.field("_0", c.gesture); },
                   [&](const TriggerKind::MouseButton& c) {
                       o.field("button", c.button);
                       o.field("modifiers", c.modifiers);
                   },
                   [&](const TriggerKind::KeyboardShortcut& c) { o.field("_0", c.shortcut); },
                   [&](const TriggerKind::KeySequence& c) { o.field("sequence", c.sequence); },
                   [&](const TriggerKind::DrawingGesture& c) { o.field("templateName", c.templateName); },
                   [&](const TriggerKind::AutomationEvent& c) {
                       o.field("_0", c.event);
                       o.optionalField("intervalSeconds", c.intervalSeconds);
                   },
               },
               v.value());
}

TriggerKind JsonCoder<TriggerKind>::decode(Decoder& d) {
    auto found = d.unionCase(TriggerKind::caseNames, "TriggerKind");
    if (!found) return {};
    auto& [index, o] = *found;
    switch (index) {
        case 0: return TriggerKind::TrackpadGesture{o.required<TrackpadGestureType>("_0")};
        case 1: return TriggerKind::MagicMouseGesture{o.required<MagicMouseGestureType>("_0")};
        case 2: {
            TriggerKind::MouseButton c;
            o.required("button", c.button);
            o.required("modifiers", c.modifiers);
            return c;
        }
        case 3: return TriggerKind::KeyboardShortcut{o.required<KeyboardShortcutSpec>("_0")};
        case 4: return TriggerKind::KeySequence{o.required<std::string>("sequence")};
        case 5: return TriggerKind::DrawingGesture{o.required<std::string>("templateName")};
        case 6: {
            TriggerKind::AutomationEvent c;
            o.required("_0", c.event);
            o.optional("intervalSeconds", c.intervalSeconds);
            return c;
        }
        default: return {};
    }
}

}  // namespace cvn
