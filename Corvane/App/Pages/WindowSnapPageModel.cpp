#include "Corvane/App/Pages/WindowSnapPageModel.hpp"

#include <utility>

#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Pages/WorkspacesTabModel.hpp"
#include "Corvane/App/Pages/ZoneEditorModel.hpp"

namespace cvn {

namespace {

using Toggle = WindowSnapPageModel::Toggle;
using Slider = WindowSnapPageModel::Slider;

struct ToggleKeys {
    const char* title;
    const char* description;
};

ToggleKeys keys(Toggle toggle) {
    switch (toggle) {
    case Toggle::edgeSnapping: return {"snap.edgeToggle", "desc.edgeSnap"};
    case Toggle::modifierMove: return {"snap.modifierMove", "desc.modifierMove"};
    case Toggle::modifierResize: return {"snap.modifierResize", "desc.modifierResize"};
    case Toggle::magneticResize: return {"v3.magneticToggle", "desc.magneticResize"};
    case Toggle::autoTiling: return {"v2.tilingEnable", "desc.tiling"};
    case Toggle::focusDimmer: return {"v3.dimmerTitle", "desc.focusDimmer"};
    }
    return {"", ""};
}

bool* flag(CVNConfiguration& c, Toggle toggle) {
    switch (toggle) {
    case Toggle::edgeSnapping: return &c.windowSnapConfig.edgeSnappingEnabled;
    case Toggle::modifierMove: return &c.windowSnapConfig.modifierMoveEnabled;
    case Toggle::modifierResize: return &c.windowSnapConfig.modifierResizeEnabled;
    case Toggle::magneticResize: return &c.windowSnapConfig.magneticSiblingResizeEnabled;
    case Toggle::autoTiling: return &c.autoTilingConfig.isEnabled;
    case Toggle::focusDimmer: return &c.focusDimmerConfig.isEnabled;
    }
    return &c.windowSnapConfig.edgeSnappingEnabled;
}

double* field(CVNConfiguration& c, Slider slider) {
    switch (slider) {
    case Slider::innerGap: return &c.windowSnapConfig.gapPadding;
    case Slider::outerMargin: return &c.windowSnapConfig.outerPadding;
    case Slider::masterRatio: return &c.autoTilingConfig.masterRatio;
    case Slider::dimOpacity: return &c.focusDimmerConfig.dimOpacity;
    }
    return &c.windowSnapConfig.gapPadding;
}

bool isLength(Slider slider) {
    return slider == Slider::innerGap || slider == Slider::outerMargin;
}

const std::vector<TilingLayoutMode>& modes() {
    static const std::vector<TilingLayoutMode> all{TilingLayoutMode::masterStack, TilingLayoutMode::equalColumns,
                                                   TilingLayoutMode::grid};
    return all;
}

}  // namespace

WindowSnapPageModel::WindowSnapPageModel(AppState& state)
    : state_(state), workspaces_(std::make_unique<WorkspacesTabModel>(state)) {
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
    pinsObserver_ = state_.pinnedReferenceController().observeActiveCount([this](int) { observers_.notify(); });
    dimmerObserver_ = state_.focusDimmerController().observeCanShow([this](bool) { observers_.notify(); });
}

WindowSnapPageModel::~WindowSnapPageModel() = default;

std::string WindowSnapPageModel::text(std::string_view key) const {
    return state_.language().t(key);
}

AppLanguage WindowSnapPageModel::language() const {
    return state_.store().configuration().preferences.language;
}

LanguageManager& WindowSnapPageModel::languageManager() const {
    return state_.language();
}

// --- tabs ---

std::string WindowSnapPageModel::tabTitle(Tab tab) const {
    switch (tab) {
    case Tab::layouts: return text("snap.tabLayouts");
    case Tab::customZones: return text("snap.customZones");
    case Tab::workspaces: return text("snap.snapshots");
    }
    return {};
}

void WindowSnapPageModel::chooseTab(Tab tab) {
    tab_ = tab;
    ++tabGeneration_;
    observers_.notify();
}

// --- switches ---

std::string WindowSnapPageModel::toggleTitle(Toggle toggle) const {
    const WindowSnapConfig& snap = state_.store().configuration().windowSnapConfig;
    std::string title = text(keys(toggle).title);
    if (toggle == Toggle::modifierMove) title += chordSuffix(snap.modifierMoveFlags);
    if (toggle == Toggle::modifierResize) title += chordSuffix(snap.modifierResizeFlags);
    return title;
}

std::string WindowSnapPageModel::toggleDescription(Toggle toggle) const {
    return text(keys(toggle).description);
}

bool WindowSnapPageModel::isOn(Toggle toggle) const {
    return *flag(const_cast<CVNConfiguration&>(state_.store().configuration()), toggle);
}

void WindowSnapPageModel::setOn(Toggle toggle, bool on) {
    state_.store().modify([toggle, on](CVNConfiguration& c) { *flag(c, toggle) = on; });
}

std::string WindowSnapPageModel::chordSuffix(CVNModifierFlags flags) {
    std::string chord = flags.displayString();
    if (chord.empty()) return {};
    if (chord.back() == '+') chord.pop_back();
    return " (" + chord + ")";
}

// --- sliders ---

SliderStops WindowSnapPageModel::stops(Slider slider) {
    switch (slider) {
    case Slider::innerGap:
    case Slider::outerMargin: return {0, 32, 2, 1};
    case Slider::masterRatio: return {35, 75, 5, 100};
    case Slider::dimOpacity: return {15, 75, 5, 100};
    }
    return {};
}

std::string WindowSnapPageModel::sliderLabel(Slider slider) const {
    switch (slider) {
    case Slider::innerGap: return text("snap.gap");
    case Slider::outerMargin: return text("snap.outerGap");
    case Slider::masterRatio: return text("v2.tilingMasterRatio");
    case Slider::dimOpacity: return text("v3.dimmerOpacity");
    }
    return {};
}

std::string WindowSnapPageModel::sliderDescription(Slider slider) const {
    if (slider == Slider::innerGap) return text("desc.gap");
    if (slider == Slider::outerMargin) return text("desc.outerGap");
    return {};
}

double WindowSnapPageModel::value(Slider slider) const {
    return *field(const_cast<CVNConfiguration&>(state_.store().configuration()), slider);
}

std::string WindowSnapPageModel::valueText(Slider slider) const {
    const double stored = value(slider);
    return isLength(slider) ? SnapValueText::pixels(stored) : SnapValueText::percent(stored);
}

void WindowSnapPageModel::setValue(Slider slider, double value) {
    state_.store().modify([slider, value](CVNConfiguration& c) { *field(c, slider) = value; });
}

// --- tiling ---

std::vector<std::string> WindowSnapPageModel::tilingModeTitles() const {
    const AppLanguage language = state_.store().configuration().preferences.language;
    std::vector<std::string> titles;
    for (TilingLayoutMode mode : modes()) titles.emplace_back(localizedTitle(mode, language));
    return titles;
}

int WindowSnapPageModel::tilingModeIndex() const {
    const TilingLayoutMode mode = state_.store().configuration().autoTilingConfig.mode;
    for (std::size_t i = 0; i < modes().size(); ++i)
        if (modes()[i] == mode) return static_cast<int>(i);
    return -1;
}

void WindowSnapPageModel::chooseTilingMode(int index) {
    if (index < 0 || index >= static_cast<int>(modes().size())) return;
    const TilingLayoutMode mode = modes()[static_cast<std::size_t>(index)];
    state_.store().modify([mode](CVNConfiguration& c) { c.autoTilingConfig.mode = mode; });
}

bool WindowSnapPageModel::showsRatioRow() const {
    return state_.store().configuration().autoTilingConfig.mode == TilingLayoutMode::masterStack;
}

void WindowSnapPageModel::tileNow() {
    state_.tileCurrentDisplayNow();
}

// --- focus dimmer ---

bool WindowSnapPageModel::showsDarknessRow() const {
    return state_.store().configuration().focusDimmerConfig.isEnabled;
}

std::optional<std::string> WindowSnapPageModel::dimmerUnavailableLine() const {
    if (state_.focusDimmerController().canShow()) return std::nullopt;
    return text("notice.dimmerNeedsCompositor");
}

// --- pinned references ---

int WindowSnapPageModel::pinCount() const {
    return state_.pinnedReferenceController().activeCount();
}

std::optional<std::string> WindowSnapPageModel::pinBadge() const {
    const int count = pinCount();
    if (count < 1) return std::nullopt;
    return std::to_string(count) + " " + text("v2.pinActiveCount");
}

void WindowSnapPageModel::capturePin() {
    state_.pinScreenReferenceNow();
}

void WindowSnapPageModel::unlockPins() {
    state_.pinnedReferenceController().unlockAll();
}

void WindowSnapPageModel::closePins() {
    state_.pinnedReferenceController().closeAll();
}

// --- quick snap tiles ---

std::vector<SnapLayout> WindowSnapPageModel::tileLayouts() {
    std::vector<SnapLayout> layouts;
    for (const auto& [layout, raw] : RawValues<SnapLayout>::table) layouts.push_back(layout);
    return layouts;
}

std::string WindowSnapPageModel::tileTitle(SnapLayout layout) {
    return std::string(displayName(layout));
}

std::string WindowSnapPageModel::tileSymbol(SnapLayout layout) {
    return std::string(sfSymbol(layout));
}

bool WindowSnapPageModel::snap(SnapLayout layout) {
    return state_.snapEngine().snapFocusedWindow(layout);
}

// --- the workspaces tab ---

void WindowSnapPageModel::setWorkspaceName(std::string name) {
    if (name == workspaceName_) return;
    workspaceName_ = std::move(name);
    observers_.notify();
}

void WindowSnapPageModel::saveWorkspace() {
    workspaces_->save(workspaceName_);
    setWorkspaceName({});
}

std::unique_ptr<ZoneEditorModel> WindowSnapPageModel::makeZoneEditor() const {
    return std::make_unique<ZoneEditorModel>(state_);
}

ScopedObserver WindowSnapPageModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
