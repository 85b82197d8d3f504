#include "Corvane/App/Panels/FocusDimmer.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"

namespace cvn {

namespace {

bool timedOut(const Error& error) {
    return error.domain == kAccessibilityErrorDomain &&
           error.code == static_cast<std::int64_t>(AccessibilityErrorCode::cannotComplete);
}

}  // namespace

FocusDimmer::FocusDimmer(Executor& executor, const ScreenProvider& screens, PanelWindowSystem& windowSystem,
                         AXWindowManager& windowManager)
    : executor_(executor),
      screens_(screens),
      windowSystem_(windowSystem),
      windowManager_(windowManager),
      overlays_(executor) {
    compositing_ = windowSystem_.observeCompositing([this](bool compositing) { compositingChanged(compositing); });
}

FocusDimmer::~FocusDimmer() = default;

ScopedObserver FocusDimmer::observeRefusals(std::function<void()> observer) {
    return refusals_.addScoped(std::move(observer));
}

ScopedObserver FocusDimmer::observeCanShow(std::function<void(bool)> observer) {
    return canShowObservers_.addScoped(std::move(observer));
}

void FocusDimmer::ensureOverlays() {
    CVN_ASSERT_CURRENT(executor_);
    overlays_.ensure(screens_.screens().size());
}

void FocusDimmer::refreshCutout() {
    refresh(false);
}

void FocusDimmer::refresh(bool byPoll) {
    CVN_ASSERT_CURRENT(executor_);
    if (!config_.isEnabled) return;
    if (!windowSystem_.isCompositing()) {
        refuse();
        return;
    }
    ensureOverlays();
    // The panels follow the screens at once, with the hole last known; the reading moves the hole when it comes.
    place();
    if (byPoll && readingsOut_ > 0) return;
    startReading();
}

void FocusDimmer::place() {
    const std::vector<PanelScreen> screens = screens_.screens();
    const std::vector<DimmerShape> shapes =
        DimmerGeometry::shapes(focusedFrame_, screens, screens_.primaryScreenHeight(), config_);
    const std::size_t count = std::min(screens.size(), overlays_.size());
    for (std::size_t i = 0; i < count; ++i) {
        DimmerOverlay& overlay = overlays_.at(i);
        FloatingPanelModel& panel = overlay.panel();
        const Rect frame = screens_.toDesktop(screens[i].frame);
        panel.batch([&] {
            if (!panel.exists() || panel.targetFrame() != frame) panel.setFrame(frame);
            overlay.setShape(shapes[i]);
            panel.orderFront();
        });
    }
}

void FocusDimmer::startReading() {
    const std::uint64_t number = ++readingsStarted_;
    ++readingsOut_;
    windowManager_.readFocusedWindowFrame(
        executor_, [weak = std::weak_ptr<FocusDimmer*>(self_), number](Result<FocusedWindowFrame> reading) {
            if (auto self = weak.lock()) (*self)->answer(number, std::move(reading));
        });
}

void FocusDimmer::answer(std::uint64_t number, Result<FocusedWindowFrame> reading) {
    CVN_ASSERT_CURRENT(executor_);
    readingsOut_ = std::max(0, readingsOut_ - 1);
    if (number <= readingApplied_) {
        ++dropped_;
        return;
    }
    readingApplied_ = number;
    if (reading)
        focusedFrame_ = reading->window ? reading->frame : std::nullopt;
    else if (!timedOut(reading.error()))
        focusedFrame_.reset();
    if (config_.isEnabled && windowSystem_.isCompositing()) {
        ensureOverlays();
        place();
    }
}

void FocusDimmer::startPolling() {
    CVN_ASSERT_CURRENT(executor_);
    if (poll_.isActive()) return;
    poll_ = executor_.postRepeating(
        kPollInterval, ClockKind::continuous,
        [weak = std::weak_ptr<FocusDimmer*>(self_)] {
            auto self = weak.lock();
            if (!self) return;
            FocusDimmer& dimmer = **self;
            // Switched off without being stopped: the poll ends itself.
            if (!dimmer.config_.isEnabled) {
                dimmer.poll_.cancel();
                return;
            }
            dimmer.refresh(true);
        },
        Duration::zero(), FirstFire::afterInterval);
}

void FocusDimmer::stopAndHide() {
    CVN_ASSERT_CURRENT(executor_);
    poll_.cancel();
    overlays_.orderOutAll();
    refused_ = false;
}

void FocusDimmer::refuse() {
    overlays_.orderOutAll();
    if (refused_) return;
    refused_ = true;
    refusals_.notify();
}

void FocusDimmer::compositingChanged(bool compositing) {
    canShowObservers_.notify(compositing);
    if (!compositing) {
        if (config_.isEnabled) {
            refused_ = false;
            refuse();
        }
        return;
    }
    refused_ = false;
    if (!config_.isEnabled) return;
    refreshCutout();
    startPolling();
}

}  // namespace cvn
