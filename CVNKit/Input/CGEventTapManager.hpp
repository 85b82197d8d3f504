#pragma once
// The program's one session-wide event tap and the routing of every event it sees: which engine or callback gets
// the event, in a fixed order, and whether it goes on, goes on changed or is swallowed. It runs no actions; what it
// recognises leaves through the twelve callbacks.
//
// Threads: the backend owns the tap thread and calls the routing there, one event at a time. The update operations,
// start() and stop() belong to the main thread. The state is copied under its lock once per event (the rule set is
// one immutable shared object, so the copy is a few reference counts) and no callback runs with the lock held.
//
// The manager is held by shared_ptr (create()); the tap holds it weakly. Destroying it stops the tap, from any
// thread, the tap thread included.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Input/EdgeSliderEngine.hpp"
#include "CVNKit/Input/HyperKeyEngine.hpp"
#include "CVNKit/Input/KeyCodeDisplay.hpp"
#include "CVNKit/Input/KeyboardEngine.hpp"
#include "CVNKit/Input/RuleSet.hpp"
#include "CVNKit/Input/ScrollEngine.hpp"
#include "CVNKit/Models/AppContext.hpp"
#include "CVNKit/Models/InputKinds.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"
#include "CVNKit/Platform/InputTap.hpp"

namespace cvn {

class CGEventTapManager final : public std::enable_shared_from_this<CGEventTapManager> {
public:
    // Each may be called from any thread; only onTriggerRule is required, an absent one is skipped (and for the
    // three Bool ones the event passes).
    struct Callbacks {
        std::function<void(const TriggerRule&)> onTriggerRule;
        std::function<void(Point, std::uint64_t flags)> onMouseMoved;
        std::function<void(Point, std::uint64_t flags)> onMouseDown;
        std::function<bool(InputEventType, Point, std::uint64_t flags)> onMouseDragged;
        std::function<bool(InputEventType, Point, std::uint64_t flags)> onMouseUp;
        std::function<bool(InputEventType, Point)> onRightMouseDrag;
        std::function<void(const std::string&)> onTypedCharacter;
        std::function<void()> onClearKeySequenceBuffer;
        std::function<void(const KeyboardShortcutSpec&)> onShortcutRecorded;
        std::function<void(MouseButtonType, CVNModifierFlags)> onMouseButtonRecorded;
        std::function<void(EdgeSide, bool increase)> onEdgeSliderStep;
        // True once the tap runs, false when it could not be made or stopped for good; status() tells the rest.
        std::function<void(bool)> onTapStatusChanged;

        Callbacks() = default;
        explicit Callbacks(std::function<void(const TriggerRule&)> trigger) : onTriggerRule(std::move(trigger)) {}
    };

    // What the application can show about the tap.
    struct TapStatus {
        bool isRunning = false;
        std::optional<Error> lastError;     // why the latest start() failed, or why the tap stopped
        std::vector<InterestItem> refused;  // input the backend could not take (another program holds it)
        std::vector<InterestAnswer> partlyRefused;  // taken, but not in every lock state (refusedLockStates)

        bool operator==(const TapStatus&) const = default;
    };

    struct Services {
        InputTap& tap;
        Executor& executor;  // the keyboard engine's delayed fires
        const Clock& clock;  // Hyper-key taps
        Executor* scrollTicks = nullptr;  // the glide; null: a queue of the manager's own
    };

    // The event types the tap asks for (other-mouse-dragged is not among them).
    static constexpr InputEventMask kEventMask = eventMask({
        InputEventType::leftMouseDown, InputEventType::leftMouseUp, InputEventType::rightMouseDown,
        InputEventType::rightMouseUp, InputEventType::mouseMoved, InputEventType::leftMouseDragged,
        InputEventType::rightMouseDragged, InputEventType::keyDown, InputEventType::keyUp,
        InputEventType::flagsChanged, InputEventType::scrollWheel, InputEventType::otherMouseDown,
        InputEventType::otherMouseUp,
    });

    static std::shared_ptr<CGEventTapManager> create(Services services, Callbacks callbacks);
    ~CGEventTapManager();
    CGEventTapManager(const CGEventTapManager&) = delete;
    CGEventTapManager& operator=(const CGEventTapManager&) = delete;

    // Starts the tap unless one runs; overlapping calls make one tap. Reports through onTapStatusChanged (true, or
    // false once per failed call, and the next call tries again). True when a tap runs afterwards.
    bool start();
    // Removes the tap and stops the glide; a later start() makes a new tap.
    void stop();
    bool isRunning() const;
    TapStatus status() const;

    // Runs `change` on the stored callbacks under the state lock; it must not call out.
    void updateCallbacks(const std::function<void(Callbacks&)>& change);
    // The set is shared with the other engines, not copied.
    void updateRuleSet(RuleSet rules);
    void updateRules(std::vector<TriggerRule> rules);
    // The rules the tap matches now (a shared copy).
    RuleSet currentRules() const;
    void updateEngineEnabled(bool enabled);
    void updateContext(ContextSnapshot context);
    void setShortcutRecording(bool recording);

    // Section pushes that change what the tap must take; each declares the interest again.
    void updateHyperKeyConfig(const HyperKeyConfig& config);
    void updateScrollConfig(const ScrollConfig& config);
    void updateEdgeSliders(const EdgeSlidersConfig& config, std::vector<ScreenEdgeBounds> screens);

    ScrollEngine& scrollEngine() { return scrollEngine_; }
    EdgeSliderEngine& edgeSliderEngine() { return edgeSliderEngine_; }
    HyperKeyEngine& hyperKeyEngine() { return hyperKeyEngine_; }

    // The input the tap must be able to take for the current rules, sections and recording.
    std::vector<InterestItem> currentInterest() const;

    // The routing of one event, as the tap runs it on its thread.
    TapVerdict handleEvent(InputEvent& event);

    // What a key down types, for the typed-sequence detector: nothing with command or control held, nothing for
    // control characters; at most 8 UTF-16 units.
    static std::optional<std::string> extractPrintableCharacter(const InputEvent& event, CVNModifierFlags modifiers);

private:
    struct Passkey {};

public:
    CGEventTapManager(Passkey, Services services, Callbacks callbacks);

private:
    struct State {
        bool isEnabled = true;
        RuleSet rules;
        std::shared_ptr<const ContextSnapshot> activeContext = std::make_shared<const ContextSnapshot>();
        bool isRecordingShortcut = false;
        std::shared_ptr<const Callbacks> callbacks;
        std::shared_ptr<ActiveTap> tap;  // the tap runs exactly while this is set
        std::optional<Error> lastError;
        std::vector<InterestItem> refused;
        std::vector<InterestAnswer> partlyRefused;
    };
    struct Snapshot {
        bool isEnabled;
        RuleSet rules;
        std::shared_ptr<const ContextSnapshot> context;
        bool isRecording;
        std::shared_ptr<const Callbacks> callbacks;
    };

    Snapshot snapshot() const;
    void refreshInterest();
    TapVerdict routeKey(InputEvent& event, const Snapshot& s);
    TapVerdict routeScroll(InputEvent& event, const Snapshot& s);
    TapVerdict routeOtherMouseDown(InputEvent& event, const Snapshot& s);
    void fire(const Snapshot& s, const TriggerRule& rule) const;

    InputTap& tap_;
    std::shared_ptr<Guarded<State>> state_;  // shared: the keyboard engine's delayed fires hold it weakly
    std::mutex lifecycle_;                   // start() and stop() one at a time
    std::mutex interestLock_;                // interest declarations in order
    std::unique_ptr<SerialQueue> ownScrollQueue_;
    ScrollEngine scrollEngine_;
    EdgeSliderEngine edgeSliderEngine_;
    HyperKeyEngine hyperKeyEngine_;
    KeyboardEngine keyboardEngine_;
};

}  // namespace cvn
