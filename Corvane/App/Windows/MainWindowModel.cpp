#include "Corvane/App/Windows/MainWindowModel.hpp"

#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {

MainWindowModel::MainWindowModel(AppState& state, MainWindowActions actions)
    : state_(state), actions_(std::move(actions)) {
    stateObserver_ = state_.observe([this](AppStateField field) {
        if (field == AppStateField::isEventTapRunning || field == AppStateField::permissionStatus ||
            field == AppStateField::startupNotices)
            observers_.notify();
        if (field == AppStateField::selectedSection) sectionObservers_.notify();
        if (field == AppStateField::showOnboardingSheet || field == AppStateField::showMacroRecorderSheet)
            sheetObservers_.notify();
    });
    // The engine switch and the interface language live in the configuration.
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
}

MainWindowModel::~MainWindowModel() = default;

std::string MainWindowModel::engineLine() const {
    return state_.language().t(state_.store().configuration().preferences.isEngineEnabled ? "status.active"
                                                                                          : "status.paused");
}

std::string MainWindowModel::tapLine() const {
    return state_.language().t(state_.isEventTapRunning() ? "window.tapRunning" : "window.tapStopped");
}

std::string MainWindowModel::permissionLine() const {
    const LanguageManager& language = state_.language();
    const PermissionStatus& status = state_.permissionStatus();
    auto line = [&](const char* key, bool granted) {
        return language.t(key) + ": " + language.t(granted ? "perm.granted" : "perm.missing");
    };
    return line("perm.accessibility", status.accessibilityGranted) + "  ·  " +
           line("perm.inputMonitoring", status.inputMonitoringGranted);
}

std::vector<std::string> MainWindowModel::noticeLines() const {
    std::vector<std::string> lines;
    for (const StartupNotice& notice : state_.startupNotices()) lines.push_back(StartupNotices::line(notice));
    return lines;
}

std::string MainWindowModel::quitTitle() const {
    return state_.language().t("menu.quit");
}

void MainWindowModel::quit() {
    if (actions_.quit) actions_.quit();
}

bool MainWindowModel::windowClosing() {
    bool trayShown = !actions_.isTrayAvailable || actions_.isTrayAvailable();
    if (trayShown) return false;
    quit();
    return true;
}

// --- the top row ---

std::string MainWindowModel::languageLabel() const {
    return state_.store().configuration().preferences.language == AppLanguage::tr ? "TR" : "EN";
}

std::string MainWindowModel::languageButtonName() const {
    return state_.language().t("settings.language");
}

void MainWindowModel::toggleLanguage() {
    state_.store().modify([](CVNConfiguration& c) {
        c.preferences.language = c.preferences.language == AppLanguage::tr ? AppLanguage::en : AppLanguage::tr;
    });
}

std::vector<std::string> MainWindowModel::modeTitles() const {
    return {state_.language().t("mode.simple"), state_.language().t("mode.pro")};
}

int MainWindowModel::modeIndex() const {
    return state_.store().configuration().preferences.uiMode == UIMode::pro ? 1 : 0;
}

void MainWindowModel::chooseMode(int index) {
    if (index != 0 && index != 1) return;
    const UIMode mode = index == 1 ? UIMode::pro : UIMode::simple;
    if (state_.store().configuration().preferences.uiMode == mode) return;
    state_.store().modify([mode](CVNConfiguration& c) { c.preferences.uiMode = mode; });
}

bool MainWindowModel::isEngineEnabled() const {
    return state_.store().configuration().preferences.isEngineEnabled;
}

void MainWindowModel::toggleEngine() {
    state_.store().modify([](CVNConfiguration& c) { c.preferences.isEngineEnabled = !c.preferences.isEngineEnabled; });
    state_.syncEngineConfiguration();
}

// --- the page ---

SidebarSection MainWindowModel::selectedSection() const {
    return state_.selectedSection();
}

std::string_view MainWindowModel::pageName(SidebarSection section) {
    switch (section) {
        case SidebarSection::dashboard: return "DashboardView";
        case SidebarSection::trackpadMouse: return "TrackpadMouseView";
        case SidebarSection::keyboard: return "KeyboardRulesView";
        case SidebarSection::windowSnap: return "WindowSnapView";
        case SidebarSection::clipboard: return "ClipboardHistoryView";
        case SidebarSection::floatingMenus: return "FloatingMenusView";
        case SidebarSection::automations: return "AutomationsView";
        case SidebarSection::smartPresets: return "SmartPresetsView";
        case SidebarSection::aiEcosystem: return "AIAndEcosystemView";
        case SidebarSection::settings: return "SettingsView";
    }
    return {};
}

std::string MainWindowModel::sectionTitle(SidebarSection section) const {
    return cvn::title(section, state_.language());
}

// --- the sheets ---

MainWindowModel::Sheet MainWindowModel::raisedSheet() const {
    if (isSheetRaised(Sheet::onboarding)) return Sheet::onboarding;
    if (isSheetRaised(Sheet::macroRecorder)) return Sheet::macroRecorder;
    return Sheet::none;
}

bool MainWindowModel::isSheetRaised(Sheet sheet) const {
    switch (sheet) {
        case Sheet::onboarding: return state_.showOnboardingSheet();
        case Sheet::macroRecorder: return state_.showMacroRecorderSheet();
        case Sheet::none: break;
    }
    return false;
}

void MainWindowModel::sheetClosed(Sheet sheet) {
    if (sheet == Sheet::onboarding) state_.setShowOnboardingSheet(false);
    if (sheet == Sheet::macroRecorder) state_.setShowMacroRecorderSheet(false);
}

std::optional<bool> MainWindowModel::isDarkAppearance() const {
    return state_.ports().workspace.isDarkAppearance();
}

LanguageManager& MainWindowModel::language() const {
    return state_.language();
}

ScopedObserver MainWindowModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

ScopedObserver MainWindowModel::observeSection(std::function<void()> observer) {
    return sectionObservers_.addScoped(std::move(observer));
}

ScopedObserver MainWindowModel::observeSheets(std::function<void()> observer) {
    return sheetObservers_.addScoped(std::move(observer));
}

}  // namespace cvn
