#pragma once
// Keyboard-shortcut rules: which rules a key chord may fire, and, key event by key event, whether a rule fires
// (at once, after 280 ms, after 450 ms, by press mode) and whether the event is swallowed.
//
// Per chord (S a single-press rule, D a double-tap rule, L a long-press rule):
//   S alone fires at the key down; with D it waits 280 ms for a second press, which fires D instead.
//   D fires at a second key down within 0.28 s of the first (key ups play no part).
//   L fires 450 ms after the key down while the key is held; its key up is then swallowed.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Input/RuleSet.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "CVNKit/Platform/InputEvent.hpp"
#include "CVNKit/Platform/InputTap.hpp"

namespace cvn {

namespace KeyboardMatcher {

// The enabled keyboard-shortcut rules on exactly this key and these modifiers whose context applies, in list
// order: the app-specific ones if there are any, else the global ones. They point into `rules`.
std::vector<const TriggerRule*> matchRules(std::uint16_t keyCode, CVNModifierFlags modifiers, const RuleSet& rules,
                                          const ContextSnapshot& context);

// The first rule of each press mode among matchRules' answer: what a key down on the chord may fire.
struct PressModeRules {
    const TriggerRule* singlePress = nullptr;
    const TriggerRule* doubleTap = nullptr;
    const TriggerRule* longPress = nullptr;
    bool empty() const { return !singlePress && !doubleTap && !longPress; }
};
PressModeRules pressModeRules(std::uint16_t keyCode, CVNModifierFlags modifiers, const RuleSet& rules,
                              const ContextSnapshot& context);

// The chords of the enabled keyboard-shortcut rules, once each in list order: what the tap may need to swallow.
std::vector<InterestItem> interest(const RuleSet& rules);

}  // namespace KeyboardMatcher

class KeyboardEngine {
public:
    using TriggerHandler = std::function<void(const TriggerRule& rule)>;

    static constexpr Duration kDoubleTapWindow = std::chrono::milliseconds(280);
    static constexpr Duration kSinglePressDelay = std::chrono::milliseconds(280);
    static constexpr Duration kLongPressDuration = std::chrono::milliseconds(450);

    // Delayed fires run on `executor`, which must outlive the engine; double taps and delays are timed on its
    // clock's monotonic time. `onTrigger` is called on the caller's thread for immediate fires and on the executor
    // for delayed ones, never with the engine's lock held.
    KeyboardEngine(Executor& executor, TriggerHandler onTrigger);
    // Pending delayed fires are dropped.
    ~KeyboardEngine();
    KeyboardEngine(const KeyboardEngine&) = delete;
    KeyboardEngine& operator=(const KeyboardEngine&) = delete;

    // While recording a shortcut nothing fires and nothing is swallowed, delayed fires included.
    void setRecordingMode(bool recording);
    bool isRecording() const;

    // Key down, key up or flags changed; `modifiers` already carry the Hyper bits while the Hyper key is held.
    // True when the caller must swallow the event.
    bool handleKeyEvent(InputEventType type, std::uint16_t keyCode, CVNModifierFlags modifiers, bool isAutoRepeat,
                        const RuleSet& rules, const ContextSnapshot& context);

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace cvn
