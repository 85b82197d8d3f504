// The configuration store's secrets against a real Secret Service. Run only through
// tests/desktop/secret-session: a private bus, a throwaway keyring and a throwaway HOME and
// XDG_DATA_HOME, so the store lives in its default folder without touching the user's own.

#include <gtest/gtest.h>

#include <memory>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Session/SecretServiceCredentialStore.hpp"
#include "SecretSessionSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

const CredentialItem aiKey = CredentialItems::aiApiKey();
const CredentialItem deckCode = CredentialItems::companionDeckAccessCode();

std::string readText(const std::filesystem::path& file) {
    auto text = readFile(file);
    return text ? *text : std::string();
}

// A program start: the credential store the program would pick, and a store in the default folder.
struct Start {
    ManualExecutor executor;
    LanguageManager language{AppLanguage::en};
    std::unique_ptr<CredentialStore> credentials = linux_backend::makeCredentialStore(Environment::process());
    std::unique_ptr<PresetStore> store = std::make_unique<PresetStore>(
        executor, *credentials, Environment::process(), PresetStoreOptions{std::nullopt, true, &language});
};

std::optional<std::string> keyringValue(const CredentialKey& key) {
    auto credentials = linux_backend::makeCredentialStore(Environment::process());
    auto read = credentials->read(key);
    EXPECT_TRUE(read.ok()) << read.error().description;
    return read.ok() ? *read : std::nullopt;
}

class PresetStoreKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::expectSecretSession("keyring"));
        auto credentials = linux_backend::makeCredentialStore(Environment::process());
        ASSERT_TRUE(credentials->persistsSecrets()) << "no Secret Service in the session";
        ASSERT_TRUE(credentials->remove(aiKey.key).ok());
        ASSERT_TRUE(credentials->remove(deckCode.key).ok());
        std::filesystem::remove_all(folder);
    }
    const std::filesystem::path folder = Environment::process().dataHome() / "Corvane";
    const std::filesystem::path configFile = folder / "config.json";
};

TEST_F(PresetStoreKeyring, AnApiKeyInConfigJsonMovesIntoTheKeyringAndTheNextWriteLeavesItOut) {
    ASSERT_TRUE(createPrivateDirectories(folder).ok());
    ASSERT_TRUE(writeFileAtomically(configFile, R"({"aiConfig": {"apiKey": "sk-old-file", "modelName": "m1"},
                                                   "companionDeckConfig": {"accessToken": "246810"}})")
                    .ok());
    {
        Start start;
        EXPECT_TRUE(start.store->secretsPersist());
        EXPECT_EQ(start.store->configuration().aiConfig.apiKey, "sk-old-file");
        EXPECT_EQ(keyringValue(aiKey.key), "sk-old-file");
        EXPECT_EQ(keyringValue(deckCode.key), "246810");
        start.executor.advance(250ms);
        const std::string text = readText(configFile);
        EXPECT_NE(text.find("\"m1\""), std::string::npos) << "not rewritten";
        EXPECT_EQ(text.find("sk-old-file"), std::string::npos) << text;
        EXPECT_EQ(text.find("246810"), std::string::npos) << text;
        EXPECT_TRUE(start.store->preservedFiles().empty());
    }
    Start again;
    EXPECT_EQ(again.store->configuration().aiConfig.apiKey, "sk-old-file");
    EXPECT_EQ(again.store->configuration().companionDeckConfig.accessToken, "246810");
}

TEST_F(PresetStoreKeyring, EditsReachTheKeyringAndAClearedKeyRemovesItsItem) {
    std::string deck;
    {
        Start start;
        deck = start.store->configuration().companionDeckConfig.accessToken;
        EXPECT_EQ(keyringValue(deckCode.key), deck) << "the fresh code is kept at once";
        start.store->modify([](CVNConfiguration& c) { c.aiConfig.apiKey = "sk-typed"; });
        EXPECT_EQ(keyringValue(aiKey.key), "sk-typed");
        ASSERT_TRUE(start.store->saveNow().ok());
        EXPECT_EQ(readText(configFile).find("sk-typed"), std::string::npos);
    }
    {
        Start start;
        EXPECT_EQ(start.store->configuration().aiConfig.apiKey, "sk-typed");
        EXPECT_EQ(start.store->configuration().companionDeckConfig.accessToken, deck);
        start.store->modify([](CVNConfiguration& c) { c.aiConfig.apiKey.clear(); });
    }
    EXPECT_EQ(test::keyringItemCount(aiKey.key), 0);
    EXPECT_EQ(test::keyringItemCount(deckCode.key), 1);
}

TEST(PresetStoreLockedKeyring, ALockedKeyringLeavesTheSecretsUnknownAndUntouched) {
    ASSERT_NO_FATAL_FAILURE(test::expectSecretSession("keyring"));
    {
        Start start;
        start.store->modify([](CVNConfiguration& c) { c.aiConfig.apiKey = "sk-before-locking"; });
        ASSERT_EQ(keyringValue(aiKey.key), "sk-before-locking");
    }
    ASSERT_NO_FATAL_FAILURE(test::lockDefaultCollection());

    Start start;
    const auto state = start.store->secrets().state();
    EXPECT_EQ(state.unknown,
              (std::vector{ConfigurationSecret::aiApiKey, ConfigurationSecret::companionDeckAccessCode}));
    ASSERT_TRUE(state.lastError);
    EXPECT_EQ(state.lastError->code, static_cast<std::int64_t>(CredentialStoreErrorCode::locked));
    EXPECT_EQ(start.store->configuration().aiConfig.apiKey, "") << "unknown, not taken for empty";

    // Other edits, saves and the quit path neither remove nor replace the locked items.
    start.store->modify([](CVNConfiguration& c) { c.preferences.showHUD = false; });
    start.executor.advance(1s);
    ASSERT_TRUE(start.store->flushPendingSave().ok());
    EXPECT_EQ(test::keyringItemCount(aiKey.key), 1);
    EXPECT_EQ(test::keyringItemCount(deckCode.key), 1);
    auto retried = start.store->retrySecrets();
    EXPECT_EQ(retried.unknown.size(), 2u) << "still locked";
    EXPECT_EQ(test::keyringItemCount(aiKey.key), 1);
}

TEST(PresetStoreWithoutSecretService, SecretsLiveInMemoryForTheSessionAndTheStoreSaysSo) {
    ASSERT_NO_FATAL_FAILURE(test::expectSecretSession("no-keyring"));
    const auto folder = Environment::process().dataHome() / "Corvane";
    {
        Start start;
        EXPECT_FALSE(start.store->secretsPersist());
        EXPECT_FALSE(start.store->secrets().state().persists);
        start.store->modify([](CVNConfiguration& c) { c.aiConfig.apiKey = "sk-session-only"; });
        EXPECT_EQ(start.credentials->read(aiKey.key).valueOr(std::nullopt), "sk-session-only");
        EXPECT_EQ(start.store->configuration().aiConfig.apiKey, "sk-session-only");
        ASSERT_TRUE(start.store->saveNow().ok());
        ASSERT_TRUE(start.store->createBackupSnapshot().ok());
    }
    // Nothing on disk holds it, and the next start does not know it.
    const auto root = Environment::process().home().parent_path();  // the session's throwaway folder
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(readText(entry.path()).find("sk-session-only"), std::string::npos) << entry.path();
    }
    Start again;
    EXPECT_EQ(again.store->configuration().aiConfig.apiKey, "");
    EXPECT_TRUE(std::filesystem::exists(folder / "config.json"));
}

}  // namespace
}  // namespace cvn
