#pragma once
// The one application state: it owns every engine, monitor, recogniser, server and panel controller, wires them to
// each other and to the ports it is handed, and holds what the pages and the menu show. It chooses nothing itself:
// the ports, the main executor and the panels come from the program (or a test).
//
// Observers are told which field changed. A comparable field announces only a real change; a replaced object
// announces unless it is the same object; a callback field announces every write.
//
// Threads: the main executor, for every member. The event tap, the touch devices and the deck reach it only
// through tasks posted there; the drawing-rules flag and the key-sequence detector are the two things read on the
// tap thread.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Input/ConflictDetector.hpp"
#include "CVNKit/Input/EdgeSliderEngine.hpp"
#include "CVNKit/Input/GestureRecognizer.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"
#include "CVNKit/Input/MultitouchBridge.hpp"
#include "CVNKit/Input/PermissionsChecker.hpp"
#include "CVNKit/Models/AppContext.hpp"
#include "CVNKit/Models/TriggerRule.hpp"
#include "CVNKit/Platform/InputEvent.hpp"
#include "CVNKit/Platform/MultitouchDevices.hpp"
#include "CVNKit/Platform/Ports.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"
#include "Corvane/App/FocusGiveBack.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/PressWatchers.hpp"
#include "Corvane/App/ShortcutCapture.hpp"
#include "Corvane/App/SidebarSection.hpp"
#include "Corvane/App/StartupNotices.hpp"

namespace cvn {

class ActionExecutor;
struct CVNConfiguration;
class AutoTilingManager;
class AutomationMonitor;
class CGEventTapManager;
class ClipboardDatabase;
class ClipboardMonitor;
class ClipboardSearcher;
class CompanionDeckServer;
class DrawingRecognizer;
class Executor;
class GestureRecognizer;
class ICloudSyncManager;
class KeySequenceDetector;
class LanguageManager;
class LinearMouseManager;
class MacroRecorder;
class MultitouchBridge;
class PresetStore;
class SnapEngine;
class SnapOverlayPresenting;
class UpdateChecker;
class UsageAnalyticsStore;
class VoiceCommandController;
class WorkspaceSnapshotManager;

enum class AppStateField {
    store,
    drawingRecognizer,
    selectedSection,
    permissionStatus,
    isEventTapRunning,
    isMultitouchAvailable,
    liveTouchContacts,
    lastRecognizedGestureLabel,
    conflictWarnings,
    clipboardEntries,
    showOnboardingSheet,
    showMacroRecorderSheet,
    dismissedPermissionBanner,
    activeContext,
    lastExternalContext,
    lastICloudSyncMessage,
    onOpenMainWindow,
    onConfigurationDidSync,
    workspaceObserver,
    permissionPollTask,
    autoTileDebounceTask,
    iCloudPushDebounceTask,
    isDrawingStrokeActive,
    startupNotices,
    syncFolder,
    companionDeckListenError,
};

// Where the state keeps its files; the defaults are the program's folders.
struct AppStateOptions {
    std::optional<std::filesystem::path> dataFolder;   // clipboard history and usage counts
    // The sync folder for this run, in place of the one the local settings beside config.json hold (a test's own);
    // choosing another still stores it there.
    std::optional<std::filesystem::path> cloudFolder;
    std::optional<std::string> currentVersion;         // the update check's; the build's when absent
    // The relaunch: starts a new instance that takes over from this one, then ends this one. Without them the
    // relaunch does nothing.
    std::function<Status()> startNewInstance;
    std::function<void()> terminate;
    // Whether the program shows itself among the desktop's windows (true) or only in the tray.
    std::function<void(bool showInTaskbar)> applyActivationPolicy;
    // The desktop session is Wayland's: the program reaches only its X11 (XWayland) applications.
    bool isWaylandSession = false;
    // Where the state's log lines go (a component such as "url", and the line); none: nowhere.
    std::function<void(std::string_view component, std::string_view line)> log;
};

class AppState : public std::enable_shared_from_this<AppState> {
public:
    // The name of the rules the sync adds for the program's own shortcuts.
    static constexpr std::string_view kQuickPaletteRuleName = "Quick Palette";
    static constexpr std::string_view kRadialMenuRuleName = "Radial Menu";
    static constexpr std::string_view kVoiceCommandRuleName = "Voice Command";
    // How many history entries the state keeps for the palette.
    static constexpr int kClipboardEntriesLimit = 250;

    // Builds and wires everything; starts nothing. The store, the ports, the executor, the language manager and
    // the panel factory outlive the state.
    static std::shared_ptr<AppState> create(PresetStore& store, const Ports& ports, Executor& mainExecutor,
                                            PanelFactory& panels, LanguageManager& language,
                                            AppStateOptions options = {},
                                            const Environment& environment = Environment::process(),
                                            const Clock& clock = SystemClock::shared());
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    [[nodiscard]] ScopedObserver observe(std::function<void(AppStateField)> observer);
    // How many observe the state now: one that went took its registration with it.
    std::size_t observerCount() const { return observers_.size(); }

    // --- owned parts ---
    PresetStore& store() const { return store_; }
    const Ports& ports() const { return ports_; }
    Executor& mainExecutor() const { return mainExecutor_; }
    const Environment& environment() const { return environment_; }
    const Clock& clock() const { return clock_; }
    LanguageManager& language() const { return language_; }
    ActionExecutor& actionExecutor() const { return *actionExecutor_; }
    HUDController& hudController() const { return *hudController_; }
    CGEventTapManager& eventTapManager() const { return *eventTapManager_; }
    SnapEngine& snapEngine() const { return *snapEngine_; }
    SnapOverlayPresenting& snapOverlayController() const { return *snapOverlayController_; }
    WorkspaceSnapshotManager& workspaceManager() const { return *workspaceManager_; }
    MultitouchBridge& multitouchBridge() const { return *multitouchBridge_; }
    GestureRecognizer& gestureRecognizer() const { return *gestureRecognizer_; }
    const DrawingRecognizer& drawingRecognizer() const { return *drawingRecognizer_; }
    DrawingOverlayController& drawingOverlayController() const { return *drawingOverlayController_; }
    ClipboardDatabase* clipboardDatabase() const { return clipboardDatabase_.get(); }
    ClipboardMonitor* clipboardMonitor() const { return clipboardMonitor_.get(); }
    // A view's own searches of the history, a page at a time off the main executor; none without a history.
    std::unique_ptr<ClipboardSearcher> makeClipboardSearcher() const;
    KeySequenceDetector& keySequenceDetector() const { return *keySequenceDetector_; }
    QuickPaletteController* quickPaletteController() const { return quickPaletteController_.get(); }
    RadialMenuController* radialMenuController() const { return radialMenuController_.get(); }
    NotchDrawerController* notchDrawerController() const { return notchDrawerController_.get(); }
    FloatingWidgetController* floatingWidgetController() const { return floatingWidgetController_.get(); }
    SelectionActionBarController* selectionActionBarController() const { return selectionActionBarController_.get(); }
    ContextualAppBarController* contextualAppBarController() const { return contextualAppBarController_.get(); }
    AIResultPanelController* aiResultPanelController() const { return aiResultPanelController_.get(); }
    FocusDimmerController& focusDimmerController() const { return *focusDimmerController_; }
    LinearMouseManager& linearMouseManager() const { return *linearMouseManager_; }
    VoiceCommandController& voiceCommandController() const { return *voiceCommandController_; }
    CompanionDeckServer* companionDeckServer() const { return companionDeckServer_.get(); }
    PinnedReferenceController& pinnedReferenceController() const { return *pinnedReferenceController_; }
    UsageAnalyticsStore& usageAnalyticsStore() const { return *usageAnalyticsStore_; }
    MacroRecorder& macroRecorder() const { return *macroRecorder_; }
    AutoTilingManager& autoTilingManager() const { return *autoTilingManager_; }
    ICloudSyncManager& iCloudSyncManager() const { return *iCloudSyncManager_; }
    UpdateChecker& updateChecker() const { return *updateChecker_; }
    AutomationMonitor& automationMonitor() const { return *automationMonitor_; }

    // --- observable fields ---
    SidebarSection selectedSection() const { return selectedSection_; }
    void setSelectedSection(SidebarSection section);
    const PermissionStatus& permissionStatus() const { return permissionStatus_; }
    void setPermissionStatus(PermissionStatus status);
    bool isEventTapRunning() const { return isEventTapRunning_; }
    void setEventTapRunning(bool running);
    bool isMultitouchAvailable() const { return isMultitouchAvailable_; }
    const std::vector<TouchContact>& liveTouchContacts() const { return liveTouchContacts_; }
    void setLiveTouchContacts(std::vector<TouchContact> contacts);
    const std::optional<std::string>& lastRecognizedGestureLabel() const { return lastRecognizedGestureLabel_; }
    void setLastRecognizedGestureLabel(std::optional<std::string> label);
    const std::vector<ConflictWarning>& conflictWarnings() const { return conflictWarnings_; }
    const std::vector<ClipboardEntry>& clipboardEntries() const { return clipboardEntries_; }
    void setClipboardEntries(std::vector<ClipboardEntry> entries);
    bool showOnboardingSheet() const { return showOnboardingSheet_; }
    void setShowOnboardingSheet(bool show);
    bool showMacroRecorderSheet() const { return showMacroRecorderSheet_; }
    void setShowMacroRecorderSheet(bool show);
    bool dismissedPermissionBanner() const { return dismissedPermissionBanner_; }
    void setDismissedPermissionBanner(bool dismissed);
    const ContextSnapshot& activeContext() const { return activeContext_; }
    void setActiveContext(ContextSnapshot context);
    // The last front application that is not this program and has an id; what the app bar and Watch Me's scope
    // mean by "the application the user works in" while one of the program's own windows is in front.
    const ContextSnapshot& lastExternalContext() const { return lastExternalContext_; }
    // The window of that application that was active when it last came to the front: where the main window's
    // Paste gives the focus back before it pastes.
    FocusGiveBack& externalWindowFocus() const { return *externalWindowFocus_; }
    // Reads the newest entries into clipboardEntries again (after a view changed the history).
    void reloadClipboardEntries();
    // What the user is told at start (shown once as notices when the services start), in the current language:
    // an unreadable configuration until the first save has kept it aside, a Wayland session for the whole run.
    std::vector<StartupNotice> startupNotices() const;
    const std::optional<std::string>& lastICloudSyncMessage() const { return lastICloudSyncMessage_; }
    void setLastICloudSyncMessage(std::optional<std::string> message);
    const std::function<void()>& onOpenMainWindow() const { return onOpenMainWindow_; }
    void setOnOpenMainWindow(std::function<void()> callback);
    const std::function<void()>& onConfigurationDidSync() const { return onConfigurationDidSync_; }
    void setOnConfigurationDidSync(std::function<void()> callback);
    bool isDrawingStrokeActive() const { return isDrawingStrokeActive_; }
    // Read on the event-tap thread.
    bool hasDrawingRules() const { return hasDrawingRules_->load(std::memory_order_acquire); }

    // --- configuration sync ---
    // Pushes one copy of the configuration into every engine, monitor and panel, and the rules into the tap with
    // the program's own shortcut rules after the user's. Once the services run, the state calls it itself after
    // every change of the store (see followStore); a direct call syncs at once, and a sync already pending then
    // finds nothing to do.
    void syncEngineConfiguration();
    // How many syncs have run since the state was made, from every cause (a test's measure of them).
    std::uint64_t syncCount() const { return syncCount_; }
    // The user's rules followed by the added ones, as the tap gets them.
    std::vector<TriggerRule> effectiveRules() const;
    static std::vector<TriggerRule> effectiveRules(const CVNConfiguration& configuration);
    std::vector<ConflictWarning> conflicts(const Uuid& ruleID) const;

    // --- voice and deck cards ---
    void toggleVoiceCommandNow();
    void runVoiceTextCommand(const std::string& text);
    std::string companionDeckURLString() const;
    // Why the deck server is not listening though the deck is on (the system's reason); none while it listens or
    // is off. Announced as companionDeckListenError.
    const std::optional<std::string>& companionDeckListenError() const { return companionDeckListenError_; }

    // --- rule dispatch ---
    // Counts one use by the trigger's category and runs the rule on the main executor with the notice switch of
    // that moment; returns at once.
    void triggerRuleNow(TriggerRule rule);
    // What the callbacks of the tap, the touch devices and the deck end in, on the main executor.
    void handleTouchFrame(const TouchFrame& frame);
    void dispatchRecognizedGesture(const RecognizedGesture& gesture, bool isSimulated);
    void handleRightMouseDrawing(InputEventType type, Point point);
    void handleTypedMatch(const KeySequenceMatch& match);
    void handleShortcutRecorded(const KeyboardShortcutSpec& shortcut);
    void handleMouseButtonRecorded(MouseButtonType button, CVNModifierFlags modifiers);
    void handleTapStatusChanged(bool running);

    // --- commands ---
    // One action through the executor, as a panel's button runs it: nothing counted, nothing awaited.
    void runActionNow(ActionKind action);
    void tileCurrentDisplayNow();
    // The first saved workspace of that name (ignoring case), with its notice; nothing when none has it.
    void restoreWorkspaceNamed(const std::string& name);
    void pinScreenReferenceNow();
    void toggleFocusDimmerNow(std::optional<bool> forceState);
    void handleIncomingURL(std::string_view url);
    void handleCompanionDeckCommand(const std::string& command);
    // The deck tells that wrong codes hold back the devices that did not use it lately.
    void companionDeckWrongCodes(std::size_t count);
    void executeVoiceIntent(const VoiceCommandRouter::RoutedVoiceIntent& intent);
    void handleEdgeSliderStep(EdgeSide side, bool increase);
    // The notice and the count of one edge-slider step, once its change has been made.
    void showEdgeSliderHUD(EdgeSide side, bool increase);
    // Whether typed sequences are held back because a password field has the focus.
    bool isSecureInputFocused() const { return isSecureInputFocused_; }
    // One of the program's own text fields has the focus (the shell follows it): what is typed there is meant for
    // the field, so no typed sequence or snippet fires meanwhile.
    void setOwnTextFieldFocused(bool focused);

    // --- shortcut capture ---
    // The next recorded chord or extra button goes to the newest live token; see ShortcutCaptures.
    [[nodiscard]] ShortcutCaptureToken beginShortcutCapture(ShortcutCaptureHandler handler);
    // Ends every capture (the program quitting); the holders hear it.
    void endShortcutCaptures();
    ShortcutCaptures& shortcutCaptures() const { return *shortcutCaptures_; }

    // --- presses for the panels ---
    // The tap's left and right presses, for the panels that close at a press outside them; right presses reach
    // it only while someone watches.
    PressWatchers& pressWatchers() const { return *pressWatchers_; }

    // --- panels' actions ---
    // A line for the program's log, from a component such as "palette".
    void log(std::string_view component, std::string_view line) const;

    // --- services ---
    // Once, after launching: sync, then follow the store for the state's life; the frontmost-application
    // observer, the permission poll, the clipboard list, the display handler, the automations, the tap (with a
    // permission) and the touch devices.
    void startServices();
    void refreshPermissionsAndRestartTapIfReady();
    void syncWithICloudNow();
    // The delayed push's work: pushes unless the synced file is newer than this configuration.
    void pushToICloudNow();
    void restoreFromICloudNow();
    // The folder the user chose for sync; none: sync is unavailable. Kept in the local settings file beside
    // config.json, never in it; the folder itself is the user's and never made here.
    std::optional<std::filesystem::path> syncFolder() const;
    // Stores the choice (none clears it) and hands it to the sync manager; the store's failure leaves both as they
    // were.
    Status setSyncFolder(std::optional<std::filesystem::path> folder);
    // Starts the new instance first and ends this one only once it started.
    Status relaunchApp();

    // --- the program's end ---
    // Cancels what runs on the state's behalf: rule pipelines, the actions of URL commands and voice intents, the
    // edge-slider steps (a process or request they wait on ends at once), and the timed services. A cancelled
    // pipeline would go on with its next step, so the program then closes the main executor, which drops their
    // work while the state and the ports still live.
    void cancelRunningWork();
    // Whether one of those tasks has not ended yet (a cancelled wait that is still being undone counts).
    bool hasRunningWork() const;
    // The 0.28 s wait before an activation tiles, and the 2 s waits of the permission poll and the iCloud push.
    static constexpr Duration kAutoTileDelay = std::chrono::milliseconds(280);
    static constexpr Duration kPermissionPollInterval = std::chrono::seconds(2);
    static constexpr Duration kICloudPushDelay = std::chrono::seconds(2);

    struct Passkey {};
    AppState(Passkey, PresetStore& store, const Ports& ports, Executor& mainExecutor, LanguageManager& language,
             const Environment& environment, const Clock& clock);

private:
    void construct(PanelFactory& panels, const AppStateOptions& options);
    void installCallbacks();
    void updateEdgeSliderScreenBounds();
    void announce(AppStateField field);
    // The start-up notices in one language (the log's is English).
    std::vector<StartupNotice> startupNotices(AppLanguage language) const;
    void showStartupNotices();
    void recordUsage(AnalyticsEventCategory category);
    void showHUD(const std::string& title, std::optional<std::string> subtitle, std::optional<std::string> symbol);
    // The dimmer is on but cannot dim: said once in the log, and in a notice after whatever notice comes with the
    // change that switched it on.
    void focusDimmerRefused();
    // Keeps the handle of a task that holds the state, for cancelRunningWork.
    void track(TaskHandle task);
    void observeFrontmostApp();
    // Every change of the store, whoever makes it and whether or not a window is open, ends in one sync: the
    // notifications of one turn share one job on the main executor, and the job syncs only when the document
    // differs from the copy the last sync handed out. So a write made during a sync (a panel that keeps its place
    // when hidden) costs at most one more sync, and a change that changes nothing costs none.
    void followStore();
    // Takes the deck server's listen error over, on the main executor.
    void followCompanionDeckListener();
    void scheduleSync();
    // Hands the taskbar choice to the toolkit layer when it differs from the one handed last.
    void applyTaskbarChoice();
    void runPendingSync();
    void updateFrontmostApp(const std::optional<ApplicationIdentity>& application);
    void followFocusedElement(const FocusedElementChange& change);
    void pollPermissions();
    void scheduleICloudPush();
    void handleDisplayCount(int count);
    std::string shortTime(Date date) const;
    std::string syncFolderLine(std::string_view arrow, Date date) const;
    // Stores the value and announces the field only when it changed. Defined here: every unit of the state uses it.
    template <class T>
    void assign(T& stored, T value, AppStateField field) {
        CVN_ASSERT_CURRENT(mainExecutor_);
        bool changed = !(stored == value);
        stored = std::move(value);
        if (changed) announce(field);
    }

    PresetStore& store_;
    Ports ports_;
    Executor& mainExecutor_;
    LanguageManager& language_;
    const Environment& environment_;
    const Clock& clock_;
    ObserverList<AppStateField> observers_;

    std::unique_ptr<LinearMouseManager> linearMouseManager_;
    std::shared_ptr<VoiceCommandController> voiceCommandController_;
    std::unique_ptr<PinnedReferenceController> pinnedReferenceController_;
    std::unique_ptr<UsageAnalyticsStore> usageAnalyticsStore_;
    std::unique_ptr<MacroRecorder> macroRecorder_;
    std::unique_ptr<ICloudSyncManager> iCloudSyncManager_;
    std::shared_ptr<UpdateChecker> updateChecker_;
    std::shared_ptr<AutomationMonitor> automationMonitor_;
    std::unique_ptr<ActionExecutor> actionExecutor_;
    std::unique_ptr<HUDController> hudController_;
    std::unique_ptr<SnapEngine> snapEngine_;
    std::shared_ptr<SnapOverlayPresenting> snapOverlayController_;
    std::unique_ptr<WorkspaceSnapshotManager> workspaceManager_;
    std::unique_ptr<AutoTilingManager> autoTilingManager_;
    std::unique_ptr<FocusDimmerController> focusDimmerController_;
    std::shared_ptr<MultitouchBridge> multitouchBridge_;
    std::unique_ptr<GestureRecognizer> gestureRecognizer_;
    std::shared_ptr<const DrawingRecognizer> drawingRecognizer_;
    std::unique_ptr<DrawingOverlayController> drawingOverlayController_;
    std::shared_ptr<ClipboardDatabase> clipboardDatabase_;
    std::shared_ptr<ClipboardMonitor> clipboardMonitor_;
    // Fills clipboardEntries: one read per change, the newest change's read cancelling an older one.
    std::unique_ptr<ClipboardSearcher> clipboardListSearch_;
    std::shared_ptr<KeySequenceDetector> keySequenceDetector_;
    std::shared_ptr<CGEventTapManager> eventTapManager_;
    std::unique_ptr<QuickPaletteController> quickPaletteController_;
    std::unique_ptr<RadialMenuController> radialMenuController_;
    std::unique_ptr<NotchDrawerController> notchDrawerController_;
    std::unique_ptr<FloatingWidgetController> floatingWidgetController_;
    std::unique_ptr<SelectionActionBarController> selectionActionBarController_;
    std::unique_ptr<ContextualAppBarController> contextualAppBarController_;
    std::unique_ptr<AIResultPanelController> aiResultPanelController_;
    std::unique_ptr<CompanionDeckServer> companionDeckServer_;
    // The rules the deck's page offers, by the name on their tile, in page order (as of the last sync).
    std::vector<std::pair<std::string, Uuid>> deckRuleTiles_;
    std::unique_ptr<ShortcutCaptures> shortcutCaptures_;
    std::unique_ptr<PressWatchers> pressWatchers_ = std::make_unique<PressWatchers>();

    SidebarSection selectedSection_ = SidebarSection::dashboard;
    PermissionStatus permissionStatus_;
    bool isEventTapRunning_ = false;
    bool isMultitouchAvailable_ = false;
    std::vector<TouchContact> liveTouchContacts_;
    std::optional<std::string> lastRecognizedGestureLabel_;
    std::vector<ConflictWarning> conflictWarnings_;
    std::vector<ClipboardEntry> clipboardEntries_;
    bool showOnboardingSheet_ = false;
    bool showMacroRecorderSheet_ = false;
    bool dismissedPermissionBanner_ = false;
    ContextSnapshot activeContext_;
    ContextSnapshot lastExternalContext_;
    std::unique_ptr<FocusGiveBack> externalWindowFocus_;
    std::optional<std::string> lastICloudSyncMessage_;
    std::function<void()> onOpenMainWindow_;
    std::function<void()> onConfigurationDidSync_;
    bool isDrawingStrokeActive_ = false;
    bool isSecureInputFocused_ = false;
    AppStateOptions options_;
    ScopedObserver workspaceObserver_;
    ScopedObserver focusObserver_;
    ScopedObserver focusDimmerRefusals_;
    ScopedObserver storeObserver_;
    ScopedObserver storeStatusObserver_;
    // The name an unreadable configuration waits to be kept under, as last announced.
    std::optional<std::filesystem::path> announcedKeptAs_;
    std::optional<std::string> companionDeckListenError_;
    bool isSyncPending_ = false;
    std::uint64_t syncCount_ = 0;
    // What the last sync handed to the engines, taken at its start; none before the first.
    std::shared_ptr<const CVNConfiguration> lastSyncedConfiguration_;
    TaskHandle permissionPollTask_;
    TaskHandle autoTileDebounceTask_;
    TaskHandle iCloudPushDebounceTask_;
    // Rule runs, single actions and slider steps that have not ended (pruned as more start).
    std::vector<TaskHandle> runningTasks_;
    std::optional<std::string> lastFrontmostBundleID_;
    // Where the sync folder is kept.
    std::filesystem::path localSettingsFile_;
    // The taskbar choice last handed to the toolkit layer; none before the start.
    std::optional<bool> appliedShowInTaskbar_;
    // Shared with the tap thread's right-button callback, which holds it without the state.
    std::shared_ptr<std::atomic<bool>> hasDrawingRules_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace cvn
