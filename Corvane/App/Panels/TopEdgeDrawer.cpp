#include "Corvane/App/Panels/TopEdgeDrawer.hpp"

#include <optional>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Actions/SystemStatsProvider.hpp"
#include "CVNKit/Models/ActionKind.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn {

TopEdgeDrawer::TopEdgeDrawer(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState,
                             HostStatistics& host, const LanguageManager& language)
    : PanelTwin(executor, screens, PanelLevel::status),
      appState_(std::move(appState)),
      language_(language),
      statsProvider_(std::make_unique<SystemStatsProvider>(host)),
      hover_(
          executor, screens, [this](const Rect& screenFrame) { show(screenFrame); }, [this] { hide(); }) {
    // The header's figures are drawn again for every new sample.
    statsObserver_ = shelf_.observe([this](ShelfChange change) {
        if (change == ShelfChange::stats && open_) panel_.contentChanged();
    });
}

TopEdgeDrawer::~TopEdgeDrawer() = default;

void TopEdgeDrawer::handleCursorMoved(Point point) {
    hover_.pointerMoved(point);
}

void TopEdgeDrawer::handleLeftMouseDragged(Point point, bool movingWindow) {
    hover_.leftDragged(point, movingWindow);
}

void TopEdgeDrawer::toggleOnMainScreen() {
    CVN_ASSERT_CURRENT(executor_);
    if (open_) {
        hide();
        return;
    }
    std::optional<PanelScreen> screen = screens_.mainScreen();
    if (!screen) {
        const std::vector<PanelScreen> all = screens_.screens();
        if (all.empty()) return;
        screen = all.front();
    }
    show(screen->frame);
}

void TopEdgeDrawer::show(const Rect& screenFrame) {
    CVN_ASSERT_CURRENT(executor_);
    if (appState_.expired()) return;
    open_ = true;
    const Rect frame = TopEdgeHoverMachine::drawerFrame(screenFrame);
    hover_.opened(frame);
    panel_.fadeInAt(screens_.toDesktop(frame), kFadeIn);

    // The first sample at once, then one a second while the drawer is out.
    sample();
    statsTimer_ = executor_.postRepeating(kStatsInterval, ClockKind::continuous, [this] { sample(); },
                                          Duration::zero(), FirstFire::afterInterval);
}

void TopEdgeDrawer::hide() {
    CVN_ASSERT_CURRENT(executor_);
    open_ = false;
    statsTimer_.cancel();
    hover_.closed();
    // No fade-out: the drawer is gone at once.
    if (panel_.exists()) panel_.orderOut();
}

void TopEdgeDrawer::sample() {
    ++samples_;
    const SystemStatsSnapshot snapshot = statsProvider_->currentStats();
    shelf_.setStats({snapshot.cpuPercent, snapshot.memoryUsedGB, snapshot.memoryTotalGB});
}

void TopEdgeDrawer::setFileDragOver(bool over) {
    CVN_ASSERT_CURRENT(executor_);
    if (over == hover_.isFileDragOver()) return;
    hover_.setFileDragOver(over);
    panel_.contentChanged();
}

void TopEdgeDrawer::press(DrawerAction action) {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    auto run = [&](SystemCommand command) { state->runActionNow(ActionKind::systemCommand(command)); };
    switch (action) {
        case DrawerAction::previousTrack:
            run(SystemCommand::previousTrack);
            return;
        case DrawerAction::playPause:
            run(SystemCommand::playPause);
            return;
        case DrawerAction::nextTrack:
            run(SystemCommand::nextTrack);
            return;
        case DrawerAction::recognizeText:
            // Out of the picture before the selection starts.
            hide();
            run(SystemCommand::screenshotOCR);
            return;
        case DrawerAction::clipboardHistory:
            hide();
            if (auto open = state->actionExecutor().hooks().onOpenClipboardHistory) open();
            return;
        case DrawerAction::toggleAppearance:
            run(SystemCommand::toggleDarkMode);
            return;
    }
}

}  // namespace cvn
