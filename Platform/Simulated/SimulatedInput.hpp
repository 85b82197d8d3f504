#pragma once
// The simulated desktop's keyboard, mouse and scroll input behind the InputTap port. Tests play the user (keyDown,
// buttonDown, scrollWheel…), the program taps and posts through the port, and systemEvents() shows what reached
// the system after the tap.
//
// Threads: the tap's callback runs on the backend's own tap thread ("com.corvane.eventtap"), one event at a time.
// Every event, the user's and the program's posts alike, joins one queue that the tap thread works through in
// order; what the callback posts while it handles an event goes after that event. The user's calls return once
// their event and everything queued before it or because of it has been through (called on the tap thread they
// only queue). Posts return at once; settle() waits for them.
//
// Modes:
//   full  the tap may swallow and change anything and post pixel scrolls (a desktop that hands over the devices).
//   x11   as on a shared X11 desktop: only input the tap's interest took can be swallowed, nothing can be changed in
//         flight, and scrolls can be posted in lines only. A taken key chord holds the keyboard from its press to
//         its release, a taken button the mouse until its release (as X11 grabs do), so everything in between can
//         be swallowed too. Continuous (pixel) scrolling can never be swallowed. Items another program holds
//         (holdForOtherProgram) are refused; the tap still sees that input, but it reaches the system whatever the
//         callback answers.
//
// Keys follow a US layout: modifier keys (54-63) make flags-changed events and set the flags of later events,
// caps lock toggles on each press; other keys make key downs and ups carrying the text the key types. A stepped
// wheel notch is one line and 10 points.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Platform/InputTap.hpp"

namespace cvn::sim {

enum class SimulatedTapMode { full, x11 };

class SimulatedInput final : public InputTap {
public:
    static constexpr double kPointsPerLine = 10;

    explicit SimulatedInput(SimulatedTapMode mode = SimulatedTapMode::full);
    // Stops the tap thread; events still queued are dropped. Taps made here must be gone first.
    ~SimulatedInput() override;
    SimulatedInput(const SimulatedInput&) = delete;
    SimulatedInput& operator=(const SimulatedInput&) = delete;

    // The port.
    InputTapCapabilities capabilities() const override;
    Result<std::unique_ptr<ActiveTap>> createTap(InputEventMask mask, TapCallback callback) override;
    Status postKeyboard(const KeyboardPost& post) override;
    Status postMouse(const MousePost& post) override;
    Status postScroll(const ScrollPost& post) override;

    // The session.
    SimulatedTapMode mode() const { return mode_; }
    void setTapPermitted(bool permitted);
    // Another program holds this interest item: the x11 mode refuses it from the next setInterest on.
    void holdForOtherProgram(const InterestItem& item);
    // Called on the tap thread with each event that reaches the system: where a larger simulated desktop takes
    // its input from.
    void setSystemSink(std::function<void(const InputEvent&)> sink);

    // The user.
    void keyDown(std::uint16_t keyCode);
    void keyUp(std::uint16_t keyCode);
    void typeKey(std::uint16_t keyCode);  // down, then up
    void autoRepeat(std::uint16_t keyCode);
    // Presses and releases the modifier keys (the left ones) until exactly these are held.
    void holdModifiers(CVNModifierFlags modifiers);
    void moveMouse(Point location);  // a drag while a button is down
    void buttonDown(std::int64_t buttonNumber);
    void buttonUp(std::int64_t buttonNumber);
    void clickButton(std::int64_t buttonNumber);
    // A stepped wheel; a horizontal notch is a wheel tilt.
    void scrollWheel(std::int64_t linesY, std::int64_t linesX = 0);
    // A trackpad or another continuous device.
    void scrollContinuous(double pointsY, double pointsX = 0, ScrollPhase phase = ScrollPhase::changed,
                          MomentumPhase momentum = MomentumPhase::none);
    // An event exactly as given (flags, location, tag), through the tap like the user's own. A flags-changed
    // event counts as a key's press when the flags hold that key's modifier.
    void inject(InputEvent event);
    // The system switches the tap off (tapDisabledByTimeout or tapDisabledByUserInput) and tells the callback.
    void disableTap(InputEventType notification);

    // Waits until everything queued so far has been through the tap. Does nothing on the tap thread.
    void settle();

    // What reached the system after the tap, oldest first.
    std::vector<InputEvent> systemEvents() const;
    std::vector<InputEvent> takeSystemEvents();
    // What the program posted, as the tap first saw it.
    std::vector<InputEvent> postedEvents() const;
    // Verdicts the backend could not honour (x11): swallows of input it had not taken and changes in flight. Those
    // events reached the system as they came.
    std::size_t refusedSwallowCount() const;
    std::size_t refusedChangeCount() const;
    std::uint64_t currentFlags() const;
    Point pointer() const;
    bool hasTap() const;
    bool isTapEnabled() const;
    // The tap's interest as last declared, each with its answer.
    std::vector<InterestAnswer> interest() const;

private:
    class Tap;
    enum class Motion { none, press, release };
    struct Queued {
        InputEvent event;
        Motion motion = Motion::none;
    };
    struct TapRecord {
        std::uint64_t id = 0;
        InputEventMask mask = 0;
        std::shared_ptr<TapCallback> callback;
        bool enabled = true;
        std::vector<InterestAnswer> interest;
    };
    struct State {
        bool permitted = true;
        std::optional<TapRecord> tap;
        std::uint64_t nextTapId = 1;
        std::vector<InterestItem> heldByOthers;
        std::deque<Queued> pending;
        bool draining = false;
        std::set<std::uint16_t> heldKeys;
        bool capsLockOn = false;
        Point pointer;
        std::set<std::int64_t> heldButtons;
        std::optional<std::uint16_t> keyboardHeldBy;  // x11: the taken key whose release ends the hold
        std::optional<std::int64_t> mouseHeldBy;      // x11: the taken button whose release ends the hold
        std::vector<InputEvent> system;
        std::vector<InputEvent> posted;
        std::size_t refusedSwallows = 0;
        std::size_t refusedChanges = 0;
        std::shared_ptr<std::function<void(const InputEvent&)>> sink;
    };

    // The user's input: queued, then waited for.
    void play(Queued item);
    void enqueue(Queued item);
    void drain();
    void deliver(Queued item);
    bool swallowableOnX11(State& s, const InputEvent& event, Motion motion) const;
    void endHolds(State& s, const InputEvent& event, Motion motion) const;
    static std::uint64_t flagsOf(const State& s);
    InputEvent userEvent(const State& s, InputEventType type) const;

    // Tap handles call these.
    void removeTap(std::uint64_t id);
    void setTapEnabled(std::uint64_t id, bool enabled);
    bool tapEnabled(std::uint64_t id) const;
    std::vector<InterestAnswer> setInterest(std::uint64_t id, std::vector<InterestItem> items);

    const SimulatedTapMode mode_;
    Guarded<State> state_;
    SerialQueue queue_;  // last: its thread stops before the state goes
};

}  // namespace cvn::sim
