// The services that run once launching has finished: activation tiling, the synced folder and the relaunch.

#include "AppStateTestSupport.hpp"
#include "CVNKit/Configuration/ICloudSyncManager.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "support/TestSupport.hpp"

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
    std::filesystem::path syncFile() const { return state->iCloudSyncManager().syncFileURL(); }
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
    auto permissions = desktop.permissions().state();
    permissions.accessibilityTrusted = false;
    desktop.permissions().set(permissions);
    desktop.input().setTapPermitted(false);
    makeState();
    state->startServices();
    executor.runUntilIdle();
    EXPECT_FALSE(state->eventTapManager().isRunning());

    desktop.input().setTapPermitted(true);
    executor.advance(AppState::kPermissionPollInterval);
    EXPECT_TRUE(state->eventTapManager().isRunning());
    executor.runUntilIdle();
    EXPECT_TRUE(state->isEventTapRunning());
}

TEST_F(ServicesTest, TheClipboardListFollowsTheHistory) {
    ProcessId editor = app("org.example.Editor");
    makeState();
    state->startServices();
    executor.runUntilIdle();
    desktop.copy(editor, {PasteboardItem::text("hello")});
    executor.advance(1s);
    ASSERT_EQ(state->clipboardEntries().size(), 1u);
    EXPECT_EQ(state->clipboardEntries()[0].textContent, "hello");
}

}  // namespace
}  // namespace cvn
