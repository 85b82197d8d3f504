#pragma once
// The settings page as plain data: the general switches of the preferences, the interface language, launch at login,
// the sync folder with its two manual actions, and the version line with the update check. The page
// (Corvane/Windows/SettingsView) draws it and keeps nothing of its own.
//
// Switches write the document; the state syncs the engines and hands the taskbar choice to the toolkit layer at each
// change (never because the page is shown). Launch at login also brings the autostart entry in step: a refusal puts
// the switch back and says why. The sync folder is this machine's own, so it lives in the local settings, not in the
// document.
//
// Threads: the main executor, for every member.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

class AppState;

struct SettingsStatusLine {
    enum class Tone { secondary, progress, good, warning };
    std::string text;
    Tone tone = Tone::secondary;
    bool operator==(const SettingsStatusLine&) const = default;
};

class SettingsPageModel {
public:
    enum class Toggle { engine, hud, liveGestureHUD, showInTaskbar, launchAtLogin, autoSync };

    explicit SettingsPageModel(AppState& state);
    ~SettingsPageModel();
    SettingsPageModel(const SettingsPageModel&) = delete;
    SettingsPageModel& operator=(const SettingsPageModel&) = delete;

    std::string pageTitle() const;
    std::string toggleTitle(Toggle toggle) const;
    std::string toggleDescription(Toggle toggle) const;
    bool isOn(Toggle toggle) const;
    // Launch at login also registers or removes the entry; the others only write the document.
    void setOn(Toggle toggle, bool on);

    // The language picker: "English", "Türkçe".
    std::string languageTitle() const;
    int languageIndex() const;
    void chooseLanguage(int index);

    std::string systemSectionTitle() const;
    // The last failed login-item change, or a preference and entry that disagree when the page was made.
    const std::optional<std::string>& launchAtLoginError() const { return launchAtLoginError_; }

    // --- the sync folder ---
    std::string syncFolderTitle() const;
    // The chosen path, or "None chosen".
    std::string syncFolderPath() const;
    bool hasSyncFolder() const;
    std::string chooseTitle() const;
    std::string clearTitle() const;
    // The title of the page's folder dialog.
    std::string chooseDialogTitle() const;
    // What the user picked in that dialog; none (cancelled) changes nothing.
    void chooseSyncFolder(std::optional<std::filesystem::path> chosen);
    void clearSyncFolder();
    // Why sync is unavailable (none chosen, the chosen folder is gone); none while it is available.
    std::optional<std::string> syncAvailabilityLine() const;
    std::string syncNowTitle() const;
    std::string restoreTitle() const;
    void syncNow();
    void restore();
    // The state's last sync text; none before one.
    std::optional<std::string> syncStatusText() const;
    // A failed choice of folder (its store could not be written).
    const std::optional<std::string>& syncFolderError() const { return syncFolderError_; }

    // --- version and updates ---
    std::string updatesSectionTitle() const;
    // "Corvane v" and the running version.
    std::string versionLine() const;
    SettingsStatusLine updateLine() const;
    // The https address of a newer release; none otherwise.
    std::optional<std::string> downloadURL() const;
    static constexpr const char* kDownloadTitle = "Download";
    // Opens the release's address through the desktop; false when there is none or the desktop refused.
    bool openDownload();
    std::string checkTitle() const;
    void checkForUpdates();

    // Any text or value of the page.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    AppState& state_;
    std::optional<std::string> launchAtLoginError_;
    std::optional<std::string> syncFolderError_;
    ObserverList<> observers_;
    ScopedObserver stateObserver_;
    ScopedObserver storeObserver_;
    ScopedObserver updateObserver_;
};

}  // namespace cvn
