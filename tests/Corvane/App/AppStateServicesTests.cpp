// The services that run once launching has finished: activation tiling, the synced folder and the relaunch.

#include "AppStateTestSupport.hpp"
#include "CVNKit/Actions/Windows/WorkspaceSnapshotManager.hpp"
#include "CVNKit/Configuration/ICloudSyncManager.hpp"
#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"
#include "CVNKit/Services/Clipboard/ClipboardSearcher.hpp"
#include "support/TestSupport.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::AppStateTest;

struct ServicesTest : AppStateTest {
    std::vector<ProcessId> apps;

    ProcessId app(const std::string& id) {
        ProcessId pid = desktop.launch({ApplicationIdentity{id, id}});
        desktop.openWindow(pid, {id, {{100.0 + 40 * apps.size(), 100}, {500, 400}}});
        apps.push_back(pid);
        return pid;
    }
    int tilingWrites() const {
        int writes = 0;
        for (const auto& call : desktop.log())
            if (call.operation == "setAttribute" && call.name == AXNames::position && call.succeeded) ++writes;
        return writes;
    }
    std::filesystem::path syncFile() const { return *state->iCloudSyncManager().syncFileURL(); }
    // Neither window control nor input watching allowed: the tap cannot start.
    void startWithoutPermissions() {
        auto permissions = desktop.permissions().state();
        permissions.accessibilityTrusted = false;
        desktop.permissions().set(permissions);
        desktop.input().setTapPermitted(false);
        makeState();
        state->startServices();
        executor.runUntilIdle();
    }
};

TEST_F(ServicesTest, ThreeActivationsWithinTheDelayTileOnceForTheLast) {
    ProcessId a = app("org.example.A"), b = app("org.example.B"), c = app("org.example.C");
    makeStore();
    edit([](CVNConfiguration& config) {
        config.autoTilingConfig.isEnabled = true;
        config.autoTilingConfig.excludedBundleIDs = {"ORG.EXAMPLE.EXCLUDED"};
    });
    makeState();
    state->startServices();
    executor.runUntilIdle();
    (void)desktop.takeLog();

    for (ProcessId pid : {a, b, c}) {
        desktop.bringToFront(pid);
        executor.runUntilIdle();
        executor.advance(100ms);
    }
    EXPECT_EQ(state->activeContext().activeBundleID, "org.example.C");
    EXPECT_EQ(tilingWrites(), 0);
    executor.advance(AppState::kAutoTileDelay);
    int afterOne = tilingWrites();
    EXPECT_GT(afterOne, 0);
    executor.advance(5s);
    EXPECT_EQ(tilingWrites(), afterOne);

    // Excluded whatever the letter case: no tiling at all.
    (void)desktop.takeLog();
    ProcessId excluded = app("org.example.excluded");
    desktop.bringToFront(excluded);
    executor.runUntilIdle();
    executor.advance(1s);
    EXPECT_EQ(tilingWrites(), 0);
}

TEST_F(ServicesTest, ABurstOfChangesPushesOnceTwoSecondsAfterTheLast) {
    makeStore();
    edit([](CVNConfiguration& config) { config.preferences.iCloudSyncEnabled = true; });
    makeState();
    state->startServices();
    executor.runUntilIdle();
    std::filesystem::remove(syncFile());

    for (int i = 0; i < 3; ++i) {
        edit([i](CVNConfiguration& config) { config.preferences.showHUD = i % 2 == 0; });
        state->syncEngineConfiguration();
        executor.advance(500ms);
    }
    executor.advance(AppState::kICloudPushDelay - 600ms);
    EXPECT_FALSE(std::filesystem::exists(syncFile()));
    executor.advance(200ms);
    EXPECT_TRUE(std::filesystem::exists(syncFile()));
    ASSERT_TRUE(state->lastICloudSyncMessage().has_value());
    EXPECT_EQ(state->lastICloudSyncMessage()->rfind("\xE2\x86\x91 Sync folder (", 0), 0u);
    EXPECT_EQ(state->lastICloudSyncMessage()->back(), ')');
}

TEST_F(ServicesTest, TheAutomaticPushNeverWritesOverANewerSyncFile) {
    makeStore();
    edit([](CVNConfiguration& config) { config.preferences.iCloudSyncEnabled = true; });
    ASSERT_TRUE(store->saveNow().ok());
    makeState();
    ASSERT_TRUE(createPrivateDirectories(syncFile().parent_path()).ok());
    ASSERT_TRUE(writeFileAtomically(syncFile(), "{\"rules\": [], \"marker\": \"newer elsewhere\"}").ok());
    Date local = Date(std::chrono::sys_days(std::chrono::year(2026) / 1 / 1));
    ASSERT_TRUE(test::setModificationTime(store->configFile(), local));
    ASSERT_TRUE(test::setModificationTime(syncFile(), local + 10s));

    state->syncEngineConfiguration();
    executor.advance(AppState::kICloudPushDelay + 1s);
    EXPECT_NE(readFile(syncFile())->find("newer elsewhere"), std::string::npos);
    EXPECT_EQ(state->lastICloudSyncMessage(), std::nullopt);
}

TEST_F(ServicesTest, RestoreWithoutASyncFileSaysSoAndChangesNothing) {
    makeState();
    CVNConfiguration before = store->configuration();
    state->restoreFromICloudNow();
    // The folder is there: what is missing is the file, not the folder.
    EXPECT_EQ(state->lastICloudSyncMessage(), "The sync folder holds no configuration yet.");
    EXPECT_EQ(store->configuration(), before);
}

TEST_F(ServicesTest, ARelaunchQuitsOnlyOnceTheNewInstanceStarted) {
    std::vector<std::string> calls;
    bool startSucceeds = false;
    AppStateOptions options;
    options.startNewInstance = [&]() -> Status {
        calls.push_back("start");
        if (startSucceeds) return {};
        return fail("test", 1, "no such program");
    };
    options.terminate = [&] { calls.push_back("terminate"); };
    makeState(options);

    EXPECT_FALSE(state->relaunchApp().ok());
    executor.runUntilIdle();
    EXPECT_EQ(calls, std::vector<std::string>{"start"});

    startSucceeds = true;
    EXPECT_TRUE(state->relaunchApp().ok());
    executor.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "start", "terminate"}));
}

TEST_F(ServicesTest, GrantingAPermissionStartsTheTapAtTheNextPoll) {
    startWithoutPermissions();
    EXPECT_FALSE(state->eventTapManager().isRunning());

    desktop.input().setTapPermitted(true);
    executor.advance(AppState::kPermissionPollInterval);
    EXPECT_TRUE(state->eventTapManager().isRunning());
    executor.runUntilIdle();
    EXPECT_TRUE(state->isEventTapRunning());
}

TEST_F(ServicesTest, ThePermissionPollAsksAgainEveryTwoSecondsUntilOneIsGranted) {
    startWithoutPermissions();
    // Three polls find nothing granted.
    executor.advance(3 * AppState::kPermissionPollInterval);
    EXPECT_FALSE(state->eventTapManager().isRunning());

    desktop.input().setTapPermitted(true);
    executor.advance(AppState::kPermissionPollInterval - 1ms);
    EXPECT_FALSE(state->eventTapManager().isRunning());
    executor.advance(1ms);
    EXPECT_TRUE(state->eventTapManager().isRunning());
    EXPECT_EQ(AppState::kPermissionPollInterval, 2s);
}

// Saved for two displays, restored when the second one comes; the first such workspace in the list wins.
TEST_F(ServicesTest, AChangedDisplayCountRestoresTheFirstWorkspaceSavedForIt) {
    const ProcessId pid = app("org.example.Editor");
    const Uuid window = Uuid::random();
    auto workspace = [&](std::string name, std::optional<std::int64_t> count, double x) {
        SavedWindowLayout layout{
            window, "org.example.Editor", "org.example.Editor", "org.example.Editor", "SIM-SCREEN-1", x, 0, 0.25, 0.5};
        return WorkspaceSnapshot{Uuid::random(), std::move(name), Date{}, count, {layout}};
    };
    makeStore();
    edit([&](CVNConfiguration& c) {
        c.workspaceSnapshots = {workspace("Any count", std::nullopt, 0.75), workspace("One", 1, 0.5),
                                workspace("Two", 2, 0), workspace("Two again", 2, 0.25)};
    });
    makeState();
    state->startServices();
    executor.runUntilIdle();
    const AccessibilityElement editor = desktop.windows(pid).front();
    const std::optional<Rect> before = desktop.windowFrame(editor);

    desktop.addScreen(
        DisplayScreen{std::nullopt, "SIDE", Rect{{1440, 0}, {1920, 1080}}, Rect{{1440, 0}, {1920, 1080}}});
    executor.advance(WorkspaceSnapshotManager::kDisplayChangeSettleDelay);
    // "Two": at the left of the usable frame (0, 25, 1440, 875), a quarter wide and half high.
    std::optional<Rect> frame = desktop.windowFrame(editor);
    ASSERT_TRUE(frame);
    EXPECT_NE(frame, before);
    EXPECT_NEAR(frame->origin.x, 0, 1);
    EXPECT_NEAR(frame->size.width, 360, 1);
    EXPECT_NEAR(frame->size.height, 437.5, 1);
    EXPECT_TRUE(panels.hud->shows.empty());
    EXPECT_TRUE(state->usageAnalyticsStore().snapshot().categoryCounts.empty());

    desktop.removeAllScreens();
    desktop.addScreen(
        DisplayScreen{std::nullopt, "SIM-SCREEN-1", Rect{{0, 0}, {1440, 900}}, Rect{{0, 0}, {1440, 875}}});
    executor.advance(WorkspaceSnapshotManager::kDisplayChangeSettleDelay);
    frame = desktop.windowFrame(editor);
    ASSERT_TRUE(frame);
    EXPECT_NEAR(frame->origin.x, 720, 1);  // "One"
}

// Made on another machine since this one last ran: taken before the engines see the configuration.
TEST_F(ServicesTest, AtStartANewerSyncFileIsTakenBeforeTheEnginesSeeTheConfiguration) {
    makeStore();
    edit([](CVNConfiguration& config) {
        config.preferences.iCloudSyncEnabled = true;
        config.rules.clear();
    });
    ASSERT_TRUE(store->saveNow().ok());
    makeState();
    CVNConfiguration elsewhere = store->configuration();
    TriggerRule far;
    far.id = Uuid::random();
    far.name = "From the other machine";
    far.trigger = TriggerKind::keySequence(";far");
    far.context = AppContext::global();
    elsewhere.rules = {far};
    ASSERT_TRUE(createPrivateDirectories(syncFile().parent_path()).ok());
    auto text = encodeJsonText(elsewhere, JsonTextStyle::pretty);
    ASSERT_TRUE(text);
    ASSERT_TRUE(writeFileAtomically(syncFile(), *text).ok());
    const Date local = Date(std::chrono::sys_days(std::chrono::year(2026) / 1 / 1));
    ASSERT_TRUE(test::setModificationTime(store->configFile(), local));
    ASSERT_TRUE(test::setModificationTime(syncFile(), local + 1h));

    state->startServices();
    executor.runUntilIdle();
    ASSERT_EQ(store->configuration().rules.size(), 1u);
    EXPECT_EQ(store->configuration().rules[0].name, "From the other machine");
    // The engines have it: its sequence runs it.
    std::optional<KeySequenceMatch> match;
    Duration at = 1s;
    for (char c : std::string(";far"))
        match = state->keySequenceDetector().appendCharacter(std::string(1, c), at += 50ms);
    ASSERT_TRUE(match && match->is<KeySequenceMatch::Rule>());
    ASSERT_TRUE(state->lastICloudSyncMessage().has_value());
    EXPECT_EQ(state->lastICloudSyncMessage()->rfind("\xE2\x86\x93 Sync folder (", 0), 0u);
}

TEST_F(ServicesTest, TheClipboardListFollowsTheHistory) {
    ProcessId editor = app("org.example.Editor");
    makeState();
    state->startServices();
    executor.runUntilIdle();
    desktop.copy(editor, {PasteboardItem::text("hello")});
    executor.advance(1s);
    // The list is read on the history's queue and comes back on the main executor.
    ASSERT_TRUE(executor.runUntil([&] { return state->clipboardEntries().size() == 1; }, test::kRealTimeout));
    EXPECT_EQ(state->clipboardEntries()[0].textContent, "hello");
    // A view's own search of the same history.
    auto searcher = state->makeClipboardSearcher();
    ASSERT_TRUE(searcher);
    std::optional<Result<ClipboardPage>> found;
    searcher->search({"hel"}, [&](Result<ClipboardPage> page) { found = std::move(page); });
    ASSERT_TRUE(executor.runUntil([&] { return found.has_value(); }, test::kRealTimeout));
    ASSERT_TRUE(*found);
    ASSERT_EQ((*found)->entries.size(), 1u);
    EXPECT_EQ((*found)->entries[0].id, state->clipboardEntries()[0].id);
}

}  // namespace
}  // namespace cvn
