#include "Corvane/App/Windows/SettingsPageModel.hpp"

#include <utility>
#include <variant>

#include "CVNKit/Configuration/ICloudSyncManager.hpp"
#include "CVNKit/Configuration/LaunchAtLoginManager.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/UpdateChecker.hpp"
#include "CVNKit/Foundation/BuildInfo.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {

namespace {

bool UserPreferences::*field(SettingsPageModel::Toggle toggle) {
    using T = SettingsPageModel::Toggle;
    switch (toggle) {
    case T::engine: return &UserPreferences::isEngineEnabled;
    case T::hud: return &UserPreferences::showHUD;
    case T::liveGestureHUD: return &UserPreferences::showLiveGestureHUD;
    case T::showInTaskbar: return &UserPreferences::showDockIcon;
    case T::launchAtLogin: return &UserPreferences::launchAtLogin;
    case T::autoSync: return &UserPreferences::iCloudSyncEnabled;
    }
    return &UserPreferences::isEngineEnabled;
}

struct ToggleKeys {
    const char* title;
    const char* description;
};

ToggleKeys keys(SettingsPageModel::Toggle toggle) {
    using T = SettingsPageModel::Toggle;
    switch (toggle) {
    case T::engine: return {"settings.engine", "desc.settingsEngine"};
    case T::hud: return {"settings.hud", "desc.settingsHud"};
    case T::liveGestureHUD: return {"settings.liveGestureHUD", "desc.liveGestureHUD"};
    case T::showInTaskbar: return {"settings.dockIcon", "desc.settingsDock"};
    case T::launchAtLogin: return {"v2.launchAtLogin", "desc.launchAtLogin"};
    case T::autoSync: return {"v2.iCloudSync", "desc.iCloudSync"};
    }
    return {"", ""};
}

}  // namespace

SettingsPageModel::SettingsPageModel(AppState& state) : state_(state) {
    // Said, never mended: the page writes nothing until the user switches.
    if (state_.store().configuration().preferences.launchAtLogin !=
        LaunchAtLoginManager::isEnabled(state_.ports().loginItems))
        launchAtLoginError_ = state_.language().t("v2.launchAtLoginMismatch");
    stateObserver_ = state_.observe([this](AppStateField field) {
        if (field == AppStateField::lastICloudSyncMessage || field == AppStateField::syncFolder) observers_.notify();
    });
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
    updateObserver_ = state_.updateChecker().addScopedObserver([this] { observers_.notify(); });
}

SettingsPageModel::~SettingsPageModel() = default;

std::string SettingsPageModel::pageTitle() const {
    return state_.language().t("nav.settings");
}
std::string SettingsPageModel::toggleTitle(Toggle toggle) const {
    return state_.language().t(keys(toggle).title);
}
std::string SettingsPageModel::toggleDescription(Toggle toggle) const {
    return state_.language().t(keys(toggle).description);
}
bool SettingsPageModel::isOn(Toggle toggle) const {
    return state_.store().configuration().preferences.*field(toggle);
}

void SettingsPageModel::setOn(Toggle toggle, bool on) {
    if (toggle != Toggle::launchAtLogin) {
        state_.store().modify([member = field(toggle), on](CVNConfiguration& c) { c.preferences.*member = on; });
        return;
    }
    const bool before = isOn(Toggle::launchAtLogin);
    state_.store().modify([on](CVNConfiguration& c) { c.preferences.launchAtLogin = on; });
    if (Status changed = LaunchAtLoginManager::setEnabled(state_.ports().loginItems, on); !changed) {
        // The switch goes back to what the desktop still has, so it never shows a start that will not happen.
        state_.store().modify([before](CVNConfiguration& c) { c.preferences.launchAtLogin = before; });
        launchAtLoginError_ = changed.error().description;
    } else {
        launchAtLoginError_.reset();
    }
    observers_.notify();
}

std::string SettingsPageModel::languageTitle() const {
    return state_.language().t("settings.language");
}
int SettingsPageModel::languageIndex() const {
    return state_.store().configuration().preferences.language == AppLanguage::tr ? 1 : 0;
}
void SettingsPageModel::chooseLanguage(int index) {
    if (index != 0 && index != 1) return;
    const AppLanguage language = index == 1 ? AppLanguage::tr : AppLanguage::en;
    state_.store().modify([language](CVNConfiguration& c) { c.preferences.language = language; });
}

std::string SettingsPageModel::systemSectionTitle() const {
    return state_.language().t("v2.settingsSystemSection");
}

// --- the sync folder ---

std::string SettingsPageModel::syncFolderTitle() const {
    return state_.language().t("v2.syncFolder");
}
bool SettingsPageModel::hasSyncFolder() const {
    return state_.syncFolder().has_value();
}
std::string SettingsPageModel::syncFolderPath() const {
    auto folder = state_.syncFolder();
    return folder ? folder->string() : state_.language().t("v2.syncFolderNone");
}
std::string SettingsPageModel::chooseTitle() const {
    return state_.language().t("v2.syncFolderChoose");
}
std::string SettingsPageModel::clearTitle() const {
    return state_.language().t("v2.syncFolderClear");
}

std::string SettingsPageModel::chooseDialogTitle() const {
    return state_.language().t("v2.syncFolderDialog");
}

void SettingsPageModel::chooseSyncFolder(std::optional<std::filesystem::path> chosen) {
    if (!chosen) return;
    Status stored = state_.setSyncFolder(std::move(*chosen));
    syncFolderError_ = stored ? std::nullopt : std::optional<std::string>(stored.error().description);
    observers_.notify();
}

void SettingsPageModel::clearSyncFolder() {
    Status stored = state_.setSyncFolder(std::nullopt);
    syncFolderError_ = stored ? std::nullopt : std::optional<std::string>(stored.error().description);
    observers_.notify();
}

std::optional<std::string> SettingsPageModel::syncAvailabilityLine() const {
    switch (state_.iCloudSyncManager().availability()) {
    case ICloudSyncManager::Availability::notChosen: return state_.language().t("v2.iCloudUnavailable");
    case ICloudSyncManager::Availability::missing: return state_.language().t("v2.syncFolderMissing");
    case ICloudSyncManager::Availability::available: return std::nullopt;
    }
    return std::nullopt;
}

std::string SettingsPageModel::syncNowTitle() const {
    return state_.language().t("v2.iCloudSyncNow");
}
std::string SettingsPageModel::restoreTitle() const {
    return state_.language().t("v2.iCloudRestore");
}
void SettingsPageModel::syncNow() {
    state_.syncWithICloudNow();
}
void SettingsPageModel::restore() {
    state_.restoreFromICloudNow();
}
std::optional<std::string> SettingsPageModel::syncStatusText() const {
    return state_.lastICloudSyncMessage();
}

// --- version and updates ---

std::string SettingsPageModel::updatesSectionTitle() const {
    return state_.language().t("v2.updatesSection");
}
std::string SettingsPageModel::versionLine() const {
    return "Corvane v" + state_.updateChecker().currentVersionString();
}

SettingsStatusLine SettingsPageModel::updateLine() const {
    const LanguageManager& l10n = state_.language();
    using Tone = SettingsStatusLine::Tone;
    using S = UpdateCheckerStatus;
    return std::visit(
        [&](const auto& status) -> SettingsStatusLine {
            using T = std::decay_t<decltype(status)>;
            if constexpr (std::is_same_v<T, S::Idle>) {
                return {"Linux \xC2\xB7 X11 \xC2\xB7 " + std::string(buildArchitecture()), Tone::secondary};
            } else if constexpr (std::is_same_v<T, S::Checking>) {
                return {l10n.t("v2.checkingUpdates"), Tone::progress};
            } else if constexpr (std::is_same_v<T, S::UpToDate>) {
                return {"\xE2\x9C\x93 " + l10n.t("v2.upToDate") + " (v" + status.currentVersion + ")", Tone::good};
            } else if constexpr (std::is_same_v<T, S::UpdateAvailable>) {
                return {l10n.t("v2.updateAvailable") + " v" + status.manifest.version, Tone::warning};
            } else {
                return {l10n.t("v2.updateFailed") + " " + status.reason, Tone::warning};
            }
        },
        state_.updateChecker().status().value());
}

std::optional<std::string> SettingsPageModel::downloadURL() const {
    const UpdateCheckerStatus status = state_.updateChecker().status();
    auto available = std::get_if<UpdateCheckerStatus::UpdateAvailable>(&status.value());
    // The checker already empties a link that is not https; the page never offers one either way.
    if (!available || !available->manifest.downloadURL.starts_with("https://")) return std::nullopt;
    return available->manifest.downloadURL;
}

bool SettingsPageModel::openDownload() {
    auto url = downloadURL();
    if (!url) return false;
    return state_.ports().workspace.openURL(*url).ok();
}

std::string SettingsPageModel::checkTitle() const {
    return state_.language().t("v2.checkUpdates");
}
void SettingsPageModel::checkForUpdates() {
    state_.updateChecker().checkForUpdates();
}

ScopedObserver SettingsPageModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
