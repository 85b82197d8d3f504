#include "Corvane/App/Windows/MainWindowModel.hpp"

#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Authoring/PageValues.hpp"

namespace cvn {

MainWindowModel::MainWindowModel(AppState& state, MainWindowActions actions)
    : state_(state), actions_(std::move(actions)) {
    stateObserver_ = state_.observe([this](AppStateField field) {
        if (field == AppStateField::isEventTapRunning || field == AppStateField::permissionStatus ||
            field == AppStateField::startupNotices || field == AppStateField::selectedSection)
            observers_.notify();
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

std::optional<AuthoringPage> MainWindowModel::authoringPage() const {
    return cvn::authoringPage(state_.selectedSection());
}

std::unique_ptr<PageValues> MainWindowModel::makePageValues() const {
    const std::optional<AuthoringPage> page = authoringPage();
    if (!page) return nullptr;
    return std::make_unique<PageValues>(state_, *page);
}

ScopedObserver MainWindowModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
