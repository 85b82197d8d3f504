#pragma once
// Scrolling of stepped (wheel) mice: reversed, scaled, and each notch replaced by a glide of pixel scrolls posted
// every 8 ms. Trackpads and every device that scrolls continuously or in phases are left alone, and so are the
// engine's own events (tagged CVNS).
//
// Where the backend cannot change an event in flight, an adjusted notch is swallowed and posted again, adjusted
// and tagged; where it cannot post pixel scrolls there is no glide, and notches are adjusted like that instead;
// where the event can be neither changed nor swallowed it goes on as it came.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Models/ScrollConfig.hpp"
#include "CVNKit/Platform/InputTap.hpp"

namespace cvn {

struct ScrollDeltaResult {
    double deltaY = 0;
    double deltaX = 0;
    bool isContinuous = false;
    bool shouldSmoothInterpolate = false;

    bool operator==(const ScrollDeltaResult&) const = default;
};

namespace ScrollEngineMath {

// True when all three are zero: a stepped external wheel.
bool isExternalSteppedMouse(std::int64_t isContinuousField, std::int64_t momentumPhase, std::int64_t scrollPhase);

ScrollDeltaResult transformScroll(double rawDeltaY, double rawDeltaX, bool isExternalMouse, const ScrollConfig& config);

// 1 - (1 - t)³ with t clamped to 0…1.
double easeOutCubic(double t);

// `frameCount` shares of the total along the ease-out curve (one share below 2 frames); they add up to the total.
std::vector<double> distributeSmoothDeltas(double totalPixels, int frameCount);

// Nearest whole number, halves away from zero, limited to the field's range; none for a value that is not a number.
std::optional<std::int64_t> lineField(double value);
std::optional<std::int32_t> pixelField(double value);

}  // namespace ScrollEngineMath

class ScrollEngine {
public:
    // The queue the owner runs the ticks on.
    static constexpr const char* kQueueLabel = "com.corvane.smoothscroll";
    static constexpr Duration kTickInterval = std::chrono::milliseconds(8);
    static constexpr Duration kTickLeeway = std::chrono::milliseconds(2);
    static constexpr double kTickShare = 0.24;      // of what is pending, posted per tick
    static constexpr double kRestThreshold = 0.25;  // pixels; what is left at or below it is posted whole

    // Ticks run on `tickExecutor` and post through `tap`; both must outlive the engine.
    ScrollEngine(Executor& tickExecutor, InputTap& tap);
    // Stops the ticks.
    ~ScrollEngine();
    ScrollEngine(const ScrollEngine&) = delete;
    ScrollEngine& operator=(const ScrollEngine&) = delete;

    void updateConfig(const ScrollConfig& config);
    ScrollConfig config() const;

    // Starts the ticks, once. A backend that cannot post pixel scrolls never has a glide, and gets no ticks.
    void start();
    // Ends the ticks and drops what is pending.
    void stop();
    bool isRunning() const;

    // pass, passChanged (the line deltas rewritten in place) or swallow (the glide, or the re-posted notch, takes
    // over).
    TapVerdict handleScrollEvent(InputEvent& event);

    // Stepped wheel scrolling while anything adjusts it: what the tap must be able to swallow where it cannot
    // change events.
    std::vector<InterestItem> interest() const;

    // What the glide still has to scroll, vertical then horizontal.
    std::pair<double, double> pendingPixels() const;

private:
    struct State {
        ScrollConfig config;
        double pendingPixelsY = 0;
        double pendingPixelsX = 0;
    };
    struct Core {
        Core(Executor& e, InputTap& t) : executor(e), tap(t) {}
        void tick();
        Executor& executor;
        InputTap& tap;
        Guarded<State> state;
    };

    std::shared_ptr<Core> core_;  // the ticks hold it weakly
    const InputTapCapabilities capabilities_;
    Guarded<Cancellable> timer_;  // start() and stop() alone
};

}  // namespace cvn
