#include "Corvane/App/Panels/ContextualAppBar.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn {

namespace {

// 7 per character, the name's dot and padding, per button its symbol and padding, the divider and close button.
Size estimatedSize(const std::string& name, const std::vector<ContextualAppBar::Button>& buttons) {
    double width = 24 + 7.0 * static_cast<double>(unicode::graphemeCount(name)) + 8 + 1 + 8 + 16;
    for (const ContextualAppBar::Button& button : buttons)
        width += 8 + 18 + 14 + 5 + 7.0 * static_cast<double>(unicode::graphemeCount(button.title));
    return {width, 28};
}

}  // namespace

ContextualAppBar::ContextualAppBar(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState)
    : PanelTwin(executor, screens, PanelLevel::floating), appState_(std::move(appState)) {}

ContextualAppBar::~ContextualAppBar() = default;

Size ContextualAppBar::size(Size fitting, const Rect& usableFrame) {
    const Size wanted{std::max(fitting.width + 12, kMinimumSize.width),
                      std::max(fitting.height + 6, kMinimumSize.height)};
    return PanelPlacement::capToScreen(wanted, usableFrame);
}

Rect ContextualAppBar::usableOfMain() const {
    if (std::optional<PanelScreen> main = screens_.mainScreen()) return main->usableFrame;
    const std::vector<PanelScreen> all = screens_.screens();
    if (!all.empty()) return all.front().usableFrame;
    return {{0, 0}, kFallbackScreen};
}

void ContextualAppBar::update(const ContextSnapshot&, const ContextualBarConfig& config) {
    CVN_ASSERT_CURRENT(executor_);
    // The state has already taken the context into its last external one.
    if (config.isEnabled)
        renderAndShow(config);
    else if (panel_.exists())
        panel_.orderOut();
}

void ContextualAppBar::renderAndShow(const ContextualBarConfig& config) {
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    const AppLanguage language = state->store().configuration().preferences.language;
    const ContextSnapshot& remembered = state->lastExternalContext();
    const AppBarProfile profile = config.profile(
        remembered.activeBundleID ? std::optional<std::string_view>(*remembered.activeBundleID) : std::nullopt);
    appName_ = remembered.activeAppName.value_or(profile.appName);
    buttons_.clear();
    for (const ContextualBarButton& button : profile.buttons)
        buttons_.push_back({button, button.localizedTitle(language)});

    const Rect usable = usableOfMain();
    const Size sized = size(measure_ ? measure_(appName_, buttons_) : estimatedSize(appName_, buttons_), usable);
    Rect frame;
    if (panel_.exists()) {
        // Keeps the centre and the bottom edge where they are (desktop space, y down).
        const Rect f = panel_.frame();
        frame = {{f.minX() - (sized.width - f.width()) / 2, f.maxY() - sized.height}, sized};
    } else {
        const Rect windowSystem{{usable.minX() + usable.width() / 2 - sized.width / 2, usable.minY() + kBottomMargin},
                                sized};
        frame = screens_.toDesktop(windowSystem);
    }
    panel_.batch([&] {
        panel_.setFrame(frame);
        panel_.contentChanged();
        panel_.orderFront();
    });
}

void ContextualAppBar::togglePreview() {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    if (panel_.isVisible()) {
        state->store().modify([](CVNConfiguration& c) { c.contextualBarConfig.isEnabled = false; });
        panel_.orderOut();
        return;
    }
    state->store().modify([](CVNConfiguration& c) { c.contextualBarConfig.isEnabled = true; });
    renderAndShow(state->store().configuration().contextualBarConfig);
}

void ContextualAppBar::close() {
    CVN_ASSERT_CURRENT(executor_);
    if (std::shared_ptr<AppState> state = appState_.lock())
        state->store().modify([](CVNConfiguration& c) { c.contextualBarConfig.isEnabled = false; });
    if (panel_.exists()) panel_.orderOut();
}

void ContextualAppBar::trigger(std::size_t index) {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state || index >= buttons_.size()) return;
    Workspace& workspace = state->ports().workspace;
    if (const std::optional<std::string>& id = state->lastExternalContext().activeBundleID) {
        for (const RunningApplication& app : workspace.runningApplicationsWithIdentifier(*id)) {
            if (app.isTerminated) continue;
            static_cast<void>(workspace.activate(app.processIdentifier, ActivationOptions::frontWindowOnly));
            break;
        }
    }
    // Presses run independently, each after its own wait; finished ones are dropped.
    std::erase_if(presses_, [](const ScopedCancellable& press) { return !press.isActive(); });
    std::weak_ptr<AppState> weak = appState_;
    presses_.push_back(
        executor_.postAfter(kActivationWait, ClockKind::continuous, [weak, action = buttons_[index].button.action] {
            std::shared_ptr<AppState> state = weak.lock();
            if (!state) return;
            state->runActionNow(action);
            state->usageAnalyticsStore().record(AnalyticsEventCategory::floatingUI, 1, state->clock().wallNow());
        }));
}

void ContextualAppBar::userMoved(const Rect& desktopFrame) {
    if (panel_.frame() != desktopFrame) panel_.setFrame(desktopFrame);
}

std::string ContextualAppBar::closeName() const {
    std::shared_ptr<AppState> state = appState_.lock();
    return state ? state->language().t("appbar.close") : std::string();
}

}  // namespace cvn
