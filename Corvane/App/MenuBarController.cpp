#include "Corvane/App/MenuBarController.hpp"

#include <array>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {
namespace {

constexpr std::array<std::string_view, 15> kActionNames = {
    "toggleEngine",   "toggleReverseScroll", "toggleEdgeSnap", "toggleLiveGestureHUD", "openQuickPalette",
    "openClipboard",  "openWatchMe",         "tileNow",        "toggleFocusDimmer",    "triggerVoice",
    "openIphoneDeck", "pinReference",        "closeAllPins",   "openAppWindow",        "quitApp",
};

MenuRow separator() {
    MenuRow row;
    row.isSeparator = true;
    return row;
}

}  // namespace

std::string_view actionName(MenuAction action) {
    return kActionNames.at(static_cast<std::size_t>(action));
}

const MenuRow* MenuModel::row(MenuAction action) const {
    for (const MenuRow& candidate : rows)
        if (candidate.action == action) return &candidate;
    return nullptr;
}

MenuBarController::MenuBarController(std::shared_ptr<AppState> appState, std::function<void()> openMainWindow,
                                     std::function<void()> terminate)
    : appState_(std::move(appState)), openMainWindow_(std::move(openMainWindow)), terminate_(std::move(terminate)) {
    menu_ = buildMenu();
    iconAppearsDisabled_ = !appState_->store().configuration().preferences.isEngineEnabled;
}

MenuModel MenuBarController::buildMenu() const {
    const LanguageManager& language = appState_->language();
    const CVNConfiguration& configuration = appState_->store().configuration();
    const int pins = appState_->pinnedReferenceController().activeCount();

    MenuModel model;
    auto item = [&](std::string key, MenuAction action, std::string keyEquivalent = {},
                    std::optional<bool> checked = std::nullopt) {
        MenuRow row;
        row.title = language.t(key);
        row.titleKey = std::move(key);
        row.action = action;
        row.keyEquivalent = std::move(keyEquivalent);
        row.checked = checked;
        model.rows.push_back(std::move(row));
    };
    item(configuration.preferences.isEngineEnabled ? "menu.pause" : "menu.resume", MenuAction::toggleEngine);
    model.rows.push_back(separator());
    item("dashboard.reverseScroll", MenuAction::toggleReverseScroll, {},
         configuration.scrollConfig.reverseExternalMouseScroll);
    item("dashboard.edgeSnap", MenuAction::toggleEdgeSnap, {}, configuration.windowSnapConfig.edgeSnappingEnabled);
    item("settings.liveGestureHUD", MenuAction::toggleLiveGestureHUD, {}, configuration.preferences.showLiveGestureHUD);
    model.rows.push_back(separator());
    item("menu.quickPalette", MenuAction::openQuickPalette);
    item("menu.clipboard", MenuAction::openClipboard);
    model.rows.push_back(separator());
    item("menu.watchMe", MenuAction::openWatchMe);
    item("menu.tileNow", MenuAction::tileNow);
    item("menu.focusDimmer", MenuAction::toggleFocusDimmer, {}, configuration.focusDimmerConfig.isEnabled);
    item("menu.voiceCommand", MenuAction::triggerVoice);
    item("menu.iphoneDeck", MenuAction::openIphoneDeck);
    item("menu.pinReference", MenuAction::pinReference);
    if (pins >= 1) item("menu.closePins", MenuAction::closeAllPins);
    model.rows.push_back(separator());
    item("menu.openWindow", MenuAction::openAppWindow, ",");
    item("menu.quit", MenuAction::quitApp, "q");
    return model;
}

void MenuBarController::rebuildMenu() {
    menu_ = buildMenu();
    iconAppearsDisabled_ = !appState_->store().configuration().preferences.isEngineEnabled;
    ++rebuildCount_;
    rebuildObservers_.notify();
}

ScopedObserver MenuBarController::observeRebuilds(std::function<void()> observer) {
    return rebuildObservers_.addScoped(std::move(observer));
}

void MenuBarController::perform(MenuAction action) {
    AppState& state = *appState_;
    // Keeps the controller alive through an action whose rebuild tells observers that may drop their hold on it.
    std::shared_ptr<MenuBarController> keep = weak_from_this().lock();
    auto toggle = [&](const std::function<void(CVNConfiguration&)>& flip) {
        state.store().modify(flip);
        state.syncEngineConfiguration();
        rebuildMenu();
    };
    switch (action) {
        case MenuAction::toggleEngine:
            toggle([](CVNConfiguration& c) { c.preferences.isEngineEnabled = !c.preferences.isEngineEnabled; });
            break;
        case MenuAction::toggleReverseScroll:
            toggle([](CVNConfiguration& c) {
                c.scrollConfig.reverseExternalMouseScroll = !c.scrollConfig.reverseExternalMouseScroll;
            });
            break;
        case MenuAction::toggleEdgeSnap:
            // Synchronised at once like the other switches, so the check mark and the snap engine agree.
            toggle([](CVNConfiguration& c) {
                c.windowSnapConfig.edgeSnappingEnabled = !c.windowSnapConfig.edgeSnappingEnabled;
            });
            break;
        case MenuAction::toggleLiveGestureHUD:
            toggle([](CVNConfiguration& c) { c.preferences.showLiveGestureHUD = !c.preferences.showLiveGestureHUD; });
            break;
        case MenuAction::openQuickPalette:
            if (auto hook = state.actionExecutor().hooks().onOpenQuickPalette) hook();
            break;
        case MenuAction::openClipboard:
            if (auto hook = state.actionExecutor().hooks().onOpenClipboardHistory) hook();
            break;
        case MenuAction::openWatchMe:
            if (openMainWindow_) openMainWindow_();
            state.setShowMacroRecorderSheet(true);
            break;
        case MenuAction::tileNow:
            state.tileCurrentDisplayNow();
            break;
        case MenuAction::toggleFocusDimmer:
            state.toggleFocusDimmerNow(std::nullopt);
            rebuildMenu();
            break;
        case MenuAction::triggerVoice:
            state.toggleVoiceCommandNow();
            break;
        case MenuAction::openIphoneDeck:
            if (state.selectedSection() != SidebarSection::aiEcosystem)
                state.setSelectedSection(SidebarSection::aiEcosystem);
            if (openMainWindow_) openMainWindow_();
            break;
        case MenuAction::pinReference:
            state.pinScreenReferenceNow();
            break;
        case MenuAction::closeAllPins:
            state.pinnedReferenceController().closeAll();
            rebuildMenu();
            break;
        case MenuAction::openAppWindow:
            if (openMainWindow_) openMainWindow_();
            break;
        case MenuAction::quitApp:
            if (terminate_) terminate_();
            break;
    }
}

}  // namespace cvn
