#include "Corvane/App/Panels/PanelAnimation.hpp"

#include <algorithm>

namespace cvn {

double panelProgress(Duration start, Duration duration, PanelCurve curve, Duration now) {
    if (duration <= Duration::zero() || now >= start + duration) return 1;
    const double t = std::clamp(toSeconds(now - start) / toSeconds(duration), 0.0, 1.0);
    switch (curve) {
        case PanelCurve::linear: return t;
        case PanelCurve::easeOut: return 1 - (1 - t) * (1 - t) * (1 - t);
    }
    return t;
}

namespace {
double between(double from, double to, double p) {
    return p >= 1 ? to : from + (to - from) * p;
}
}  // namespace

double valueAt(const PanelTween<double>& tween, Duration now) {
    return between(tween.from, tween.to, panelProgress(tween.start, tween.duration, tween.curve, now));
}

Rect valueAt(const PanelTween<Rect>& tween, Duration now) {
    const double p = panelProgress(tween.start, tween.duration, tween.curve, now);
    return {{between(tween.from.minX(), tween.to.minX(), p), between(tween.from.minY(), tween.to.minY(), p)},
            {between(tween.from.width(), tween.to.width(), p), between(tween.from.height(), tween.to.height(), p)}};
}

}  // namespace cvn
