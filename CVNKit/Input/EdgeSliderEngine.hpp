#pragma once
// Brightness and volume sliders at the displays' left and right edges: scrolling with the pointer at an enabled
// edge is the slider's (the tap swallows it), and every 14 units of scrolling there make one step up or down.

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/RawValues.hpp"
#include "CVNKit/Models/EdgeSlidersConfig.hpp"
#include "CVNKit/Platform/InputEvent.hpp"
#include "CVNKit/Platform/InputTap.hpp"

namespace cvn {

enum class EdgeSide { left, right };

template <>
struct RawValues<EdgeSide> {
    static constexpr std::string_view typeName = "EdgeSide";
    static constexpr std::array table = {
        std::pair{EdgeSide::left, std::string_view("left")},
        std::pair{EdgeSide::right, std::string_view("right")},
    };
};

// One display's frame in event coordinates (origin at the top left of the primary display).
struct ScreenEdgeBounds {
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;

    static ScreenEdgeBounds fromRect(const Rect& rect) { return {rect.minX(), rect.maxX(), rect.minY(), rect.maxY()}; }

    bool operator==(const ScreenEdgeBounds&) const = default;
};

struct EdgeScrollOutcome {
    EdgeSide side = EdgeSide::left;
    bool increase = false;
    bool shouldFireStep = false;

    bool operator==(const EdgeScrollOutcome&) const = default;
};

namespace EdgeSliderMath {

inline constexpr double kStepThreshold = 14;  // scroll units per step
inline constexpr double kLineUnits = 16;      // units of one stepped-wheel line
inline constexpr double kDeadBand = 0.01;     // smaller amounts make no step
inline constexpr double kEdgeTolerance = 2;   // a pointer pinned just past a display's border still counts
inline constexpr double kMinimumEdgeWidth = 2;

// The edge of the first display (in list order) whose frame, widened by the tolerance, holds the point; none when
// no display holds it, the point is at none of its enabled edges, or both edges are off.
std::optional<EdgeSide> hitTestEdge(Point point, const std::vector<ScreenEdgeBounds>& screens,
                                    const EdgeSlidersConfig& config);

// The slider's amount of a scroll event: minus the vertical point delta for a continuous device, 16 units per
// vertical line for a stepped wheel.
double scrollAmount(const InputEvent& event);

}  // namespace EdgeSliderMath

class EdgeSliderEngine {
public:
    static constexpr double stepThreshold = EdgeSliderMath::kStepThreshold;

    EdgeSliderEngine() = default;

    // The three settings and every display's bounds; what was accumulated stays.
    void update(const EdgeSlidersConfig& config, std::vector<ScreenEdgeBounds> screens);

    // None when the pointer is at no enabled edge (the event is not the slider's); otherwise the caller swallows
    // the event, and makes a step when shouldFireStep. One event makes at most one step.
    std::optional<EdgeScrollOutcome> handleScrollEvent(const InputEvent& event);

    // Stepped wheel scrolling while either edge is on.
    std::vector<InterestItem> interest() const;

private:
    struct State {
        EdgeSlidersConfig config;
        std::vector<ScreenEdgeBounds> screens;
        double accumulatedDelta = 0;
        std::optional<EdgeSide> lastSide;
    };
    Guarded<State> state_;
};

}  // namespace cvn
