#pragma once
// The focus dimmer's controller and twin: every screen dimmed with translucent black except a rounded hole over the
// window that has the keyboard focus. While it is on, a poll every 0.12 s follows the screens (a screen added gets
// its panel, moved screens move theirs) and the focused window.
//
// The focused window and its frame come from the window manager's non-blocking reading: the main executor is never
// held by the desktop, however slowly it answers. Each reading carries a number; only an answer newer than the
// last one applied is drawn, so a late answer never moves the hole back. The poll starts no reading while one is
// out (a slow desktop gets no queue of them); a refresh asked for directly (an application came to the front)
// always starts one. A reading that timed out keeps the hole where it was; a window that cannot be read, or none,
// dims every screen evenly.
//
// Without a compositor the black cannot be translucent and would cover the screens: the dimmer then shows nothing,
// tells its refusal observers once (the state says why), keeps its configuration, and starts when a compositor
// appears. One going away while it is on takes the panels down at once and tells them again.
//
// Threads: the main executor.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Platform/Accessibility.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/OverlaySet.hpp"
#include "Corvane/App/Panels/PanelWindowSystem.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn {

class AXWindowManager;

class FocusDimmer final : public FocusDimmerController {
public:
    static constexpr Duration kPollInterval = std::chrono::milliseconds(120);

    // All four must outlive the dimmer.
    FocusDimmer(Executor& executor, const ScreenProvider& screens, PanelWindowSystem& windowSystem,
                AXWindowManager& windowManager);
    ~FocusDimmer() override;

    // The widget of each screen's panel, before the first is made.
    void setViewMaker(PanelViewMaker<DimmerOverlay> maker) { overlays_.setViewMaker(std::move(maker)); }

    const FocusDimmerConfig& config() const override { return config_; }
    void setConfig(const FocusDimmerConfig& config) override { config_ = config; }
    void ensureOverlays() override;
    void refreshCutout() override;
    void startPolling() override;
    void stopAndHide() override;
    ScopedObserver observeRefusals(std::function<void()> observer) override;
    bool canShow() const override { return windowSystem_.isCompositing(); }
    ScopedObserver observeCanShow(std::function<void(bool)> observer) override;

    const OverlaySet& overlays() const { return overlays_; }
    bool isPolling() const { return poll_.isActive(); }
    // The focused window's frame (event space) the panels draw now.
    const std::optional<Rect>& focusedFrame() const { return focusedFrame_; }
    int readingsOut() const { return readingsOut_; }
    // Answers that came after a newer one had been applied.
    std::uint64_t readingsDropped() const { return dropped_; }

private:
    void refresh(bool byPoll);
    void place();
    void startReading();
    void answer(std::uint64_t number, Result<FocusedWindowFrame> reading);
    void compositingChanged(bool compositing);
    void refuse();

    Executor& executor_;
    const ScreenProvider& screens_;
    PanelWindowSystem& windowSystem_;
    AXWindowManager& windowManager_;
    FocusDimmerConfig config_;
    OverlaySet overlays_;
    std::optional<Rect> focusedFrame_;
    std::uint64_t readingsStarted_ = 0;
    std::uint64_t readingApplied_ = 0;
    int readingsOut_ = 0;
    std::uint64_t dropped_ = 0;
    bool refused_ = false;
    ObserverList<> refusals_;
    ObserverList<bool> canShowObservers_;
    ScopedCancellable poll_;
    ScopedObserver compositing_;
    // Answers and ticks hold it weakly: one that comes after the dimmer has gone does nothing.
    std::shared_ptr<FocusDimmer*> self_ = std::make_shared<FocusDimmer*>(this);
};

}  // namespace cvn
