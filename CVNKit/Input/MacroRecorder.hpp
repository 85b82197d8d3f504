#pragma once
// The progress of a rule recording by example: the user performs a trigger, then an action, and
// the pair becomes a new one-step rule. Holds only the progress; captures no input itself.
// Main thread only: no lock, the application moves captured input there first.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/ActionKind.hpp"
#include "CVNKit/Models/TaggedUnion.hpp"
#include "CVNKit/Models/TriggerKind.hpp"
#include "CVNKit/Models/TriggerRule.hpp"

namespace cvn {

class MacroRecorder {
public:
    class Phase : public TaggedUnion<Phase> {
        friend class TaggedUnion<Phase>;

    public:
        struct Idle {
            bool operator==(const Idle&) const = default;
        };
        struct RecordingTrigger {
            bool operator==(const RecordingTrigger&) const = default;
        };
        struct RecordingAction {
            TriggerKind trigger;
            bool operator==(const RecordingAction&) const = default;
        };
        struct Ready {
            TriggerKind trigger;
            ActionKind action;
            bool operator==(const Ready&) const = default;
        };

        // Alternatives in case order.
        using Value = std::variant<Idle, RecordingTrigger, RecordingAction, Ready>;

        Phase() : value_(Idle{}) {}
        template <CaseOf<Value> Case>
        Phase(Case&& value) : value_(std::forward<Case>(value)) {}

        static Phase idle() { return Idle{}; }
        static Phase recordingTrigger() { return RecordingTrigger{}; }
        static Phase recordingAction(TriggerKind trigger) { return RecordingAction{std::move(trigger)}; }
        static Phase ready(TriggerKind trigger, ActionKind action) {
            return Ready{std::move(trigger), std::move(action)};
        }

        bool operator==(const Phase&) const = default;

    private:
        Value value_;
    };

    MacroRecorder() = default;
    MacroRecorder(const MacroRecorder&) = delete;
    MacroRecorder& operator=(const MacroRecorder&) = delete;

    const Phase& phase() const { return phase_; }
    // Notifies observers only when the phase actually changes.
    void setPhase(Phase phase);

    bool isListeningForTrigger() const { return phase_.is<Phase::RecordingTrigger>(); }
    bool isListeningForActionShortcut() const { return phase_.is<Phase::RecordingAction>(); }

    void startRecording() { setPhase(Phase::recordingTrigger()); }
    void cancel() { setPhase(Phase::idle()); }

    // Only while waiting for the trigger; otherwise ignored, so the first capture stands.
    void captureTrigger(TriggerKind trigger);
    // Only while waiting for the action; otherwise ignored.
    void captureAction(ActionKind action);

    // A new enabled one-step rule from the captured pair, or nothing unless ready. A blank custom
    // name gives "<trigger> → <action>"; a non-empty bundle identifier limits the rule to that
    // application. Each call makes fresh identifiers; the phase is left as it is.
    std::optional<TriggerRule> buildRule(const std::optional<std::string>& customName = std::nullopt,
                                         const std::optional<std::string>& bundleID = std::nullopt) const;

    [[nodiscard]] ObserverToken addObserver(std::function<void()> observer) {
        return observers_.add(std::move(observer));
    }
    bool removeObserver(ObserverToken token) { return observers_.remove(token); }
    [[nodiscard]] ScopedObserver addScopedObserver(std::function<void()> observer) {
        return observers_.addScoped(std::move(observer));
    }

private:
    Phase phase_;
    ObserverList<> observers_;
};

}  // namespace cvn
