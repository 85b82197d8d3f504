// What runs for the life of the process once launching has finished: the sync after every change of the store,
// the frontmost-application observer with its automatic tiling, the permission poll, the display handler, the
// clipboard list, the automations, the tap, the touch devices, and the configuration's sync through the synced
// folder. Also the relaunch.
#include <unistd.h>

#include <algorithm>

#include "CVNKit/Actions/Windows/AutoTilingEngine.hpp"
#include "CVNKit/Actions/Windows/WorkspaceSnapshotManager.hpp"
#include "CVNKit/Configuration/ICloudSyncManager.hpp"
#include "CVNKit/Configuration/LocalSettings.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/LocalCalendar.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Input/AutomationMonitor.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"
#include "CVNKit/Input/MultitouchBridge.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CVNKit/Services/Clipboard/ClipboardSearcher.hpp"
#include "CVNKit/Services/Clipboard/ClipboardMonitor.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {
namespace {

Task<> tileAfterActivation(std::weak_ptr<AppState> weak, Duration delay) {
    bool slept = co_await sleepFor(delay, ClockKind::continuous);
    if (!slept) co_return;
    auto state = weak.lock();
    if (!state) co_return;
    const CVNConfiguration& configuration = state->store().configuration();
    state->autoTilingManager().tileWindows(std::nullopt, configuration.autoTilingConfig,
                                           configuration.windowSnapConfig);
}

// Nothing cancels it; it holds the state weakly all the same, so a state that does go (in tests) is not kept alive.
Task<> pollPermissionsForever(std::weak_ptr<AppState> weak, Duration interval) {
    for (;;) {
        bool slept = co_await sleepFor(interval, ClockKind::continuous);
        if (!slept) co_return;
        auto state = weak.lock();
        if (!state) co_return;
        state->refreshPermissionsAndRestartTapIfReady();
    }
}

Task<> pushAfterDelay(std::weak_ptr<AppState> weak, Duration delay) {
    bool slept = co_await sleepFor(delay, ClockKind::continuous);
    if (!slept) co_return;
    auto state = weak.lock();
    if (!state) co_return;
    state->pushToICloudNow();
}

}  // namespace

void AppState::startServices() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    // A sync file made on another machine since this one last ran is taken before the engines see the
    // configuration; the automatic push never writes over it.
    if (store_.configuration().preferences.iCloudSyncEnabled && iCloudSyncManager_->isCloudAvailable())
        syncWithICloudNow();
    syncEngineConfiguration();
    followStore();
    observeFrontmostApp();
    pollPermissions();
    reloadClipboardEntries();
    std::weak_ptr<AppState> weak = weak_from_this();
    workspaceManager_->startMonitoringDisplayChanges([weak](std::int64_t count) {
        if (auto state = weak.lock()) state->handleDisplayCount(static_cast<int>(count));
    });
    automationMonitor_->start([weak](const TriggerRule& rule) {
        if (auto state = weak.lock()) state->triggerRuleNow(rule);
    });
    if (permissionStatus_.accessibilityGranted || permissionStatus_.inputMonitoringGranted) eventTapManager_->start();
    multitouchBridge_->start();
    applyTaskbarChoice();
    showStartupNotices();
}

void AppState::reloadClipboardEntries() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (!clipboardListSearch_) return setClipboardEntries({});
    std::weak_ptr<AppState> weak = weak_from_this();
    clipboardListSearch_->search({"", std::nullopt, false, kClipboardEntriesLimit, 0},
                                 [weak](Result<ClipboardPage> page) {
                                     auto state = weak.lock();
                                     if (!state) return;
                                     // A failed read leaves the list empty, as a history that cannot be read.
                                     state->setClipboardEntries(page ? std::move(page->entries)
                                                                     : std::vector<ClipboardEntry>{});
                                 });
}

std::unique_ptr<ClipboardSearcher> AppState::makeClipboardSearcher() const {
    if (!clipboardDatabase_) return nullptr;
    return std::make_unique<ClipboardSearcher>(clipboardDatabase_, mainExecutor_);
}

void AppState::handleDisplayCount(int count) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    updateEdgeSliderScreenBounds();
    automationMonitor_->notifyDisplayConfigurationChanged();
    const auto& workspaces = store_.configuration().workspaceSnapshots;
    auto found = std::find_if(workspaces.begin(), workspaces.end(), [count](const WorkspaceSnapshot& w) {
        return w.autoRestoreOnDisplayCount && *w.autoRestoreOnDisplayCount == count;
    });
    if (found != workspaces.end()) {
        WorkspaceSnapshot workspace = *found;
        workspaceManager_->restoreWorkspace(workspace);
    }
}

// --- the frontmost application ---

void AppState::observeFrontmostApp() {
    std::optional<RunningApplication> front = ports_.workspace.frontmostApplication();
    updateFrontmostApp(front ? std::optional<ApplicationIdentity>(front->identity) : std::nullopt);
    std::weak_ptr<AppState> weak = weak_from_this();
    workspaceObserver_ = ports_.workspace.addScopedNotificationObserver(
        WorkspaceNotificationKind::applicationActivated, [weak](const WorkspaceNotification& notification) {
            if (auto state = weak.lock()) state->updateFrontmostApp(notification.application);
        });
    announce(AppStateField::workspaceObserver);
}

void AppState::updateFrontmostApp(const std::optional<ApplicationIdentity>& application) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    ContextSnapshot snapshot;
    if (application) {
        snapshot.activeBundleID = application->bundleIdentifier;
        snapshot.activeAppName = application->localizedName;
    }
    // What was typed in one application never completes a sequence in another.
    if (snapshot.activeBundleID != activeContext_.activeBundleID) keySequenceDetector_->clear();
    setActiveContext(snapshot);
    // The program's own windows and a front without an id leave the application the user works in as it was.
    // Run in place, with no desktop entry naming it, the program's windows carry another id than its own: the
    // front's process tells them apart.
    auto isOwnFront = [&] {
        if (snapshot.activeBundleID == ports_.workspace.ownIdentity().bundleIdentifier) return true;
        const auto front = ports_.workspace.frontmostApplication();
        return front && front->processIdentifier == static_cast<ProcessId>(::getpid());
    };
    if (snapshot.activeBundleID && !snapshot.activeBundleID->empty() && !isOwnFront()) {
        assign(lastExternalContext_, snapshot, AppStateField::lastExternalContext);
        externalWindowFocus_->rememberActiveWindow();
    }
    eventTapManager_->updateContext(snapshot);
    const CVNConfiguration& configuration = store_.configuration();
    keySequenceDetector_->update(configuration.rules, configuration.snippets, snapshot);
    if (contextualAppBarController_) contextualAppBarController_->update(snapshot, configuration.contextualBarConfig);
    if (configuration.focusDimmerConfig.isEnabled) focusDimmerController_->refreshCutout();

    const AutoTilingConfig& tiling = configuration.autoTilingConfig;
    if (!tiling.isEnabled || !snapshot.activeBundleID) return;
    const std::string& id = *snapshot.activeBundleID;
    if (std::any_of(tiling.excludedBundleIDs.begin(), tiling.excludedBundleIDs.end(),
                    [&](const std::string& excluded) { return unicode::caseInsensitiveEqual(excluded, id); }))
        return;
    autoTileDebounceTask_.cancel();
    autoTileDebounceTask_ = spawn(mainExecutor_, tileAfterActivation, weak_from_this(), kAutoTileDelay);
    announce(AppStateField::autoTileDebounceTask);
}

// --- permissions ---

void AppState::pollPermissions() {
    permissionPollTask_.cancel();
    permissionPollTask_ = spawn(mainExecutor_, pollPermissionsForever, weak_from_this(), kPermissionPollInterval);
    announce(AppStateField::permissionPollTask);
}

void AppState::refreshPermissionsAndRestartTapIfReady() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    setPermissionStatus(PermissionsChecker::currentStatus(ports_.permissions, ports_.inputTap, isEventTapRunning_));
    if ((permissionStatus_.accessibilityGranted || permissionStatus_.inputMonitoringGranted) && !isEventTapRunning_)
        eventTapManager_->start();
}

// --- the synced folder ---

std::string AppState::shortTime(Date date) const {
    return LocalCalendar::system().shortTime(date, environment_.dateLocale().value_or(""));
}

// "↑ Sync folder (10:42)": which way the configuration went, and when.
std::string AppState::syncFolderLine(std::string_view arrow, Date date) const {
    return std::string(arrow) + " " + language_.t("v2.syncFolder") + " (" + shortTime(date) + ")";
}

void AppState::scheduleICloudPush() {
    if (!iCloudSyncManager_->isCloudAvailable()) return;
    iCloudPushDebounceTask_.cancel();
    iCloudPushDebounceTask_ = spawn(mainExecutor_, pushAfterDelay, weak_from_this(), kICloudPushDelay);
    announce(AppStateField::iCloudPushDebounceTask);
}

// The automatic push never writes over a sync file newer than this machine's configuration; its failures are
// dropped without a status line.
void AppState::pushToICloudNow() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    auto pushed = iCloudSyncManager_->pushUnlessRemoteIsNewer(store_);
    if (pushed.ok() && pushed->outcome == ICloudAutoPushResult::Outcome::pushed && pushed->date)
        setLastICloudSyncMessage(syncFolderLine("\xE2\x86\x91", *pushed->date));
}

void AppState::syncWithICloudNow() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    auto result = iCloudSyncManager_->sync(store_);
    if (!result.ok()) {
        setLastICloudSyncMessage(result.error().description);
        return;
    }
    if (auto pushed = std::get_if<ICloudSyncResult::Pushed>(&result->value)) {
        setLastICloudSyncMessage(syncFolderLine("\xE2\x86\x91", pushed->at));
    } else if (auto pulled = std::get_if<ICloudSyncResult::Pulled>(&result->value)) {
        setLastICloudSyncMessage(syncFolderLine("\xE2\x86\x93", pulled->modifiedAt));
        syncEngineConfiguration();
    } else if (auto same = std::get_if<ICloudSyncResult::UpToDate>(&result->value)) {
        setLastICloudSyncMessage("\xE2\x9C\x93 " + shortTime(same->at));
    } else {
        setLastICloudSyncMessage(language_.t("v2.iCloudUnavailable"));
    }
}

void AppState::restoreFromICloudNow() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    auto pulled = iCloudSyncManager_->pull(store_.secrets());
    if (!pulled.ok()) {
        setLastICloudSyncMessage(pulled.error().description);
        return;
    }
    if (!*pulled) {
        // A chosen folder without a sync file is no missing folder.
        setLastICloudSyncMessage(
            language_.t(iCloudSyncManager_->isCloudAvailable() ? "v2.syncFolderEmpty" : "v2.iCloudUnavailable"));
        return;
    }
    ICloudPull pull = std::move(**pulled);
    store_.setConfiguration(std::move(pull.configuration));
    (void)store_.saveNow();
    syncEngineConfiguration();
    setLastICloudSyncMessage("\xE2\x86\x93 " + shortTime(pull.modifiedAt));
}

// At start, then at each change of the choice (the store's observer), whatever page is shown.
void AppState::applyTaskbarChoice() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    const bool show = store_.configuration().preferences.showDockIcon;
    if (appliedShowInTaskbar_ == show) return;
    appliedShowInTaskbar_ = show;
    if (options_.applyActivationPolicy) options_.applyActivationPolicy(show);
}

std::optional<std::filesystem::path> AppState::syncFolder() const {
    return iCloudSyncManager_->cloudDirectoryURL();
}

Status AppState::setSyncFolder(std::optional<std::filesystem::path> folder) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (folder == iCloudSyncManager_->cloudDirectoryURL()) return {};
    LocalSettings settings(localSettingsFile_);
    auto values = settings.load();
    // An unreadable file is replaced: it held nothing but this choice.
    LocalSettingsValues next = values.ok() ? *values : LocalSettingsValues{};
    next.syncFolder = folder ? std::optional<std::string>(folder->string()) : std::nullopt;
    if (Status saved = settings.save(next); !saved) return saved;
    iCloudSyncManager_->setCloudDirectory(std::move(folder));
    iCloudPushDebounceTask_.cancel();
    announce(AppStateField::syncFolder);
    return {};
}

// --- relaunch ---

Status AppState::relaunchApp() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (!options_.startNewInstance || !options_.terminate)
        return fail("com.corvane.app", 1, "This program cannot start a new instance of itself here.");
    Status started = options_.startNewInstance();
    if (!started) return started;
    mainExecutor_.post([terminate = options_.terminate] { terminate(); });
    return started;
}

// --- the program's end ---

void AppState::track(TaskHandle task) {
    std::erase_if(runningTasks_, [](const TaskHandle& running) { return running.isFinished(); });
    runningTasks_.push_back(std::move(task));
}

void AppState::cancelRunningWork() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    for (const TaskHandle& task : runningTasks_) task.cancel();
    for (const TaskHandle* timed : {&permissionPollTask_, &autoTileDebounceTask_, &iCloudPushDebounceTask_})
        timed->cancel();
}

bool AppState::hasRunningWork() const {
    return std::any_of(runningTasks_.begin(), runningTasks_.end(),
                       [](const TaskHandle& task) { return !task.isFinished(); });
}

}  // namespace cvn
