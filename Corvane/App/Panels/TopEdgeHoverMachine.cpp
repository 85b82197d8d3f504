#include "Corvane/App/Panels/TopEdgeHoverMachine.hpp"

#include <algorithm>
#include <utility>

#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn {

TopEdgeHoverMachine::TopEdgeHoverMachine(Executor& executor, const ScreenProvider& screens, Open open, Close close)
    : executor_(executor), screens_(screens), open_(std::move(open)), close_(std::move(close)) {
    screensObserver_ = screens_.observeScreens([this] { screensStale_ = true; });
}

Rect TopEdgeHoverMachine::hotZone(const Rect& screen) {
    const double midX = screen.minX() + screen.width() * 0.5;
    return {{midX - kZoneWidth / 2, screen.maxY() - kZoneDepth}, {kZoneWidth, kZoneDepth + kZoneAbove}};
}

Rect TopEdgeHoverMachine::drawerFrame(const Rect& screen) {
    const double midX = screen.minX() + screen.width() * 0.5;
    return {{midX - kDrawerSize.width / 2, screen.maxY() - kDrawerSize.height - kDrawerTopGap}, kDrawerSize};
}

Duration TopEdgeHoverMachine::dwell(std::int64_t delayMs) {
    return std::chrono::milliseconds(std::clamp<std::int64_t>(delayMs, 0, kLongestDelayMs));
}

void TopEdgeHoverMachine::pointerMoved(Point point) {
    moved(point, true);
}

void TopEdgeHoverMachine::leftDragged(Point point, bool movingWindow) {
    if (!enabled_) return;
    if (movingWindow) {
        // A window on its way to the top edge snaps there; the drawer stays where it is.
        if (phase_ == Phase::pending) cancelPending();
        return;
    }
    moved(point, false);
}

void TopEdgeHoverMachine::moved(Point event, bool plain) {
    if (!enabled_) return;
    if (screensStale_) refreshScreens();
    const Point point = PanelPlacement::flip(event, primaryHeight_);

    if (phase_ == Phase::open) {
        if (plain && !fileDragOver_ && !PanelPlacement::contains(closeArea_, point)) close_();
        return;
    }

    // The screen is chosen where the pointer is, in event space: flipped, a screen's top row of pixels lands on its
    // frame's top edge, which the half-open test leaves out, and the pointer pushed against the top edge would
    // belong to no screen.
    const Rect* screen = nullptr;
    for (std::size_t i = 0; i < screenList_.size(); ++i)
        if (PanelPlacement::contains(eventFrames_[i], event)) {
            screen = &screenList_[i].frame;
            break;
        }
    // Off every screen (a gap between monitors of different sizes): the main screen's zone, as rarely as that.
    Rect main;
    if (!screen) {
        std::optional<PanelScreen> found = screens_.mainScreen();
        if (!found) return;
        main = found->frame;
        screen = &main;
    }

    if (!PanelPlacement::contains(hotZone(*screen), point)) {
        if (phase_ == Phase::pending) cancelPending();
        return;
    }
    if (phase_ == Phase::idle) arm(*screen);
}

void TopEdgeHoverMachine::arm(const Rect& screenFrame) {
    phase_ = Phase::pending;
    pending_ = executor_.postAfter(dwell(delayMs_), ClockKind::continuous,
                                   [this, screenFrame] { dwellEnded(screenFrame); });
}

void TopEdgeHoverMachine::cancelPending() {
    pending_.cancel();
    if (phase_ == Phase::pending) phase_ = Phase::idle;
}

void TopEdgeHoverMachine::dwellEnded(const Rect& screenFrame) {
    if (phase_ != Phase::pending) return;
    phase_ = Phase::idle;
    // The switch may have gone off while the dwell ran.
    if (!enabled_) return;
    if (open_) open_(screenFrame);
}

void TopEdgeHoverMachine::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) cancelPending();
}

void TopEdgeHoverMachine::setFileDragOver(bool over) {
    fileDragOver_ = over;
}

void TopEdgeHoverMachine::opened(const Rect& drawerFrame) {
    pending_.cancel();
    phase_ = Phase::open;
    closeArea_ = {{drawerFrame.minX() - kCloseMargin, drawerFrame.minY() - kCloseMargin},
                  {drawerFrame.width() + 2 * kCloseMargin, drawerFrame.height() + 2 * kCloseMargin}};
}

void TopEdgeHoverMachine::closed() {
    if (phase_ == Phase::open) phase_ = Phase::idle;
    fileDragOver_ = false;
}

void TopEdgeHoverMachine::refreshScreens() {
    screenList_ = screens_.screens();
    primaryHeight_ = PanelPlacement::primaryScreenHeight(screenList_);
    eventFrames_.clear();
    for (const PanelScreen& screen : screenList_)
        eventFrames_.push_back(PanelPlacement::flip(screen.frame, primaryHeight_));
    screensStale_ = false;
}

}  // namespace cvn
