#include "Corvane/App/Panels/FloatingWidget.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Actions/SystemStatsProvider.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {

namespace {

Task<> refreshLoop(std::weak_ptr<FloatingWidget*> weak) {
    while (true) {
        auto widget = weak.lock();
        if (!widget) co_return;
        (*widget)->sample();
        widget.reset();
        bool slept = co_await sleepFor(FloatingWidget::kRefreshInterval, ClockKind::continuous);
        if (!slept) co_return;
    }
}

std::string formatted(const char* format, double a, double b = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

}  // namespace

FloatingWidget::FloatingWidget(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState)
    : PanelTwin(executor, screens, PanelLevel::floating), appState_(std::move(appState)) {}

FloatingWidget::~FloatingWidget() {
    loop_.cancel();
}

ScopedObserver FloatingWidget::observe(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

Point FloatingWidget::origin(AppState& state) const {
    const std::optional<Point>& saved = state.store().configuration().floatingMenuConfig.floatingWidgetPosition;
    const std::vector<PanelScreen> screens = screens_.screens();
    const std::optional<PanelScreen> main = screens_.mainScreen();
    if (saved) return WidgetPlacement::clampedOrigin(*saved, main, screens);
    return WidgetPlacement::defaultOrigin(main, screens);
}

void FloatingWidget::show() {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    if (!provider_) provider_ = std::make_unique<SystemStatsProvider>(state->ports().hostStatistics);
    // Every sync shows it again: a card that is out stays where it is, wherever the user dragged it.
    if (!panel_.isVisible()) {
        const Rect frame = screens_.toDesktop({origin(*state), WidgetPlacement::kSize});
        panel_.batch([&] {
            panel_.setFrame(frame);
            panel_.contentChanged();
            panel_.orderFront();
        });
    } else {
        // The texts may have changed with the language.
        panel_.contentChanged();
    }
    loop_.cancel();
    loop_ = spawn(executor_, refreshLoop, std::weak_ptr<FloatingWidget*>(self_));
}

void FloatingWidget::hide() {
    CVN_ASSERT_CURRENT(executor_);
    settle_ = {};
    if (panel_.exists()) storeOrigin();
    loop_.cancel();
    loop_ = {};
    if (panel_.isVisible()) panel_.orderOut();
}

void FloatingWidget::storeOrigin() {
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    const Point origin = screens_.fromDesktop(panel_.frame()).origin;
    // The store tells its observers only of a change, so a hide repeated at every sync writes nothing.
    if (state->store().configuration().floatingMenuConfig.floatingWidgetPosition == origin) return;
    state->store().modify([origin](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetPosition = origin; });
}

void FloatingWidget::userMoved(const Rect& desktopFrame) {
    CVN_ASSERT_CURRENT(executor_);
    if (!panel_.isVisible() || desktopFrame == panel_.frame()) return;
    panel_.setFrame(desktopFrame);
    settle_ = executor_.postAfter(kDragSettle, ClockKind::continuous, [weak = std::weak_ptr<FloatingWidget*>(self_)] {
        if (auto widget = weak.lock()) (*widget)->storeOrigin();
    });
}

void FloatingWidget::sample() {
    if (!provider_) return;
    ++samples_;
    const SystemStatsSnapshot sampled = provider_->currentStats();
    const WidgetStats next{sampled.cpuPercent, sampled.memoryUsedGB, sampled.memoryTotalGB};
    if (next == stats_) return;
    stats_ = next;
    panel_.contentChanged();
    observers_.notify();
}

std::string FloatingWidget::cpuText() const {
    return formatted("%.0f%%", stats_.cpuPercent);
}

std::string FloatingWidget::memoryText() const {
    return formatted("%.1f / %.0f GB", stats_.memoryUsedGB, stats_.memoryTotalGB);
}

double FloatingWidget::memoryRatio() const {
    if (!(stats_.memoryTotalGB > 0)) return 0;
    return std::clamp(stats_.memoryUsedGB / stats_.memoryTotalGB, 0.0, 1.0);
}

void FloatingWidget::runCommand(SystemCommand command) {
    if (std::shared_ptr<AppState> state = appState_.lock()) state->runActionNow(ActionKind::systemCommand(command));
}

void FloatingWidget::press(Button button) {
    CVN_ASSERT_CURRENT(executor_);
    switch (button) {
        case Button::volumeDown:
            runCommand(SystemCommand::volumeDown);
            return;
        case Button::volumeUp:
            runCommand(SystemCommand::volumeUp);
            return;
        case Button::playPause:
            runCommand(SystemCommand::playPause);
            return;
        case Button::radialMenu:
            if (std::shared_ptr<AppState> state = appState_.lock()) {
                const ActionExecutionHooks hooks = state->actionExecutor().hooks();
                if (hooks.onShowRadialMenu) hooks.onShowRadialMenu();
            }
            return;
    }
}

void FloatingWidget::close() {
    CVN_ASSERT_CURRENT(executor_);
    if (std::shared_ptr<AppState> state = appState_.lock())
        state->store().modify([](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetEnabled = false; });
}

FloatingWidget::Texts FloatingWidget::texts() const {
    std::shared_ptr<AppState> state = appState_.lock();
    Texts texts;
    texts.title = "CVN Widget";
    if (!state) return texts;
    const LanguageManager& language = state->language();
    texts.panelName = language.t("widget.name");
    texts.closeName = language.t("widget.close");
    texts.volumeDownName = language.t("widget.volumeDown");
    texts.volumeUpName = language.t("widget.volumeUp");
    texts.playPauseName = language.t("widget.playPause");
    texts.radialName = language.t("widget.radialMenu");
    return texts;
}

}  // namespace cvn
