#pragma once
// The Hyper key: one chosen key (Caps Lock unless set otherwise) that, while held, presses every other key with
// control, option, shift and command at once; tapped alone (released within 0.25 s, nothing pressed meanwhile) it
// can send Escape instead. The tap limit is a clock reading at the release, not a timer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Models/HyperKeyConfig.hpp"
#include "CVNKit/Platform/InputTap.hpp"

namespace cvn {

inline constexpr const char* kHyperKeyErrorDomain = "CVNHyperKey";

// What one decision means for the event.
enum class HyperKeyVerdict : int {
    pass = 0,           // not the Hyper key's business
    swallow = 1,        // the source key's own event
    addHyperFlags = 2,  // a key pressed while the Hyper key is held: it goes on with the four modifiers added
    sendEscape = 3,     // the tap of the source key: swallow it and post Escape
};

class HyperKeyEngine {
public:
    static constexpr Duration kTapLimit = std::chrono::milliseconds(250);
    // Control, option, shift and command: CVNModifierFlags::hyper as event flags.
    static constexpr std::uint64_t kHyperFlags = 0x1E0000;
    static_assert(kHyperFlags == CVNModifierFlags::hyper.cgEventFlags());
    static constexpr std::uint16_t kEscapeKeyCode = 53;

    // Posts Escape through `tap`; times taps on `clock`'s monotonic time. Both must outlive the engine.
    HyperKeyEngine(InputTap& tap, const Clock& clock);

    // Disabling also ends a hold in progress.
    void updateConfig(const HyperKeyConfig& config);
    HyperKeyConfig config() const;

    // The source key is down.
    bool isHyperActive() const;

    // The source key, whatever the modifiers, while the engine is on: what the tap must be able to swallow.
    std::vector<InterestItem> interest() const;

    // The decision for one key event, taken under the engine's lock; it updates the hold.
    HyperKeyVerdict decide(InputEventType type, std::uint16_t keyCode);

    // Acts on a verdict for the event: adds the flags in place (passChanged), or, where the event cannot be changed
    // in flight but can be swallowed, swallows it and posts the same key with the flags added, tagged CVNH; where
    // it can be neither, passes it as it is (rules still see the Hyper chord through isHyperActive). Sends Escape
    // for a tap.
    TapVerdict apply(HyperKeyVerdict verdict, InputEvent& event);

    // The whole step for a key event: the program's own CVNH events and non-key events pass untouched, every other
    // key event is decided and acted on.
    TapVerdict processEvent(InputEvent& event);

    // Posts an Escape key down and key up, both tagged CVNH. False when a post failed. A key up that fails is tried
    // once more; if that fails too, Escape would stay down in the applications: the failure is reported and every
    // key the engine holds down is released.
    bool postEscape();

    // Told, on the thread that posted, when a key the engine pressed could not be released. Any thread; the reporter
    // must not call back into the engine's configuration.
    void setFailureReporter(std::function<void(const Error&)> reporter);
    // The keys the engine has posted down and not yet up.
    std::vector<std::uint16_t> keysHeldDown() const;

private:
    struct State {
        HyperKeyConfig config;
        bool isHyperHeld = false;
        bool usedChordWhileHeld = false;
        Duration pressTimestamp{};  // monotonic
        std::vector<std::uint16_t> postedDown;
        std::shared_ptr<const std::function<void(const Error&)>> reporter;
    };

    // A tagged key event; a successful post is counted in postedDown.
    Status post(const KeyboardPost& post);
    void releaseEverythingHeld();

    InputTap& tap_;
    const Clock& clock_;
    Guarded<State> state_;
};

}  // namespace cvn
