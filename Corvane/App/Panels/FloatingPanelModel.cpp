#include "Corvane/App/Panels/FloatingPanelModel.hpp"

#include <utility>

namespace cvn {

FloatingPanelModel::FloatingPanelModel(Executor& executor, int level) : executor_(executor), level_(level) {}

FloatingPanelModel::~FloatingPanelModel() = default;

Duration FloatingPanelModel::now() const {
    return executor_.clock().now(ClockKind::continuous);
}

void FloatingPanelModel::setLevel(int level) {
    CVN_ASSERT_CURRENT(executor_);
    if (level == level_) return;
    level_ = level;
    notify(PanelChange::level);
}

Rect FloatingPanelModel::frame() const {
    return valueAt(frame_, now());
}

double FloatingPanelModel::alpha() const {
    return valueAt(alpha_, now());
}

bool FloatingPanelModel::isAnimating() const {
    const Duration at = now();
    return frame_.runningAt(at) || alpha_.runningAt(at);
}

void FloatingPanelModel::setFrame(const Rect& frame) {
    CVN_ASSERT_CURRENT(executor_);
    exists_ = true;
    frame_ = {frame, frame, now(), Duration::zero(), PanelCurve::linear};
    notify(PanelChange::frame);
}

void FloatingPanelModel::animateFrame(const Rect& to, Duration duration, PanelCurve curve) {
    CVN_ASSERT_CURRENT(executor_);
    exists_ = true;
    const Duration at = now();
    frame_ = {valueAt(frame_, at), to, at, duration, curve};
    notify(PanelChange::frame);
    startTicking();
}

void FloatingPanelModel::setAlpha(double alpha) {
    CVN_ASSERT_CURRENT(executor_);
    alpha_ = {alpha, alpha, now(), Duration::zero(), PanelCurve::linear};
    notify(PanelChange::alpha);
}

void FloatingPanelModel::animateAlpha(double to, Duration duration, PanelCurve curve,
                                      std::function<void()> completion) {
    CVN_ASSERT_CURRENT(executor_);
    const Duration at = now();
    alpha_ = {valueAt(alpha_, at), to, at, duration, curve};
    notify(PanelChange::alpha);
    startTicking();
    // Not cancelled by a later fade: the caller's token decides whether it still matters.
    executor_.postAfter(duration, ClockKind::continuous,
                        [weak = std::weak_ptr<FloatingPanelModel*>(self_), completion = std::move(completion)] {
                            auto self = weak.lock();
                            if (!self) return;
                            (*self)->notify(PanelChange::alpha);
                            if (completion) completion();
                        });
}

void FloatingPanelModel::orderFront() {
    CVN_ASSERT_CURRENT(executor_);
    exists_ = true;
    if (visible_) return;
    visible_ = true;
    notify(PanelChange::visibility);
}

void FloatingPanelModel::orderOut() {
    CVN_ASSERT_CURRENT(executor_);
    if (!visible_) return;
    visible_ = false;
    notify(PanelChange::visibility);
}

void FloatingPanelModel::fadeInAt(const Rect& frame, Duration duration) {
    batch([&] {
        contentChanged();
        setFrame(frame);
        setAlpha(0);
        orderFront();
    });
    animateAlpha(1, duration, PanelCurve::linear);
}

void FloatingPanelModel::contentChanged() {
    CVN_ASSERT_CURRENT(executor_);
    contentFrame_.cancel();
    contentFramePending_ = false;
    notify(PanelChange::content);
}

void FloatingPanelModel::contentChangedInNextFrame() {
    CVN_ASSERT_CURRENT(executor_);
    if (contentFramePending_) return;
    contentFramePending_ = true;
    contentFrame_ = executor_.postAfter(kFrameInterval, ClockKind::continuous, [this] {
        contentFramePending_ = false;
        notify(PanelChange::content);
    });
}

void FloatingPanelModel::batch(const std::function<void()>& changes) {
    ++batchDepth_;
    changes();
    --batchDepth_;
    flush();
}

ScopedObserver FloatingPanelModel::observe(std::function<void(PanelChanges)> observer) {
    return observers_.addScoped(std::move(observer));
}

void FloatingPanelModel::notify(PanelChange change) {
    pending_.add(change);
    flush();
}

void FloatingPanelModel::flush() {
    if (batchDepth_ > 0 || pending_.empty()) return;
    PanelChanges changes = std::exchange(pending_, {});
    observers_.notify(changes);
}

void FloatingPanelModel::startTicking() {
    if (ticker_.isActive()) return;
    ticker_ = executor_.postRepeating(kFrameInterval, ClockKind::continuous, [this] { tick(); }, Duration::zero(),
                                      FirstFire::afterInterval);
}

void FloatingPanelModel::tick() {
    const Duration at = now();
    const bool moving = frame_.runningAt(at), fading = alpha_.runningAt(at);
    batch([&] {
        if (moving || frame_.start + frame_.duration > at - kFrameInterval) pending_.add(PanelChange::frame);
        if (fading || alpha_.start + alpha_.duration > at - kFrameInterval) pending_.add(PanelChange::alpha);
    });
    if (!moving && !fading) ticker_.cancel();
}

}  // namespace cvn
