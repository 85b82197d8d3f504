#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Input/GestureRecognizer.hpp"

namespace cvn {

void PrintTo(const RecognizedGesture& gesture, std::ostream* os) {
    *os << gesture.description();
}

namespace {

using namespace std::chrono_literals;
using K = TouchDeviceKind;
using T = TrackpadGestureType;
using M = MagicMouseGestureType;

RecognizedGesture tp(T g) {
    return RecognizedGesture::trackpad(g);
}
RecognizedGesture mm(M g) {
    return RecognizedGesture::magicMouse(g);
}

struct Finger {
    std::int32_t id;
    double x;
    double y;
    TouchPhase phase = TouchPhase::touching;
};

// One frame: its time in milliseconds, its device and its fingers (none: everything lifted).
struct Step {
    int ms;
    std::vector<Finger> fingers;
    K kind = K::trackpad;
};

TouchFrame frameOf(const Step& step, Duration base = {}) {
    TouchFrame frame{step.kind, base + std::chrono::milliseconds(step.ms), {}};
    for (const auto& f : step.fingers) frame.contacts.push_back({f.id, f.x, f.y, 0, 0, 0, 0, f.phase});
    return frame;
}

struct Fired {
    std::size_t frame;  // index of the step that returns the gesture
    RecognizedGesture gesture;
    bool operator==(const Fired&) const = default;
};

void PrintTo(const Fired& f, std::ostream* os) {
    *os << "frame " << f.frame << ": " << f.gesture.description();
}

struct Case {
    std::string name;
    std::vector<Step> steps;
    std::vector<Fired> expected;  // every other frame returns nothing
    GestureRecognizer::Thresholds thresholds{};
    Duration base{};  // added to every frame time
};

// n fingers side by side, 0.1 apart, starting at (x, y).
std::vector<Finger> row(int n, double x, double y, int firstId = 1) {
    std::vector<Finger> fingers;
    for (int i = 0; i < n; ++i) fingers.push_back({firstId + i, x + 0.1 * i, y});
    return fingers;
}

std::vector<Finger> moved(std::vector<Finger> fingers, double dx, double dy) {
    for (auto& f : fingers) {
        f.x += dx;
        f.y += dy;
    }
    return fingers;
}

// Land, move half way, move the whole way, lift: a swipe fires at the third frame.
std::vector<Step> swipeSteps(K kind, int n, double dx, double dy, int startMs = 0) {
    auto start = row(n, 0.35, 0.5);
    return {
        {startMs, start, kind},
        {startMs + 50, moved(start, dx / 2, dy / 2), kind},
        {startMs + 100, moved(start, dx, dy), kind},
        {startMs + 150, {}, kind},
    };
}

Case swipe(std::string name, K kind, int n, double dx, double dy, RecognizedGesture g) {
    return {std::move(name), swipeSteps(kind, n, dx, dy), {{2, g}}};
}

// n fingers land at (x, y) and lift after `ms`.
std::vector<Step> tapSteps(K kind, int n, double x, double y, int ms, int startMs = 0) {
    return {{startMs, row(n, x, y), kind}, {startMs + ms, {}, kind}};
}

Case tap(std::string name, K kind, int n, double x, double y, std::optional<RecognizedGesture> g) {
    Case c{std::move(name), tapSteps(kind, n, x, y, 100), {}};
    if (g) c.expected.push_back({1, *g});
    return c;
}

// A finger rests at (0.5, 0.5); a second lands at `otherX` after `delayMs`; they lift too late for a tap.
Case tipTap(std::string name, K kind, double otherX, int delayMs, std::optional<RecognizedGesture> g) {
    Case c{std::move(name),
           {{0, {{1, 0.5, 0.5}}, kind}, {delayMs, {{1, 0.5, 0.5}, {2, otherX, 0.5}}, kind}, {delayMs + 300, {}, kind}},
           {}};
    if (g) c.expected.push_back({1, *g});
    return c;
}

// Two fingers centred on (0.5, 0.5) at `spread` apart and `angle` radians.
std::vector<Finger> pair(double spread, double angle = 0) {
    const double hx = spread / 2 * std::cos(angle);
    const double hy = spread / 2 * std::sin(angle);
    return {{1, 0.5 - hx, 0.5 - hy}, {2, 0.5 + hx, 0.5 + hy}};
}

// Trackpad frames 50 ms apart, then a lift too late for a tap.
Case twoFingerCase(std::string name, std::vector<std::vector<Finger>> frames, std::vector<Fired> expected) {
    Case c{std::move(name), {}, std::move(expected)};
    int ms = 0;
    for (auto& f : frames) {
        c.steps.push_back({ms, std::move(f)});
        ms += 50;
    }
    c.steps.push_back({ms + 300, {}});
    return c;
}

std::vector<Case> gestureCases() {
    std::vector<Case> cases;
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // Trackpad swipes of two, three and four fingers.
    const struct {
        int n;
        T left, right, up, down;
    } swipes[] = {
        {2, T::twoFingerSwipeLeft, T::twoFingerSwipeRight, T::twoFingerSwipeUp, T::twoFingerSwipeDown},
        {3, T::threeFingerSwipeLeft, T::threeFingerSwipeRight, T::threeFingerSwipeUp, T::threeFingerSwipeDown},
        {4, T::fourFingerSwipeLeft, T::fourFingerSwipeRight, T::fourFingerSwipeUp, T::fourFingerSwipeDown},
    };
    for (const auto& s : swipes) {
        const std::string n = std::to_string(s.n);
        add(swipe(n + " fingers left", K::trackpad, s.n, -0.2, 0, tp(s.left)));
        add(swipe(n + " fingers right", K::trackpad, s.n, 0.2, 0, tp(s.right)));
        add(swipe(n + " fingers up (y grows upwards)", K::trackpad, s.n, 0, 0.2, tp(s.up)));
        add(swipe(n + " fingers down", K::trackpad, s.n, 0.03, -0.2, tp(s.down)));
    }

    // Taps by the largest number of fingers down at once.
    add(tap("2-finger tap", K::trackpad, 2, 0.4, 0.5, tp(T::twoFingerTap)));
    add(tap("3-finger tap", K::trackpad, 3, 0.4, 0.5, tp(T::threeFingerTap)));
    add(tap("4-finger tap", K::trackpad, 4, 0.3, 0.5, tp(T::fourFingerTap)));
    add(tap("5-finger tap", K::trackpad, 5, 0.3, 0.5, tp(T::fiveFingerTap)));
    add({"fingers landing one by one still make a 3-finger tap",
         {{0, row(1, 0.4, 0.5)}, {10, row(2, 0.4, 0.5)}, {20, row(3, 0.4, 0.5)}, {60, row(2, 0.4, 0.5)}, {120, {}}},
         {{4, tp(T::threeFingerTap)}}});

    // Tip-taps.
    add(tipTap("tip-tap right of the resting finger", K::trackpad, 0.7, 50, tp(T::tipTapRight)));
    add(tipTap("tip-tap left of the resting finger", K::trackpad, 0.3, 50, tp(T::tipTapLeft)));

    // Pinches and rotations.
    add(twoFingerCase("pinch out", {pair(0.2), pair(0.24)}, {{1, tp(T::pinchOut)}}));
    add(twoFingerCase("pinch in", {pair(0.2), pair(0.16)}, {{1, tp(T::pinchIn)}}));
    add(twoFingerCase("rotate clockwise (angle falls)", {pair(0.2), pair(0.2, -0.2), pair(0.2, -0.4)},
                      {{2, tp(T::rotateClockwise)}}));
    add(twoFingerCase("rotate counter-clockwise", {pair(0.2), pair(0.2, 0.4)}, {{1, tp(T::rotateCounterClockwise)}}));

    // Corner taps.
    add(tap("corner bottom-left", K::trackpad, 1, 0.1, 0.1, tp(T::cornerTapBottomLeft)));
    add(tap("corner bottom-right", K::trackpad, 1, 0.9, 0.1, tp(T::cornerTapBottomRight)));
    add(tap("corner top-left", K::trackpad, 1, 0.1, 0.9, tp(T::cornerTapTopLeft)));
    add(tap("corner top-right", K::trackpad, 1, 0.9, 0.9, tp(T::cornerTapTopRight)));

    // Magic Mouse.
    add(tap("mouse 1-finger tap anywhere", K::magicMouse, 1, 0.1, 0.9, mm(M::singleFingerTapCenter)));
    add(tap("mouse 1-finger tap in the middle", K::magicMouse, 1, 0.5, 0.5, mm(M::singleFingerTapCenter)));
    add(tap("mouse 2-finger tap", K::magicMouse, 2, 0.4, 0.5, mm(M::twoFingerTap)));
    add(tap("mouse 3-finger tap", K::magicMouse, 3, 0.4, 0.5, mm(M::threeFingerTap)));
    add(swipe("mouse 2 fingers left", K::magicMouse, 2, -0.2, 0, mm(M::twoFingerSwipeLeft)));
    add(swipe("mouse 2 fingers right", K::magicMouse, 2, 0.2, 0, mm(M::twoFingerSwipeRight)));
    add(swipe("mouse 2 fingers up", K::magicMouse, 2, 0, 0.2, mm(M::twoFingerSwipeUp)));
    add(swipe("mouse 2 fingers down", K::magicMouse, 2, 0, -0.2, mm(M::twoFingerSwipeDown)));
    add(tipTap("mouse tip-tap right", K::magicMouse, 0.7, 50, mm(M::tipTapRight)));
    add(tipTap("mouse tip-tap left", K::magicMouse, 0.3, 50, mm(M::tipTapLeft)));
    add(swipe("mouse 3 fingers give the trackpad's swipe", K::magicMouse, 3, 0.2, 0, tp(T::threeFingerSwipeRight)));
    add(swipe("mouse 4 fingers give the trackpad's swipe", K::magicMouse, 4, 0, -0.2, tp(T::fourFingerSwipeDown)));
    return cases;
}

std::vector<Case> boundaryCases() {
    std::vector<Case> cases;
    auto add = [&](Case c) { cases.push_back(std::move(c)); };
    // Dyadic thresholds and positions make "exactly at the limit" exact in binary.
    GestureRecognizer::Thresholds exact;
    exact.swipeMinDistance = 0.25;
    exact.tapMaxMovement = 0.125;
    exact.pinchMinScaleDelta = 0.25;

    // Swipes.
    add(swipe("swipe just under the distance", K::trackpad, 3, 0.139, 0, tp(T::threeFingerSwipeRight)));
    cases.back().expected.clear();
    add({"swipe exactly at the distance",
         {{0, {{1, 0.25, 0.5}, {2, 0.5, 0.5}, {3, 0.25, 0.75}, {4, 0.5, 0.75}}},
          {50, {{1, 0.5, 0.5}, {2, 0.75, 0.5}, {3, 0.5, 0.75}, {4, 0.75, 0.75}}},
          {100, {}}},
         {{1, tp(T::fourFingerSwipeRight)}},
         exact});
    add({"equal travel across and up is horizontal",
         {{0, {{1, 0.25, 0.25}, {2, 0.5, 0.25}}}, {50, {{1, 0.375, 0.375}, {2, 0.625, 0.375}}}, {100, {}}},
         {{1, tp(T::twoFingerSwipeRight)}}});
    add({"equal travel back and up is horizontal",
         {{0, {{1, 0.5, 0.25}, {2, 0.75, 0.25}}}, {50, {{1, 0.375, 0.375}, {2, 0.625, 0.375}}}, {100, {}}},
         {{1, tp(T::twoFingerSwipeLeft)}}});
    add({"five fingers never swipe", {{0, row(5, 0.2, 0.5)}, {50, moved(row(5, 0.2, 0.5), 0.3, 0)}, {100, {}}}, {}});

    // Taps: duration and movement, inclusive at the limit.
    add({"tap of exactly 240 ms", tapSteps(K::trackpad, 2, 0.4, 0.5, 240), {{1, tp(T::twoFingerTap)}}});
    add({"tap of 250 ms", tapSteps(K::trackpad, 2, 0.4, 0.5, 250), {}});
    add({"tap of 241 ms far from the time origin", tapSteps(K::trackpad, 2, 0.4, 0.5, 241), {}, {}, 734512345ms});
    add({"tap of 240 ms far from the time origin",
         tapSteps(K::trackpad, 2, 0.4, 0.5, 240),
         {{1, tp(T::twoFingerTap)}},
         {},
         734512345ms});
    // Three fingers, so that a moving finger cannot make a pinch or a rotation.
    add({"tap in which a finger moved 0.05",
         {{0, row(3, 0.4, 0.5)}, {40, {{1, 0.4, 0.55}, {2, 0.5, 0.5}, {3, 0.6, 0.5}}}, {80, {}}},
         {}});
    add({"tap movement exactly at the limit",
         {{0, {{1, 0.25, 0.5}, {2, 0.5, 0.5}, {3, 0.75, 0.5}}},
          {40, {{1, 0.25, 0.625}, {2, 0.5, 0.5}, {3, 0.75, 0.5}}},
          {80, {}}},
         {{2, tp(T::threeFingerTap)}},
         exact});
    add({"only where a finger is at lift-off counts, not how far it went",
         {{0, row(3, 0.4, 0.5)}, {40, {{1, 0.4, 0.6}, {2, 0.5, 0.5}, {3, 0.6, 0.5}}}, {60, row(3, 0.4, 0.5)}, {80, {}}},
         {{3, tp(T::threeFingerTap)}}});
    add(tap("six fingers on a trackpad", K::trackpad, 6, 0.2, 0.5, std::nullopt));
    add(tap("four fingers on a mouse", K::magicMouse, 4, 0.2, 0.5, std::nullopt));
    add(tap("one finger in the middle of a trackpad", K::trackpad, 1, 0.5, 0.5, std::nullopt));
    add(tap("one finger at (0.5, 0.1)", K::trackpad, 1, 0.5, 0.1, std::nullopt));
    add(tap("one finger at (0.18, 0.1): the corner is strict", K::trackpad, 1, 0.18, 0.1, std::nullopt));
    add(tap("one finger at (0.82, 0.9): the corner is strict", K::trackpad, 1, 0.82, 0.9, std::nullopt));
    add({"the lift-off uses the kind that opened the session",
         {{0, {{1, 0.5, 0.5}}, K::magicMouse}, {30, {{1, 0.5, 0.5}}, K::trackpad}, {80, {}, K::trackpad}},
         {{2, mm(M::singleFingerTapCenter)}}});
    add({"contacts that left the surface count as lifted",
         {{0, row(2, 0.4, 0.5)},
          {80, {{1, 0.4, 0.5, TouchPhase::breakTouch}, {2, 0.5, 0.5, TouchPhase::outOfRange}}},
          {200, {}}},
         {{1, tp(T::twoFingerTap)}}});

    // Cooldown on the frames' own timestamps.
    {
        Case c{"a second swipe inside the cooldown waits for it", swipeSteps(K::trackpad, 3, 0.2, 0), {}};
        auto second = row(3, 0.35, 0.5);
        c.steps.push_back({200, second});                  // 4
        c.steps.push_back({300, moved(second, 0.2, 0)});   // 5: 200 ms after the first swipe
        c.steps.push_back({359, moved(second, 0.21, 0)});  // 6: 259 ms
        c.steps.push_back({360, moved(second, 0.22, 0)});  // 7: 260 ms, inclusive
        c.steps.push_back({400, {}});
        c.expected = {{2, tp(T::threeFingerSwipeRight)}, {7, tp(T::threeFingerSwipeRight)}};
        add(c);
    }
    {
        Case c{"a tap that names no gesture still restarts the cooldown", tapSteps(K::trackpad, 1, 0.5, 0.5, 100), {}};
        auto swipeFingers = row(3, 0.35, 0.5);
        c.steps.push_back({200, swipeFingers});                 // 2
        c.steps.push_back({300, moved(swipeFingers, 0.2, 0)});  // 3: 200 ms after the lift-off
        c.steps.push_back({360, moved(swipeFingers, 0.2, 0)});  // 4: 260 ms
        c.steps.push_back({400, {}});
        c.expected = {{4, tp(T::threeFingerSwipeRight)}};
        add(c);
    }
    {
        Case c{
            "a tap inside the cooldown yields nothing and leaves it as it was", swipeSteps(K::trackpad, 2, 0.2, 0), {}};
        c.steps.push_back({200, row(2, 0.4, 0.5)});
        c.steps.push_back({300, {}});  // 5: 200 ms after the swipe
        c.steps.push_back({330, row(3, 0.4, 0.5)});
        c.steps.push_back({360, {}});  // 7: 260 ms after the swipe
        c.expected = {{2, tp(T::twoFingerSwipeRight)}, {7, tp(T::threeFingerTap)}};
        add(c);
    }
    {
        Case c{"a too-long tap leaves the cooldown as it was", tapSteps(K::trackpad, 2, 0.4, 0.5, 300), {}};
        c.steps.push_back({310, row(2, 0.4, 0.5)});
        c.steps.push_back({400, {}});
        c.expected = {{3, tp(T::twoFingerTap)}};
        add(c);
    }

    // A session yields one gesture at most.
    {
        Case c{"a session fires once only", swipeSteps(K::trackpad, 3, 0.2, 0), {}};
        auto start = row(3, 0.35, 0.5);
        c.steps.pop_back();
        c.steps.push_back({500, moved(start, 0.5, 0)});  // a second swipe distance, well after the cooldown
        c.steps.push_back({600, start});                 // and back
        c.steps.push_back({700, {}});                    // the lift-off is not a tap either
        c.expected = {{2, tp(T::threeFingerSwipeRight)}};
        add(c);
    }
    add({"a quick swipe is not also a tap",
         {{0, row(2, 0.4, 0.5)}, {40, moved(row(2, 0.4, 0.5), 0.15, 0)}, {80, row(2, 0.4, 0.5)}, {120, {}}},
         {{1, tp(T::twoFingerSwipeRight)}}});

    // Tip-tap timing and order.
    add(tipTap("a second finger 20 ms after the first is no tip-tap", K::trackpad, 0.6, 20, std::nullopt));
    add(tipTap("a second finger exactly 30 ms after is no tip-tap", K::trackpad, 0.6, 30, std::nullopt));
    add(tipTap("a second finger 31 ms after is a tip-tap", K::trackpad, 0.6, 31, tp(T::tipTapRight)));
    add(tipTap("a level second finger is a left tip-tap", K::trackpad, 0.5, 50, tp(T::tipTapLeft)));
    add({"a resting finger that moved is no tip-tap",
         {{0, {{1, 0.5, 0.5}}}, {40, {{1, 0.5, 0.536}}}, {80, {{1, 0.5, 0.536}, {2, 0.6, 0.5}}}, {400, {}}},
         {}});
    add({"a resting finger within the tolerance still tip-taps",
         {{0, {{1, 0.5, 0.5}}}, {40, {{1, 0.5, 0.53}}}, {80, {{1, 0.5, 0.53}, {2, 0.6, 0.5}}}, {120, {}}},
         {{2, tp(T::tipTapRight)}}});
    add({"too early, then a third finger decides by the first other contact in frame order",
         {{0, {{1, 0.5, 0.5}}},
          {20, {{2, 0.6, 0.5}, {1, 0.5, 0.5}}},
          {80, {{2, 0.6, 0.5}, {1, 0.5, 0.5}, {3, 0.3, 0.5}}},
          {120, {}}},
         {{2, tp(T::tipTapRight)}}});
    add({"a session opened by two fingers never tip-taps",
         {{0, row(2, 0.4, 0.5)}, {80, row(3, 0.4, 0.5)}, {120, {}}},
         {{2, tp(T::threeFingerTap)}}});
    add({"a one-finger session measures a swipe from that finger's landing point",
         {{0, {{1, 0.2, 0.5}}}, {10, {{1, 0.2, 0.5}, {2, 0.6, 0.5}}}, {60, {}}},
         {{1, tp(T::twoFingerSwipeRight)}}});

    // Pinch reference and limits.
    add(twoFingerCase("pinch from a reference of 0.2 to 0.22 is nothing", {pair(0.2), pair(0.22)}, {}));
    add(twoFingerCase("a small opening spread is replaced by the next one",
                      {pair(0.03), pair(0.2), pair(0.22), pair(0.24)}, {{3, tp(T::pinchOut)}}));
    add(twoFingerCase("a small opening spread and then 0.16", {pair(0.03), pair(0.2), pair(0.16)},
                      {{2, tp(T::pinchIn)}}));
    {
        Case c = twoFingerCase("pinch exactly at the limit",
                               {{{1, 0.25, 0.5}, {2, 0.5, 0.5}}, {{1, 0.25, 0.5}, {2, 0.5625, 0.5}}},
                               {{1, tp(T::pinchOut)}});
        c.thresholds = exact;
        add(c);
    }
    {
        GestureRecognizer::Thresholds noPinch;
        noPinch.pinchMinScaleDelta = 100;
        noPinch.rotateMinRadians = std::atan2(0.25, 0.25);
        Case c = twoFingerCase("rotation exactly at the limit",
                               {{{1, 0.25, 0.25}, {2, 0.5, 0.25}}, {{1, 0.25, 0.25}, {2, 0.5, 0.5}}},
                               {{1, tp(T::rotateCounterClockwise)}});
        c.thresholds = noPinch;
        add(c);
    }
    add(twoFingerCase("rotation just under the limit", {pair(0.2), pair(0.2, -0.31)}, {}));
    add(twoFingerCase("rotation across the half turn wraps", {pair(0.2, 3.0), pair(0.2, -2.9)},
                      {{1, tp(T::rotateCounterClockwise)}}));
    add(twoFingerCase("rotation across the half turn wraps the other way", {pair(0.2, -2.9), pair(0.2, 3.0)},
                      {{1, tp(T::rotateClockwise)}}));
    add({"three fingers dropping to two give no pinch but a two-finger swipe",
         {{0, {{1, 0.4, 0.5}, {2, 0.6, 0.5}, {3, 0.5, 0.5}}},
          {50, {{1, 0.3, 0.5}, {2, 0.7, 0.5}}},
          {100, {{1, 0.45, 0.5}, {2, 0.95, 0.5}}},  // spread 0.4 to 0.5, and the centroid 0.2 to the right
          {150, {}}},
         {{2, tp(T::twoFingerSwipeRight)}}});
    add({"two mouse fingers spreading apart give no pinch",
         {{0, pair(0.2), K::magicMouse},
          {50, pair(0.4), K::magicMouse},
          {100, pair(0.2, 1.0), K::magicMouse},
          {150, {}, K::magicMouse}},
         {}});
    return cases;
}

std::vector<Fired> run(const Case& c) {
    GestureRecognizer recognizer;
    recognizer.thresholds = c.thresholds;
    std::vector<Fired> fired;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        if (auto g = recognizer.processFrame(frameOf(c.steps[i], c.base))) fired.push_back({i, *g});
    }
    return fired;
}

TEST(GestureRecognizer, EveryGestureFromItsFrames) {
    for (const auto& c : gestureCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c), c.expected);
    }
}

TEST(GestureRecognizer, TheTableCoversAllTrackpadAndMouseGestures) {
    std::set<std::string> seen;
    for (const auto& c : gestureCases())
        for (const auto& f : c.expected) seen.insert(f.gesture.description());
    for (auto g : allCases<TrackpadGestureType>()) EXPECT_TRUE(seen.contains(tp(g).description())) << rawValue(g);
    for (auto g : allCases<MagicMouseGestureType>()) EXPECT_TRUE(seen.contains(mm(g).description())) << rawValue(g);
}

TEST(GestureRecognizer, Boundaries) {
    for (const auto& c : boundaryCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c), c.expected);
    }
}

TEST(GestureRecognizer, DefaultThresholds) {
    const GestureRecognizer::Thresholds t;
    EXPECT_EQ(t.swipeMinDistance, 0.14);
    EXPECT_EQ(t.tapMaxDuration, 240ms);
    EXPECT_EQ(t.tapMaxMovement, 0.045);
    EXPECT_EQ(t.pinchMinScaleDelta, 0.14);
    EXPECT_EQ(t.rotateMinRadians, 0.32);
    EXPECT_EQ(t.tipTapStationaryTolerance, 0.035);
    EXPECT_EQ(t.cooldown, 260ms);
}

TEST(GestureRecognizer, TheFirstGestureIsNeverHeldBackByTheCooldown) {
    // Frame times start at zero: the last gesture counts as ten seconds before.
    GestureRecognizer recognizer;
    EXPECT_FALSE(recognizer.processFrame(frameOf({0, row(2, 0.4, 0.5)})));
    EXPECT_EQ(recognizer.processFrame(frameOf({1, {}})), tp(T::twoFingerTap));
}

TEST(GestureRecognizer, ResetDropsTheSessionButKeepsTheCooldown) {
    GestureRecognizer recognizer;
    for (const auto& step : swipeSteps(K::trackpad, 3, 0.2, 0)) recognizer.processFrame(frameOf(step));  // fires at 100

    // A session reset halfway: the next frame opens a new one, measured from where it lands.
    auto start = row(3, 0.35, 0.5);
    EXPECT_FALSE(recognizer.processFrame(frameOf({400, start})));
    EXPECT_FALSE(recognizer.processFrame(frameOf({450, moved(start, 0.1, 0)})));
    recognizer.reset();
    EXPECT_FALSE(recognizer.processFrame(frameOf({500, moved(start, 0.2, 0)})));
    EXPECT_FALSE(recognizer.processFrame(frameOf({550, moved(start, 0.3, 0)})));
    EXPECT_EQ(recognizer.processFrame(frameOf({600, moved(start, 0.35, 0)})), tp(T::threeFingerSwipeRight));

    // reset() leaves the cooldown: a tap 100 ms after that swipe is too soon.
    recognizer.reset();
    EXPECT_FALSE(recognizer.processFrame(frameOf({650, row(2, 0.4, 0.5)})));
    EXPECT_FALSE(recognizer.processFrame(frameOf({700, {}})));
}

TEST(GestureRecognizer, AChangedThresholdAppliesFromTheNextFrame) {
    GestureRecognizer recognizer;
    auto start = row(3, 0.35, 0.5);
    EXPECT_FALSE(recognizer.processFrame(frameOf({0, start})));
    EXPECT_FALSE(recognizer.processFrame(frameOf({50, moved(start, 0.1, 0)})));
    recognizer.thresholds.swipeMinDistance = 0.09;
    EXPECT_EQ(recognizer.processFrame(frameOf({60, moved(start, 0.1, 0)})), tp(T::threeFingerSwipeRight));
}

TEST(RecognizedGesture, CasesCompareByDeviceAndGesture) {
    EXPECT_EQ(tp(T::twoFingerTap), tp(T::twoFingerTap));
    EXPECT_NE(tp(T::twoFingerTap), mm(M::twoFingerTap));
    EXPECT_EQ(tp(T::pinchIn).trackpadGesture(), T::pinchIn);
    EXPECT_FALSE(tp(T::pinchIn).magicMouseGesture());
    EXPECT_EQ(mm(M::tipTapLeft).description(), "magicMouse(tipTapLeft)");
}

}  // namespace
}  // namespace cvn
