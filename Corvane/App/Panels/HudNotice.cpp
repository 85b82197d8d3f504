#include "Corvane/App/Panels/HudNotice.hpp"

#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn {

HudNotice::HudNotice(Executor& executor, const ScreenProvider& screens)
    : PanelTwin(executor, screens, PanelLevel::notice) {}

HudNotice::~HudNotice() = default;

void HudNotice::show(const std::string& title, const std::optional<std::string>& subtitle,
                     const std::optional<std::string>& symbol, bool) {
    CVN_ASSERT_CURRENT(executor_);
    dismissTask_.cancel();
    const std::int64_t token = ++showToken_;
    content_ = {title, subtitle, symbol ? *symbol : std::string(kDefaultSymbol)};

    const Rect reference = PanelPlacement::frameByPoint(screens_.screens(), screens_.pointerLocation(),
                                                        [this] { return screens_.mainScreen(); }, kFallbackScreen);
    const Size measured = measure_ ? measure_(content_, reference.width()) : Size{};
    const Rect frame = PanelPlacement::noticeFrame(reference, PanelPlacement::capToScreen(measured, reference));
    panel_.fadeInAt(screens_.toDesktop(frame), kFadeIn);

    dismissTask_ = executor_.postAfter(kHold, ClockKind::continuous,
                                       [weak = std::weak_ptr<HudNotice*>(self_), token] {
                                           if (auto self = weak.lock()) (*self)->fadeOut(token);
                                       });
}

void HudNotice::fadeOut(std::int64_t token) {
    if (token != showToken_) return;
    panel_.animateAlpha(0, kFadeOut, PanelCurve::linear, [this, weak = std::weak_ptr<HudNotice*>(self_), token] {
        executor_.post([weak, token] {
            auto self = weak.lock();
            if (!self) return;
            HudNotice& notice = **self;
            if (notice.showToken_ == token && notice.panel_.exists()) notice.panel_.orderOut();
        });
    });
}

void HudNotice::dismissNow() {
    CVN_ASSERT_CURRENT(executor_);
    ++showToken_;
    dismissTask_.cancel();
    if (panel_.exists()) panel_.orderOut();
}

}  // namespace cvn
