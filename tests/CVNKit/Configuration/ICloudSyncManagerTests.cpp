#include "CVNKit/Configuration/ICloudSyncManager.hpp"

#include <gtest/gtest.h>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

struct SyncTest : ::testing::Test {
    test::TemporaryFolder home;
    MapEnvironment env;
    ManualExecutor executor;
    sim::SimulatedCredentialStore credentials;
    LanguageManager language{AppLanguage::en};
    std::unique_ptr<PresetStore> store;

    void SetUp() override {
        env.set("HOME", home.path().string());
        PresetStoreOptions options;
        options.baseDirectory = home / "config";
        options.languageManager = &language;
        store = std::make_unique<PresetStore>(executor, credentials, env, options);
    }
    // The folder the user chose; the tests make it as the user would.
    std::filesystem::path drive() const { return home / "Sync"; }
    ICloudSyncManager manager() const { return ICloudSyncManager(drive()); }
    CVNConfiguration documentNamed(const std::string& ruleName) {
        CVNConfiguration c = store->configuration();
        c.rules.resize(1);
        c.rules[0].name = ruleName;
        return c;
    }
};

TEST_F(SyncTest, WithoutAChosenFolderNothingIsAvailable) {
    ICloudSyncManager m;
    EXPECT_EQ(m.availability(), ICloudSyncManager::Availability::notChosen);
    EXPECT_FALSE(m.syncFileURL());
    auto pushed = m.push(store->configuration());
    ASSERT_FALSE(pushed.ok());
    EXPECT_EQ(pushed.error(), (Error{"CVNICloudSync", 2001, "No sync folder is chosen"}));
    auto pulled = m.pull(store->secrets());
    ASSERT_TRUE(pulled.ok());
    EXPECT_FALSE(*pulled);
    EXPECT_EQ(*m.sync(*store), ICloudSyncResult{ICloudSyncResult::Unavailable{}});
    EXPECT_EQ(m.pushUnlessRemoteIsNewer(*store)->outcome, ICloudAutoPushResult::Outcome::unavailable);
    EXPECT_FALSE(std::filesystem::exists(home / "Library")) << "no folder of the home is taken by default";
}

TEST_F(SyncTest, AChosenFolderThatIsGoneIsMissingAndNeverMade) {
    ICloudSyncManager m(home / "gone");
    EXPECT_EQ(m.availability(), ICloudSyncManager::Availability::missing);
    auto pushed = m.push(store->configuration());
    ASSERT_FALSE(pushed.ok());
    EXPECT_EQ(pushed.error().code, kSyncFolderMissingCode);
    EXPECT_NE(pushed.error().description.find((home / "gone").string()), std::string::npos);
    EXPECT_EQ(*m.sync(*store), ICloudSyncResult{ICloudSyncResult::Unavailable{}});
    EXPECT_FALSE(std::filesystem::exists(home / "gone"));

    // A plain file of that name is no folder either.
    ASSERT_TRUE(writeFileAtomically(home / "gone", "x").ok());
    EXPECT_EQ(m.availability(), ICloudSyncManager::Availability::missing);
    std::filesystem::remove(home / "gone");
    std::filesystem::create_directories(home / "gone");
    EXPECT_EQ(m.availability(), ICloudSyncManager::Availability::available);
    ASSERT_TRUE(m.push(store->configuration()).ok());
    EXPECT_TRUE(std::filesystem::exists(home / "gone/Corvane-Sync.cvnpreset"));
}

TEST_F(SyncTest, TheFolderKeepsItsModeAndTheFileIsPrivate) {
    const auto linked = home / "linked";
    std::filesystem::create_directories(linked);
    ASSERT_EQ(::chmod(linked.c_str(), 0755), 0);
    ICloudSyncManager given(linked);
    ASSERT_TRUE(given.push(store->configuration()).ok());
    struct stat info {};
    ASSERT_EQ(::stat(linked.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << "a folder the user chose is left as it is";
    ASSERT_EQ(::stat(given.syncFileURL()->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // Another folder set later is the one used from then on.
    std::filesystem::create_directories(home / "other");
    given.setCloudDirectory(home / "other");
    ASSERT_TRUE(given.push(store->configuration()).ok());
    EXPECT_TRUE(std::filesystem::exists(home / "other/Corvane-Sync.cvnpreset"));
    given.setCloudDirectory(std::nullopt);
    EXPECT_EQ(given.availability(), ICloudSyncManager::Availability::notChosen);
}

TEST_F(SyncTest, PushNeverWritesASecret) {
    std::filesystem::create_directories(drive());
    auto m = manager();
    CVNConfiguration c = store->configuration();
    c.aiConfig.apiKey = "sk-secret-key";
    c.companionDeckConfig.accessToken = "424242";
    ASSERT_TRUE(m.push(c).ok());
    auto text = readFile(*m.syncFileURL());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->find("sk-secret-key"), std::string::npos);
    EXPECT_EQ(text->find("424242"), std::string::npos);
    EXPECT_EQ(text->find("apiKey"), std::string::npos);
}

TEST_F(SyncTest, SyncPullsOnlyWhenTheFileIsMoreThanTwoSecondsNewer) {
    std::filesystem::create_directories(drive());
    auto m = manager();
    ASSERT_TRUE(store->saveNow().ok());
    Date local = Date(std::chrono::sys_days(std::chrono::year(2026) / 3 / 1));
    struct Case {
        Duration remoteAfterLocal;
        bool pulls;
    };
    for (const auto& c : std::vector<Case>{{2s, false}, {1s, false}, {-5s, false}, {2500ms, true}}) {
        ASSERT_TRUE(m.push(documentNamed("remote")).ok());
        ASSERT_TRUE(store->saveNow().ok());
        ASSERT_TRUE(test::setModificationTime(store->configFile(), local));
        ASSERT_TRUE(test::setModificationTime(*m.syncFileURL(), local + c.remoteAfterLocal));
        std::string before = store->configuration().rules.empty() ? "" : store->configuration().rules[0].name;
        auto result = m.sync(*store);
        ASSERT_TRUE(result.ok()) << result.error().description;
        if (c.pulls) {
            ASSERT_TRUE(std::holds_alternative<ICloudSyncResult::Pulled>(result->value));
            EXPECT_EQ(std::get<ICloudSyncResult::Pulled>(result->value).modifiedAt, local + c.remoteAfterLocal);
            EXPECT_EQ(store->configuration().rules[0].name, "remote");
            EXPECT_FALSE(store->isSavePending());  // saved at once
        } else {
            EXPECT_TRUE(std::holds_alternative<ICloudSyncResult::Pushed>(result->value));
            EXPECT_EQ(store->configuration().rules.empty() ? "" : store->configuration().rules[0].name, before);
        }
    }
}

TEST_F(SyncTest, NoLocalFilePullsAndNoSyncFilePushes) {
    std::filesystem::create_directories(drive());
    auto m = manager();
    auto pushed = m.sync(*store);  // no sync file yet
    ASSERT_TRUE(pushed.ok());
    EXPECT_TRUE(std::holds_alternative<ICloudSyncResult::Pushed>(pushed->value));
    ASSERT_TRUE(m.push(documentNamed("from the other machine")).ok());
    std::filesystem::remove(store->configFile());
    auto pulled = m.sync(*store);
    ASSERT_TRUE(pulled.ok());
    EXPECT_TRUE(std::holds_alternative<ICloudSyncResult::Pulled>(pulled->value));
    EXPECT_EQ(store->configuration().rules[0].name, "from the other machine");
}

TEST_F(SyncTest, APulledDocumentKeepsThisMachinesSecrets) {
    std::filesystem::create_directories(drive());
    auto m = manager();
    store->modify([](CVNConfiguration& c) { c.aiConfig.apiKey = "sk-this-machine"; });
    executor.runUntilIdle();
    CVNConfiguration remote = documentNamed("remote");
    remote.aiConfig.apiKey = "sk-other-machine";  // never written, but make sure
    ASSERT_TRUE(m.push(remote).ok());
    auto pulled = m.pull(store->secrets());
    ASSERT_TRUE(pulled.ok());
    ASSERT_TRUE(*pulled);
    EXPECT_EQ((*pulled)->configuration.aiConfig.apiKey, "sk-this-machine");
    EXPECT_EQ((*pulled)->configuration.rules[0].name, "remote");
}

TEST_F(SyncTest, AnUnreadableSyncFileFailsThePullAndLeavesConfigJsonAlone) {
    std::filesystem::create_directories(drive());
    auto m = manager();
    ASSERT_TRUE(store->saveNow().ok());
    std::string before = *readFile(store->configFile());
    ASSERT_TRUE(writeFileAtomically(*m.syncFileURL(), "{ not json").ok());
    ASSERT_TRUE(
        test::setModificationTime(store->configFile(), Date(std::chrono::sys_days(std::chrono::year(2026) / 1 / 1))));
    EXPECT_FALSE(m.pull(store->secrets()).ok());
    EXPECT_FALSE(m.sync(*store).ok());
    EXPECT_EQ(*readFile(store->configFile()), before);
}

TEST_F(SyncTest, TheAutomaticPushNeverWritesOverANewerSyncFile) {
    std::filesystem::create_directories(drive());
    auto m = manager();
    ASSERT_TRUE(store->saveNow().ok());
    ASSERT_TRUE(m.push(documentNamed("newer elsewhere")).ok());
    Date local = Date(std::chrono::sys_days(std::chrono::year(2026) / 3 / 1));
    ASSERT_TRUE(test::setModificationTime(store->configFile(), local));
    ASSERT_TRUE(test::setModificationTime(*m.syncFileURL(), local + 10s));
    auto skipped = m.pushUnlessRemoteIsNewer(*store);
    ASSERT_TRUE(skipped.ok());
    EXPECT_EQ(skipped->outcome, ICloudAutoPushResult::Outcome::remoteIsNewer);
    EXPECT_NE(readFile(*m.syncFileURL())->find("newer elsewhere"), std::string::npos);

    ASSERT_TRUE(test::setModificationTime(*m.syncFileURL(), local + 1s));
    auto pushed = m.pushUnlessRemoteIsNewer(*store);
    ASSERT_TRUE(pushed.ok());
    EXPECT_EQ(pushed->outcome, ICloudAutoPushResult::Outcome::pushed);
    EXPECT_EQ(readFile(*m.syncFileURL())->find("newer elsewhere"), std::string::npos);
}

}  // namespace
}  // namespace cvn
