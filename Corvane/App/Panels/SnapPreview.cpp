#include "Corvane/App/Panels/SnapPreview.hpp"

#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn {

SnapPreview::SnapPreview(Executor& executor, const ScreenProvider& screens)
    : PanelTwin(executor, screens, PanelLevel::floating) {}

SnapPreview::~SnapPreview() = default;

void SnapPreview::showPreview(const Rect& rect, const std::string& title) {
    CVN_ASSERT_CURRENT(executor_);
    if (rect == lastRect_ && title == lastTitle_ && panel_.exists() && panel_.isVisible()) return;
    lastRect_ = rect;
    lastTitle_ = title;
    title_ = title;
    ++builds_;

    Rect target = rect;
    if (std::optional<Rect> screen = PanelPlacement::screenMostCovered(screens_.screens(), rect))
        target = PanelPlacement::keepInside(rect, *screen);
    const Rect frame = screens_.toDesktop(target);

    if (panel_.exists() && panel_.isVisible()) {
        panel_.batch([&] {
            panel_.contentChanged();
            panel_.animateFrame(frame, kMove, PanelCurve::easeOut);
        });
        if (fadingOut_) {
            // The fade-out's end finds a newer token and leaves the preview out.
            ++token_;
            fadingOut_ = false;
            panel_.animateAlpha(1, kFade, PanelCurve::linear);
        }
        return;
    }
    fadingOut_ = false;
    panel_.fadeInAt(frame, kFade);
}

void SnapPreview::hidePreview() {
    CVN_ASSERT_CURRENT(executor_);
    lastRect_ = {};
    lastTitle_.clear();
    // A fade already running goes on: hides come with every drag event and would keep restarting it.
    if (!panel_.exists() || !panel_.isVisible() || fadingOut_) return;
    const std::int64_t token = ++token_;
    fadingOut_ = true;
    panel_.animateAlpha(0, kFade, PanelCurve::linear, [this, weak = std::weak_ptr<SnapPreview*>(self_), token] {
        executor_.post([weak, token] {
            auto self = weak.lock();
            if (!self) return;
            SnapPreview& preview = **self;
            if (preview.token_ != token) return;
            preview.fadingOut_ = false;
            preview.panel_.orderOut();
        });
    });
}

}  // namespace cvn
