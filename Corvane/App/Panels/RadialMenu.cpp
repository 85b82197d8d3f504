#include "Corvane/App/Panels/RadialMenu.hpp"

#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/PressWatchers.hpp"

namespace cvn {

RadialMenu::RadialMenu(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState)
    : PanelTwin(executor, screens, PanelLevel::popUpMenu), appState_(std::move(appState)) {}

RadialMenu::~RadialMenu() = default;

ScopedObserver RadialMenu::observe(std::function<void(RadialChange)> observer) {
    return observers_.addScoped(std::move(observer));
}

void RadialMenu::showAtCursor() {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    std::vector<RadialSector> sectors = state->store().configuration().floatingMenuConfig.radialSectors;
    if (sectors.empty()) return;
    sectors_ = std::move(sectors);
    hover_.clear();
    // Not fitted to any screen: near an edge part of the ring lies off screen.
    const Rect frame = screens_.toDesktop(RadialGeometry::frameAt(screens_.pointerLocation()));
    panel_.fadeInAt(frame, kFadeIn);
    installDismissMonitors();
    observers_.notify(RadialChange::shown);
}

// The whole square holds a press, its transparent corners too: only a press outside it closes the menu.
void RadialMenu::installDismissMonitors() {
    std::shared_ptr<AppState> state = appState_.lock();
    watch_.install(state ? &state->pressWatchers() : nullptr, local_, panel_, screens_,
                   [this](DismissCause cause) { dismissed(cause); });
}

void RadialMenu::removeDismissMonitors() {
    watch_.removeAll();
}

void RadialMenu::dismissed(DismissCause cause) {
    if (!panel_.isVisible()) return;
    // The menu is never the active window: what another window's activation says is not about it.
    if (cause == DismissCause::resign) return;
    close();
}

void RadialMenu::close() {
    removeDismissMonitors();
    panel_.orderOut();
}

void RadialMenu::orderOut() {
    close();
}

void RadialMenu::setHover(bool changed) {
    if (!changed) return;
    panel_.contentChanged();
    observers_.notify(RadialChange::hover);
}

RadialGeometry::Hit RadialMenu::hitTest(Point point) const {
    return RadialGeometry::hitTest(point, sectors_.size(), hover_.hovered());
}

RadialGeometry::Hit RadialMenu::hitTestDesktop(Point point) const {
    const Rect frame = panel_.frame();
    return hitTest({point.x - frame.minX(), point.y - frame.minY()});
}

void RadialMenu::pointerMoved(Point point) {
    const RadialGeometry::Hit hit = hitTest(point);
    bool changed = false;
    if (hover_.hovered() && (hit.kind != RadialGeometry::HitKind::sector || hit.index != *hover_.hovered()))
        changed = hover_.leave(*hover_.hovered());
    if (hit.kind == RadialGeometry::HitKind::sector) changed = hover_.enter(hit.index) || changed;
    setHover(changed);
}

void RadialMenu::pointerLeft() {
    setHover(hover_.clear());
}

void RadialMenu::click(Point point) {
    const RadialGeometry::Hit hit = hitTest(point);
    switch (hit.kind) {
        case RadialGeometry::HitKind::sector:
            select(hit.index);
            return;
        case RadialGeometry::HitKind::centreButton:
            cancel();
            return;
        case RadialGeometry::HitKind::none:
            return;
    }
}

void RadialMenu::select(std::size_t index) {
    CVN_ASSERT_CURRENT(executor_);
    if (index >= sectors_.size() || !RadialGeometry::wedge(index, sectors_.size(), false).drawn) return;
    ActionKind action = sectors_[index].action;
    close();
    if (std::shared_ptr<AppState> state = appState_.lock()) state->runActionNow(std::move(action));
}

void RadialMenu::cancel() {
    close();
}

RadialMenu::Texts RadialMenu::texts() const {
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return {};
    const LanguageManager& language = state->language();
    return {language.t("radial.menu"), language.t("radial.close")};
}

}  // namespace cvn
