#include "Corvane/App/AppState.hpp"

#include <algorithm>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Actions/SystemActions.hpp"
#include "CVNKit/Actions/Windows/AutoTilingEngine.hpp"
#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"
#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Actions/Windows/WorkspaceSnapshotManager.hpp"
#include "CVNKit/Configuration/ICloudSyncManager.hpp"
#include "CVNKit/Configuration/LocalSettings.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/UpdateChecker.hpp"
#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Foundation/AppFolders.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Input/AutomationMonitor.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/DrawingRecognizer.hpp"
#include "CVNKit/Input/EdgeSliderEngine.hpp"
#include "CVNKit/Input/GestureRecognizer.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"
#include "CVNKit/Input/LinearMouseEngine.hpp"
#include "CVNKit/Input/MacroRecorder.hpp"
#include "CVNKit/Input/MultitouchBridge.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CVNKit/Services/Clipboard/ClipboardSearcher.hpp"
#include "CVNKit/Services/Clipboard/ClipboardMonitor.hpp"
#include "CVNKit/Services/Companion/CompanionDeckServer.hpp"
#include "CVNKit/Services/Companion/CompanionQRGenerator.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"

namespace cvn {
namespace {

TriggerRule addedRule(std::string_view name, const KeyboardShortcutSpec& shortcut, SystemCommand command) {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::string(name);
    rule.isEnabled = true;
    rule.trigger = TriggerKind::keyboardShortcut(shortcut);
    rule.context = AppContext::global();
    rule.steps.push_back(ActionStep{Uuid::random(), true, ActionKind::systemCommand(command)});
    rule.showHUDFeedback = false;
    return rule;
}

bool hasEnabledDrawingRule(const std::vector<TriggerRule>& rules) {
    return std::any_of(rules.begin(), rules.end(), [](const TriggerRule& rule) {
        return rule.isEnabled && rule.trigger.is<TriggerKind::DrawingGesture>();
    });
}

}  // namespace

std::shared_ptr<AppState> AppState::create(PresetStore& store, const Ports& ports, Executor& mainExecutor,
                                           PanelFactory& panels, LanguageManager& language, AppStateOptions options,
                                           const Environment& environment, const Clock& clock) {
    auto state = std::make_shared<AppState>(Passkey{}, store, ports, mainExecutor, language, environment, clock);
    state->construct(panels, options);
    return state;
}

AppState::AppState(Passkey, PresetStore& store, const Ports& ports, Executor& mainExecutor, LanguageManager& language,
                   const Environment& environment, const Clock& clock)
    : store_(store),
      ports_(ports),
      mainExecutor_(mainExecutor),
      language_(language),
      environment_(environment),
      clock_(clock) {}

// The captures end while the tap they switch is still there.
AppState::~AppState() {
    if (shortcutCaptures_) shortcutCaptures_->endAll();
}

// The order is the one the engines rely on: the window manager before its sharers, the tap before its callbacks,
// the controllers that refer back to the state once it exists.
void AppState::construct(PanelFactory& panels, const AppStateOptions& options) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    options_ = options;
    AppFolders folders(environment_);
    if (options.dataFolder) folders = folders.withDataFolder(*options.dataFolder);

    linearMouseManager_ = std::make_unique<LinearMouseManager>(ports_.pointerPreferences);
    voiceCommandController_ =
        VoiceCommandController::create(ports_.speechRecognizer, ports_.audioInput, mainExecutor_, language_);
    pinnedReferenceController_ = panels.makePinnedReferences(ports_.screenCapture);
    usageAnalyticsStore_ = std::make_unique<UsageAnalyticsStore>(mainExecutor_, folders.analyticsFile(), environment_);
    macroRecorder_ = std::make_unique<MacroRecorder>();
    localSettingsFile_ = LocalSettings::besideConfiguration(store_.configFile()).file();
    std::optional<std::filesystem::path> syncFolder = options.cloudFolder;
    if (!syncFolder) {
        auto local = LocalSettings(localSettingsFile_).load();
        if (!local.ok())
            log("sync", "the local settings cannot be read, so no sync folder is used: " + local.error().description);
        else if (local->syncFolder)
            syncFolder = std::filesystem::path(*local->syncFolder);
    }
    iCloudSyncManager_ = std::make_unique<ICloudSyncManager>(std::move(syncFolder), clock_);
    updateChecker_ = UpdateChecker::create(ports_.httpClient, mainExecutor_, options.currentVersion);
    automationMonitor_ = AutomationMonitor::create(mainExecutor_, ports_.workspace, ports_.powerSource);

    permissionStatus_ = PermissionsChecker::currentStatus(ports_.permissions, ports_.inputTap, false);

    actionExecutor_ = std::make_unique<ActionExecutor>(
        ports_, mainExecutor_, environment_, [](const Ports& ports, Executor& executor, SystemCommand command) {
            return SystemActions::execute(ports, executor, command);
        });
    hudController_ = panels.makeHUD();
    externalWindowFocus_ = std::make_unique<FocusGiveBack>(ports_.accessibility, ports_.workspace, mainExecutor_);
    snapEngine_ = std::make_unique<SnapEngine>(ports_.accessibility, ports_.workspace, ports_.displays);
    snapOverlayController_ = panels.makeSnapOverlay();
    workspaceManager_ = std::make_unique<WorkspaceSnapshotManager>(snapEngine_->windowManager(), mainExecutor_);
    autoTilingManager_ = std::make_unique<AutoTilingManager>(snapEngine_->windowManager());
    // Off until the first sync, whatever the configuration says.
    focusDimmerController_ = panels.makeFocusDimmer(snapEngine_->windowManager());
    focusDimmerRefusals_ = focusDimmerController_->observeRefusals([weak = weak_from_this()] {
        if (auto state = weak.lock()) state->focusDimmerRefused();
    });
    snapEngine_->setOverlayPresenter(snapOverlayController_);

    // The ports outlive the state, so the bridge may refer to the devices without owning them.
    multitouchBridge_ = MultitouchBridge::create(
        std::shared_ptr<MultitouchDevices>(std::shared_ptr<void>(), &ports_.multitouchDevices));
    gestureRecognizer_ = std::make_unique<GestureRecognizer>();
    drawingRecognizer_ = std::make_shared<const DrawingRecognizer>(store_.configuration().customDrawingTemplates);
    drawingOverlayController_ = panels.makeDrawingOverlay();
    isMultitouchAvailable_ = multitouchBridge_->isAvailable();

    // A history that cannot open is not a reason to stop: the program runs without one.
    if (auto database = ClipboardDatabase::open(folders.dataFolder()); database.ok())
        clipboardDatabase_ = std::shared_ptr<ClipboardDatabase>(std::move(*database));
    keySequenceDetector_ = std::make_shared<KeySequenceDetector>();
    if (clipboardDatabase_) {
        clipboardMonitor_ = ClipboardMonitor::create(clipboardDatabase_, ports_.pasteboard, ports_.workspace,
                                                     ports_.inputTap, mainExecutor_);
        clipboardListSearch_ = makeClipboardSearcher();
    }

    eventTapManager_ = CGEventTapManager::create(CGEventTapManager::Services{ports_.inputTap, mainExecutor_, clock_},
                                                 CGEventTapManager::Callbacks([](const TriggerRule&) {}));
    shortcutCaptures_ = std::make_unique<ShortcutCaptures>(
        [tap = eventTapManager_](bool recording) { tap->setShortcutRecording(recording); });

    std::weak_ptr<AppState> weak = weak_from_this();
    quickPaletteController_ = panels.makeQuickPalette(weak);
    radialMenuController_ = panels.makeRadialMenu(weak);
    notchDrawerController_ = panels.makeNotchDrawer(weak);
    floatingWidgetController_ = panels.makeFloatingWidget(weak);
    selectionActionBarController_ = panels.makeSelectionActionBar(weak);
    contextualAppBarController_ = panels.makeContextualAppBar(weak);
    aiResultPanelController_ = panels.makeAIResultPanel(weak);
    CompanionDeckServer::Options deckOptions;
    deckOptions.onWrongCodes = [weak, &executor = mainExecutor_](std::size_t count) {
        executor.post([weak, count] {
            if (auto self = weak.lock()) self->companionDeckWrongCodes(count);
        });
    };
    deckOptions.onListenerChanged = [weak, &executor = mainExecutor_] {
        executor.post([weak] {
            if (auto self = weak.lock()) self->followCompanionDeckListener();
        });
    };
    companionDeckServer_ = std::make_unique<CompanionDeckServer>(
        [weak, &executor = mainExecutor_](const std::string& command) {
            executor.post([weak, command] {
                if (auto self = weak.lock()) self->handleCompanionDeckCommand(command);
            });
        },
        ports_.credentialStore, deckOptions);

    installCallbacks();

    // The unreadable configuration's notice lasts until the first save has kept the file aside.
    announcedKeptAs_ = store_.unreadableKeptAs();
    storeStatusObserver_ = store_.addScopedStatusObserver([weak] {
        auto state = weak.lock();
        if (!state) return;
        std::optional<std::filesystem::path> keptAs = state->store_.unreadableKeptAs();
        state->assign(state->announcedKeptAs_, std::move(keptAs), AppStateField::startupNotices);
    });

    const auto& preferences = store_.configuration().preferences;
    if (!preferences.hasCompletedOnboarding &&
        !(permissionStatus_.accessibilityGranted && permissionStatus_.inputMonitoringGranted))
        showOnboardingSheet_ = true;
}

// --- observation ---

ScopedObserver AppState::observe(std::function<void(AppStateField)> observer) {
    return observers_.addScoped(std::move(observer));
}

void AppState::announce(AppStateField field) {
    observers_.notify(field);
}

void AppState::log(std::string_view component, std::string_view line) const {
    if (options_.log) options_.log(component, line);
}

// --- start-up notices ---

std::vector<StartupNotice> AppState::startupNotices() const {
    return startupNotices(language_.language());
}

std::vector<StartupNotice> AppState::startupNotices(AppLanguage language) const {
    std::vector<StartupNotice> notices;
    if (store_.loadError() && announcedKeptAs_)
        notices.push_back(StartupNotices::unreadableConfiguration(language_.tables(), language, store_.configFile(),
                                                                  *store_.loadError(), *announcedKeptAs_));
    if (options_.isWaylandSession) notices.push_back(StartupNotices::waylandSession(language_.tables(), language));
    return notices;
}

void AppState::showStartupNotices() {
    for (const StartupNotice& notice : startupNotices()) showHUD(notice.title, notice.detail, notice.symbol);
    for (const StartupNotice& notice : startupNotices(AppLanguage::en)) log("notice", StartupNotices::line(notice));
}

void AppState::setSelectedSection(SidebarSection section) {
    assign(selectedSection_, section, AppStateField::selectedSection);
}
void AppState::setPermissionStatus(PermissionStatus status) {
    assign(permissionStatus_, status, AppStateField::permissionStatus);
}
void AppState::setEventTapRunning(bool running) {
    assign(isEventTapRunning_, running, AppStateField::isEventTapRunning);
}
void AppState::setLiveTouchContacts(std::vector<TouchContact> contacts) {
    assign(liveTouchContacts_, std::move(contacts), AppStateField::liveTouchContacts);
}
void AppState::setLastRecognizedGestureLabel(std::optional<std::string> label) {
    assign(lastRecognizedGestureLabel_, std::move(label), AppStateField::lastRecognizedGestureLabel);
}
void AppState::setClipboardEntries(std::vector<ClipboardEntry> entries) {
    assign(clipboardEntries_, std::move(entries), AppStateField::clipboardEntries);
}
void AppState::setShowOnboardingSheet(bool show) {
    assign(showOnboardingSheet_, show, AppStateField::showOnboardingSheet);
}
void AppState::setShowMacroRecorderSheet(bool show) {
    assign(showMacroRecorderSheet_, show, AppStateField::showMacroRecorderSheet);
}
void AppState::setDismissedPermissionBanner(bool dismissed) {
    assign(dismissedPermissionBanner_, dismissed, AppStateField::dismissedPermissionBanner);
}
void AppState::setActiveContext(ContextSnapshot context) {
    assign(activeContext_, std::move(context), AppStateField::activeContext);
}
void AppState::setLastICloudSyncMessage(std::optional<std::string> message) {
    assign(lastICloudSyncMessage_, std::move(message), AppStateField::lastICloudSyncMessage);
}
// Callbacks cannot be compared: every write is a change.
void AppState::setOnOpenMainWindow(std::function<void()> callback) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    onOpenMainWindow_ = std::move(callback);
    announce(AppStateField::onOpenMainWindow);
}
void AppState::setOnConfigurationDidSync(std::function<void()> callback) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    onConfigurationDidSync_ = std::move(callback);
    announce(AppStateField::onConfigurationDidSync);
}

// --- configuration sync ---

std::vector<TriggerRule> AppState::effectiveRules() const {
    return effectiveRules(store_.configuration());
}

std::vector<TriggerRule> AppState::effectiveRules(const CVNConfiguration& configuration) {
    std::vector<TriggerRule> rules = configuration.rules;
    rules.push_back(addedRule(kQuickPaletteRuleName, configuration.clipboardConfig.quickPaletteShortcut,
                              SystemCommand::openQuickPalette));
    if (configuration.floatingMenuConfig.radialMenuEnabled)
        rules.push_back(addedRule(kRadialMenuRuleName, configuration.floatingMenuConfig.radialMenuShortcut,
                                  SystemCommand::showRadialMenu));
    if (configuration.voiceConfig.isEnabled)
        rules.push_back(addedRule(kVoiceCommandRuleName, configuration.voiceConfig.pushToTalkShortcut,
                                  SystemCommand::toggleVoiceCommand));
    return rules;
}

void AppState::syncEngineConfiguration() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    ++syncCount_;
    // The engines' copy is also what a pending job compares with; held here too, so a sync started from inside
    // this one cannot take it away.
    std::shared_ptr<const CVNConfiguration> synced = std::make_shared<const CVNConfiguration>(store_.configuration());
    lastSyncedConfiguration_ = synced;
    const CVNConfiguration& configuration = *synced;
    const UserPreferences& preferences = configuration.preferences;

    eventTapManager_->updateEngineEnabled(preferences.isEngineEnabled);
    eventTapManager_->updateRules(effectiveRules(configuration));
    eventTapManager_->updateScrollConfig(configuration.scrollConfig);
    eventTapManager_->updateHyperKeyConfig(configuration.hyperKeyConfig);
    updateEdgeSliderScreenBounds();
    snapEngine_->updateConfig(configuration.windowSnapConfig, configuration.customSnapZones);

    drawingRecognizer_ = std::make_shared<const DrawingRecognizer>(configuration.customDrawingTemplates);
    announce(AppStateField::drawingRecognizer);

    assign(conflictWarnings_, ConflictDetector::detectConflicts(configuration.rules, preferences.language),
           AppStateField::conflictWarnings);
    keySequenceDetector_->update(configuration.rules, configuration.snippets, activeContext_);
    if (clipboardMonitor_) clipboardMonitor_->updateConfig(configuration.clipboardConfig);

    if (notchDrawerController_) {
        notchDrawerController_->setEnabled(configuration.floatingMenuConfig.notchDrawerEnabled);
        notchDrawerController_->setHoverDelayMs(configuration.floatingMenuConfig.notchHoverDelayMs);
        if (!notchDrawerController_->isEnabled() && notchDrawerController_->isDrawerOpen())
            notchDrawerController_->hide();
    }
    if (floatingWidgetController_) {
        if (configuration.floatingMenuConfig.floatingWidgetEnabled)
            floatingWidgetController_->show();
        else
            floatingWidgetController_->hide();
    }
    if (contextualAppBarController_)
        contextualAppBarController_->update(activeContext_, configuration.contextualBarConfig);
    linearMouseManager_->apply(configuration.linearMouseConfig);

    focusDimmerController_->setConfig(configuration.focusDimmerConfig);
    if (focusDimmerController_->config().isEnabled) {
        focusDimmerController_->ensureOverlays();
        focusDimmerController_->refreshCutout();
        focusDimmerController_->startPolling();
    } else {
        focusDimmerController_->stopAndHide();
    }

    std::vector<std::string> names;
    deckRuleTiles_.clear();
    for (const TriggerRule& rule : configuration.rules) {
        if (!rule.isEnabled) continue;
        names.push_back(rule.name);
        if (deckRuleTiles_.size() < CompanionDeckServer::kMaxRuleNames) deckRuleTiles_.emplace_back(rule.name, rule.id);
    }
    if (companionDeckServer_) {
        if (configuration.companionDeckConfig.isEnabled) {
            companionDeckServer_->start(configuration.companionDeckConfig.port,
                                        configuration.companionDeckConfig.accessToken, preferences.language,
                                        std::move(names));
        } else {
            companionDeckServer_->stop();
        }
        followCompanionDeckListener();
    }
    if (!configuration.textSelectionBarConfig.isEnabled && selectionActionBarController_)
        selectionActionBarController_->hide();
    automationMonitor_->updateRules(configuration.rules, activeContext_);
    if (!preferences.showLiveGestureHUD && !preferences.showHUD) hudController_->dismissNow();

    hasDrawingRules_->store(hasEnabledDrawingRule(configuration.rules), std::memory_order_release);
    if (preferences.iCloudSyncEnabled) scheduleICloudPush();
    if (onConfigurationDidSync_) onConfigurationDidSync_();
}

void AppState::followCompanionDeckListener() {
    if (!companionDeckServer_) return;
    assign(companionDeckListenError_, companionDeckServer_->listenError(), AppStateField::companionDeckListenError);
}

void AppState::followStore() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    std::weak_ptr<AppState> weak = weak_from_this();
    storeObserver_ = store_.addScopedObserver([weak] {
        if (auto state = weak.lock()) {
            state->applyTaskbarChoice();
            state->scheduleSync();
        }
    });
    // A write made during the first sync came before the observer.
    scheduleSync();
}

void AppState::scheduleSync() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (isSyncPending_) return;
    isSyncPending_ = true;
    mainExecutor_.post([weak = weak_from_this()] {
        if (auto state = weak.lock()) state->runPendingSync();
    });
}

void AppState::runPendingSync() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    isSyncPending_ = false;
    // The store tells of every modify, changed or not; the comparison is what ends a chain of writes.
    if (lastSyncedConfiguration_ && store_.configuration() == *lastSyncedConfiguration_) return;
    syncEngineConfiguration();
}

// The edge sliders work in event space: the full frame of each display, flipped at the primary screen's height.
void AppState::updateEdgeSliderScreenBounds() {
    std::vector<ScreenDescriptor> screens = ScreenCoordinateConverter::currentScreens(ports_.displays);
    double primaryHeight = ScreenCoordinateConverter::primaryScreenHeight(screens);
    std::vector<ScreenEdgeBounds> bounds;
    bounds.reserve(screens.size());
    for (const ScreenDescriptor& screen : screens) {
        Rect frame = screen.frame;
        frame.origin.y = primaryHeight - frame.origin.y - frame.size.height;
        bounds.push_back(ScreenEdgeBounds::fromRect(frame));
    }
    eventTapManager_->updateEdgeSliders(store_.configuration().edgeSlidersConfig, std::move(bounds));
}

std::vector<ConflictWarning> AppState::conflicts(const Uuid& ruleID) const {
    std::vector<ConflictWarning> found;
    for (const ConflictWarning& warning : conflictWarnings_)
        if (warning.ruleID == ruleID) found.push_back(warning);
    return found;
}

// --- voice and deck cards ---

void AppState::toggleVoiceCommandNow() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    VoiceConfig config = store_.configuration().voiceConfig;
    std::weak_ptr<AppState> weak = weak_from_this();
    voiceCommandController_->toggleListening(config, [weak](const VoiceCommandRouter::RoutedVoiceIntent& intent) {
        if (auto self = weak.lock()) self->executeVoiceIntent(intent);
    });
    if (voiceCommandController_->isListening())
        hudController_->show("\xF0\x9F\x8E\x99 " + language_.t("v3.voiceTitle"), std::string("\xE2\x80\xA6"),
                             std::string("mic.fill"), false);
}

void AppState::runVoiceTextCommand(const std::string& text) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    VoiceConfig config = store_.configuration().voiceConfig;
    voiceCommandController_->setLiveTranscript(text);
    if (std::optional<VoiceCommandRouter::RoutedVoiceIntent> intent = VoiceCommandRouter::route(text, config.mode))
        executeVoiceIntent(*intent);
}

std::string AppState::companionDeckURLString() const {
    const CompanionDeckConfig& deck = store_.configuration().companionDeckConfig;
    return "http://" + CompanionQRGenerator::localLANIPv4Address(ports_.networkInterfaces) + ":" +
           std::to_string(deck.port) + "/?token=" + deck.accessToken;
}

}  // namespace cvn
