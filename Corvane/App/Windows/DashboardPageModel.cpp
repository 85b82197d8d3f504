#include "Corvane/App/Windows/DashboardPageModel.hpp"

#include <algorithm>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Windows/AnalyticsCardModel.hpp"

namespace cvn {

namespace {

using A = DashboardAccent;
using C = CVNConfiguration;

// A switch of one field: `FIELD` is the member path from the document.
#define CVN_DASHBOARD_FIELD(FIELD)                                 \
    [](const C& c) { return c.FIELD; }, {                          \
        [](C& c, bool on) { c.FIELD = on; }, DashboardSwitch::Write{} \
    }

const std::array<DashboardSwitch, DashboardPageModel::kSwitchCount> kSwitches = {{
    {"reverseScrollRow", "dashboard.reverseScroll", "desc.reverseScroll", "computermouse.fill", A::indigo,
     CVN_DASHBOARD_FIELD(scrollConfig.reverseExternalMouseScroll)},
    {"smoothScrollRow", "dashboard.smoothScroll", "desc.smoothScroll", "waveform.path", A::cyan,
     CVN_DASHBOARD_FIELD(scrollConfig.smoothMouseScrolling)},
    {"selectionBarRow", "v2.selectionBarTitle", "desc.selectionBar", "text.cursor", A::indigo,
     CVN_DASHBOARD_FIELD(textSelectionBarConfig.isEnabled)},
    // Either edge on shows on; a flip sets the left edge, then, in a second write, the right one.
    {"edgeSlidersRow", "v2.edgeSlidersTitle", "desc.edgeSliders", "slider.vertical.3", A::amber,
     [](const C& c) { return c.edgeSlidersConfig.leftEdgeBrightnessEnabled || c.edgeSlidersConfig.rightEdgeVolumeEnabled; },
     {[](C& c, bool on) { c.edgeSlidersConfig.leftEdgeBrightnessEnabled = on; },
      [](C& c, bool on) { c.edgeSlidersConfig.rightEdgeVolumeEnabled = on; }}},
    {"contextualBarRow", "v2.contextualBarTitle", "desc.contextualBar", "dock.arrow.up.rectangle", A::cyan,
     CVN_DASHBOARD_FIELD(contextualBarConfig.isEnabled)},
    {"tilingRow", "v2.tilingTitle", "desc.tiling", "rectangle.split.2x2.fill", A::emerald,
     CVN_DASHBOARD_FIELD(autoTilingConfig.isEnabled)},
    {"focusDimmerRow", "v3.dimmerTitle", "desc.focusDimmer", "circle.lefthalf.filled.righthalf.striped.horizontal",
     A::amber, CVN_DASHBOARD_FIELD(focusDimmerConfig.isEnabled)},
    {"linearMouseRow", "v3.linearTitle", "desc.linearMouse", "scope", A::cyan,
     CVN_DASHBOARD_FIELD(linearMouseConfig.disableAcceleration)},
    {"edgeSnapRow", "dashboard.edgeSnap", "desc.edgeSnap", "macwindow.on.rectangle", A::emerald,
     CVN_DASHBOARD_FIELD(windowSnapConfig.edgeSnappingEnabled)},
    {"hyperKeyRow", "dashboard.hyperKey", "desc.hyperKey", "capslock.fill", A::indigo,
     CVN_DASHBOARD_FIELD(hyperKeyConfig.isEnabled)},
    {"clipboardHistoryRow", "dashboard.clipboardHistory", "desc.clipboardHistory", "doc.on.clipboard.fill", A::amber,
     CVN_DASHBOARD_FIELD(clipboardConfig.isEnabled)},
    {"radialMenuRow", "dashboard.radialMenu", "desc.radialMenu", "circle.grid.cross.fill", A::cyan,
     CVN_DASHBOARD_FIELD(floatingMenuConfig.radialMenuEnabled)},
    {"notchDrawerRow", "dashboard.notchDrawer", "desc.notchDrawer", "menubar.rectangle", A::indigo,
     CVN_DASHBOARD_FIELD(floatingMenuConfig.notchDrawerEnabled)},
    {"liveGestureHUDRow", "settings.liveGestureHUD", "desc.liveGestureHUD", "hand.tap.fill", A::emerald,
     CVN_DASHBOARD_FIELD(preferences.showLiveGestureHUD)},
}};

#undef CVN_DASHBOARD_FIELD

template <class List>
std::string enabledCount(const List& list) {
    return std::to_string(std::count_if(list.begin(), list.end(), [](const auto& item) { return item.isEnabled; }));
}

}  // namespace

const std::array<DashboardSwitch, DashboardPageModel::kSwitchCount>& DashboardPageModel::switches() {
    return kSwitches;
}

DashboardPageModel::DashboardPageModel(AppState& state)
    : state_(state), analytics_(std::make_unique<AnalyticsCardModel>(state)) {
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
    stateObserver_ = state_.observe([this](AppStateField field) {
        if (field == AppStateField::conflictWarnings || field == AppStateField::store) observers_.notify();
    });
    languageObserver_ = state_.language().addScopedObserver([this](AppLanguage) { observers_.notify(); });
}

DashboardPageModel::~DashboardPageModel() = default;

std::string DashboardPageModel::text(std::string_view key) const {
    return state_.language().t(key);
}

void DashboardPageModel::watchMe() {
    state_.setShowMacroRecorderSheet(true);
}

std::vector<DashboardCounter> DashboardPageModel::counters() const {
    const CVNConfiguration& c = state_.store().configuration();
    const std::size_t conflicts = state_.conflictWarnings().size();
    return {
        {text("dashboard.activeRules"), enabledCount(c.rules), "bolt.fill", A::indigo},
        {text("dashboard.snippets"), enabledCount(c.snippets), "text.quote", A::cyan},
        {text("dashboard.workspaces"), std::to_string(c.workspaceSnapshots.size()), "rectangle.3.group.fill",
         A::emerald},
        {text("dashboard.conflicts"), std::to_string(conflicts), "exclamationmark.triangle.fill",
         conflicts > 0 ? A::amber : A::emerald},
    };
}

bool DashboardPageModel::isOn(std::size_t row) const {
    if (row >= kSwitches.size()) return false;
    return kSwitches[row].read(state_.store().configuration());
}

void DashboardPageModel::setOn(std::size_t row, bool on) {
    if (row >= kSwitches.size()) return;
    for (DashboardSwitch::Write write : kSwitches[row].writes)
        if (write) state_.store().modify([write, on](CVNConfiguration& c) { write(c, on); });
}

ScopedObserver DashboardPageModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
