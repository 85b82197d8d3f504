#include "Corvane/App/Pages/FloatingMenusPageModel.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Authoring/ShortcutRecorderModel.hpp"

namespace cvn {

namespace {

bool* flag(CVNConfiguration& c, FloatingMenusPageModel::Toggle toggle) {
    using T = FloatingMenusPageModel::Toggle;
    switch (toggle) {
    case T::radialMenu: return &c.floatingMenuConfig.radialMenuEnabled;
    case T::notchDrawer: return &c.floatingMenuConfig.notchDrawerEnabled;
    case T::floatingWidget: return &c.floatingMenuConfig.floatingWidgetEnabled;
    case T::contextualBar: return &c.contextualBarConfig.isEnabled;
    }
    return &c.floatingMenuConfig.radialMenuEnabled;
}

}  // namespace

FloatingMenusPageModel::FloatingMenusPageModel(AppState& state)
    : state_(state), sectorEdits_(state.store(), &ConfigurationLists::radialSectors) {
    PresetStore& store = state_.store();
    ShortcutBinding binding{
        [&store] { return store.configuration().floatingMenuConfig.radialMenuShortcut; },
        [&store](KeyboardShortcutSpec spec) {
            if (store.configuration().floatingMenuConfig.radialMenuShortcut == spec) return;
            store.modify([&](CVNConfiguration& c) { c.floatingMenuConfig.radialMenuShortcut = std::move(spec); });
        }};
    // The recorder's capture switches the tap's recording mode itself (one owner for every recorder), so the page
    // passes no callback of its own that would switch it a second time.
    recorder_ = std::make_shared<ShortcutRecorderModel>(state_, std::move(binding), nullptr);
    storeObserver_ = store.addScopedObserver([this] { observers_.notify(); });
    recorderObserver_ = recorder_->observeChanges([this] { observers_.notify(); });
}

FloatingMenusPageModel::~FloatingMenusPageModel() {
    // The page going ends listening; the recorder may outlive the twin in its widget, so say it here.
    recorderObserver_ = {};
    recorder_->disappear();
}

std::string FloatingMenusPageModel::text(std::string_view key) const {
    return state_.language().t(key);
}

LanguageManager& FloatingMenusPageModel::languageManager() const {
    return state_.language();
}

bool FloatingMenusPageModel::isOn(Toggle toggle) const {
    return *flag(const_cast<CVNConfiguration&>(state_.store().configuration()), toggle);
}

void FloatingMenusPageModel::setOn(Toggle toggle, bool on) {
    if (isOn(toggle) == on) return;
    state_.store().modify([&](CVNConfiguration& c) { *flag(c, toggle) = on; });
}

std::vector<FloatingMenusPageModel::SectorRow> FloatingMenusPageModel::sectors() const {
    std::vector<SectorRow> rows;
    for (const RadialSector& sector : state_.store().configuration().floatingMenuConfig.radialSectors)
        rows.push_back({sector.id, sector.title, sector.sfSymbol, sector.accentHex, sector.action.summaryTitle()});
    return rows;
}

std::string FloatingMenusPageModel::sectorsHeader() const {
    return text("floating.radialSectors") + " (" +
           std::to_string(state_.store().configuration().floatingMenuConfig.radialSectors.size()) + ")";
}

bool FloatingMenusPageModel::canAddSector() const {
    return state_.store().configuration().floatingMenuConfig.radialSectors.size() < kMostSectors;
}

bool FloatingMenusPageModel::canDeleteSector() const {
    return state_.store().configuration().floatingMenuConfig.radialSectors.size() > kFewestSectors;
}

void FloatingMenusPageModel::addSector() {
    if (!canAddSector()) return;
    RadialSector sector{Uuid::random(), std::string(kNewSectorTitle), std::string(kNewSectorSymbol),
                        std::string(kNewSectorAccent), ActionKind::snapWindow(SnapLayout::almostMaximize)};
    state_.store().modify(
        [&](CVNConfiguration& c) { c.floatingMenuConfig.radialSectors.push_back(std::move(sector)); });
}

bool FloatingMenusPageModel::renameSector(const Uuid& id, const std::string& title) {
    return sectorEdits_.edit(id, [&](RadialSector& sector) { sector.title = title; });
}

bool FloatingMenusPageModel::deleteSector(const Uuid& id) {
    if (!canDeleteSector()) return false;
    return sectorEdits_.remove(id);
}

std::int64_t FloatingMenusPageModel::hoverDelayMs() const {
    return state_.store().configuration().floatingMenuConfig.notchHoverDelayMs;
}

std::string FloatingMenusPageModel::hoverDelayText() const {
    return std::to_string(hoverDelayMs()) + " ms";
}

void FloatingMenusPageModel::setHoverDelay(double milliseconds) {
    if (!std::isfinite(milliseconds)) return;
    const double clamped = std::clamp(milliseconds, double(kDelayFirst), double(kDelayLast));
    const auto stored = static_cast<std::int64_t>(std::trunc(clamped));
    if (stored == hoverDelayMs()) return;
    state_.store().modify([&](CVNConfiguration& c) { c.floatingMenuConfig.notchHoverDelayMs = stored; });
}

void FloatingMenusPageModel::previewRadialMenu() {
    if (RadialMenuController* controller = state_.radialMenuController()) controller->showAtCursor();
}

void FloatingMenusPageModel::previewDrawer() {
    if (NotchDrawerController* controller = state_.notchDrawerController()) controller->toggleOnMainScreen();
}

void FloatingMenusPageModel::previewAppBar() {
    if (ContextualAppBarController* controller = state_.contextualAppBarController()) controller->togglePreview();
}

std::vector<FloatingMenusPageModel::ProfileRow> FloatingMenusPageModel::profiles() const {
    const CVNConfiguration& c = state_.store().configuration();
    std::vector<ProfileRow> rows;
    for (const AppBarProfile& profile : c.contextualBarConfig.profiles) {
        ProfileRow row{profile.id, profile.appName, {}};
        for (const ContextualBarButton& button : profile.buttons)
            row.chips.push_back(
                {button.id, button.localizedTitle(c.preferences.language), button.sfSymbol, button.accentHex});
        rows.push_back(std::move(row));
    }
    return rows;
}

ScopedObserver FloatingMenusPageModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
