#pragma once
// One value moving from where it was to a target over a span of the continuous clock, as a panel's opacity or
// frame does during a fade or a glide. Read at any instant; before the start it is the old value, from the end on
// the target.
#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Geometry.hpp"

namespace cvn {

enum class PanelCurve {
    linear,   // the fades
    easeOut,  // cubic, fast first: the glides
};

// The share of the way done at `now`, 0 to 1, after the curve.
double panelProgress(Duration start, Duration duration, PanelCurve curve, Duration now);

template <class Value>
struct PanelTween {
    Value from{};
    Value to{};
    Duration start{};
    Duration duration{};
    PanelCurve curve = PanelCurve::linear;

    bool runningAt(Duration now) const { return now < start + duration; }
};

double valueAt(const PanelTween<double>& tween, Duration now);
Rect valueAt(const PanelTween<Rect>& tween, Duration now);

}  // namespace cvn
