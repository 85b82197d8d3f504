#include "Corvane/App/Panels/PinSet.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Corvane/App/Panels/PinCapture.hpp"
#include "Corvane/App/Panels/PinGeometry.hpp"

namespace cvn {

// ---- One pin --------------------------------------------------------------------------------------------------

PinPanel::PinPanel(PinSet& set, Uuid id, std::shared_ptr<const PinPicture> picture)
    : set_(set), id_(id), picture_(std::move(picture)), panel_(set.executor_, PanelLevel::floating) {}

std::string PinPanel::percentText() const {
    // The integer part, with a hair of slack so that 0.29 reads 29 and not 28.999….
    return std::to_string(static_cast<int>(std::floor(opacity_ * 100 + 1e-6))) + "%";
}

void PinPanel::setOpacity(double value) {
    CVN_ASSERT_CURRENT(set_.executor_);
    if (std::isnan(value)) return;
    opacity_ = std::clamp(value, kMinimumOpacity, kMaximumOpacity);
    panel_.batch([&] {
        panel_.setAlpha(opacity_);
        panel_.contentChanged();
    });
}

bool PinPanel::canBeTranslucent() const {
    return set_.windowSystem_.isCompositing();
}

void PinPanel::toggleGhost() {
    CVN_ASSERT_CURRENT(set_.executor_);
    ghostMode_ = !ghostMode_;
    clickThrough_ = ghostMode_;
    changed();
}

void PinPanel::unlock() {
    if (!clickThrough_) return;
    clickThrough_ = false;
    changed();
}

void PinPanel::close() {
    set_.executor_.post([weak = std::weak_ptr<PinSet*>(set_.self_), id = id_] {
        if (auto set = weak.lock()) (*set)->close(id);
    });
}

void PinPanel::placedByUser(const Rect& desktopFrame) {
    if (panel_.targetFrame() != desktopFrame) panel_.setFrame(desktopFrame);
}

void PinPanel::changed() {
    panel_.contentChanged();
}

std::string PinPanel::opacityLabel() const {
    return set_.language_.t("v2.pinOpacity");
}

std::string PinPanel::ghostLabel() const {
    return set_.language_.t("v2.pinGhost");
}

std::string PinPanel::closeLabel() const {
    return set_.language_.t("v2.pinClose");
}

std::string PinPanel::translucencyUnavailable() const {
    return set_.language_.t("v2.pinNeedsCompositor");
}

// ---- The set --------------------------------------------------------------------------------------------------

PinSet::PinSet(Executor& executor, const ScreenProvider& screens, PanelWindowSystem& windowSystem,
               const LanguageManager& language, std::unique_ptr<PinCapture> capture)
    : executor_(executor),
      screens_(screens),
      windowSystem_(windowSystem),
      language_(language),
      capture_(std::move(capture)) {
    // The sliders turn on and off with the compositor.
    compositing_ = windowSystem_.observeCompositing([this](bool) {
        for (auto& pin : pins_) pin->changed();
    });
}

PinSet::~PinSet() = default;

ScopedObserver PinSet::observeActiveCount(std::function<void(int)> observer) {
    return counts_.addScoped(std::move(observer));
}

void PinSet::captureAndPinInteractive(std::function<void(bool)> onComplete) {
    CVN_ASSERT_CURRENT(executor_);
    capture_->capture([weak = std::weak_ptr<PinSet*>(self_),
                       onComplete = std::move(onComplete)](std::shared_ptr<const PinPicture> picture) {
        auto self = weak.lock();
        const bool pinned = self && picture;
        if (pinned) (*self)->open(std::move(picture));
        if (onComplete) onComplete(pinned);
    });
}

PinPanel& PinSet::open(std::shared_ptr<const PinPicture> picture) {
    CVN_ASSERT_CURRENT(executor_);
    const int before = activeCount();
    const Size size = PinSizing::panelSize(picture ? picture->size() : Size{});
    const Rect usable = PinPlacement::usableFrame(screens_.mainScreen(), screens_.screens());
    const Rect frame = PinPlacement::frame(usable, size, before);
    auto pin = std::make_unique<PinPanel>(*this, Uuid::random(), std::move(picture));
    // The widget first, so it sees the panel come out.
    if (maker_) pin->view_ = maker_(*pin);
    PinPanel& opened = *pin;
    pins_.push_back(std::move(pin));
    FloatingPanelModel& panel = opened.panel();
    panel.batch([&] {
        panel.setFrame(screens_.toDesktop(frame));
        panel.setAlpha(1);
        panel.contentChanged();
        panel.orderFront();
    });
    countChanged(before);
    return opened;
}

void PinSet::close(Uuid id) {
    CVN_ASSERT_CURRENT(executor_);
    const int before = activeCount();
    std::erase_if(pins_, [&](const std::unique_ptr<PinPanel>& pin) { return pin->id() == id; });
    countChanged(before);
}

void PinSet::closeAll() {
    CVN_ASSERT_CURRENT(executor_);
    const int before = activeCount();
    pins_.clear();
    countChanged(before);
}

void PinSet::unlockAll() {
    CVN_ASSERT_CURRENT(executor_);
    for (auto& pin : pins_) pin->unlock();
}

void PinSet::countChanged(int before) {
    if (activeCount() != before) counts_.notify(activeCount());
}

}  // namespace cvn
