#include <gtest/gtest.h>

#include "CVNKit/Configuration/ConfigurationSecrets.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"

namespace cvn {
namespace {

using Operation = sim::SimulatedCredentialStore::Operation;

const CredentialItem aiKey = CredentialItems::aiApiKey();
const CredentialItem deckCode = CredentialItems::companionDeckAccessCode();

CVNConfiguration documentWith(std::string apiKey, std::string accessToken) {
    CVNConfiguration document;
    document.aiConfig.apiKey = std::move(apiKey);
    document.companionDeckConfig.accessToken = std::move(accessToken);
    return document;
}

struct SecretsTest : ::testing::Test {
    sim::SimulatedCredentialStore store;
    ConfigurationSecrets secrets{store};

    std::optional<std::string> stored(const CredentialItem& item) const {
        auto found = store.item(item.key);
        return found ? std::optional(found->secret) : std::nullopt;
    }
    int calls() const {
        auto s = store.state();
        return s.writes + s.removes;
    }
};

TEST_F(SecretsTest, SettleTakesTheStoredValueOrMovesTheDocumentsOwn) {
    struct Case {
        const char* name;
        std::optional<std::string> inStore;
        std::string inDocument;
        std::string settled;
        std::optional<std::string> storedAfter;
        bool moved;
    };
    const std::vector<Case> cases = {
        {"the store wins", "sk-machine", "sk-file", "sk-machine", "sk-machine", false},
        {"the store wins over an empty field", "sk-machine", "", "sk-machine", "sk-machine", false},
        {"moved when the store has none", std::nullopt, "sk-file", "sk-file", "sk-file", true},
        {"nothing anywhere", std::nullopt, "", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        sim::SimulatedCredentialStore fresh;
        if (c.inStore) fresh.seed(aiKey, *c.inStore);
        fresh.seed(deckCode, "111111");
        ConfigurationSecrets s(fresh);
        CVNConfiguration document = documentWith(c.inDocument, "999999");
        auto outcome = s.settle(document);
        EXPECT_EQ(document.aiConfig.apiKey, c.settled) << c.name;
        EXPECT_EQ(document.companionDeckConfig.accessToken, "111111") << c.name;
        auto after = fresh.item(aiKey.key);
        EXPECT_EQ(after ? std::optional(after->secret) : std::nullopt, c.storedAfter) << c.name;
        EXPECT_EQ(outcome.moved, c.moved) << c.name;
        EXPECT_TRUE(outcome.unknown.empty()) << c.name;
        EXPECT_FALSE(outcome.error) << c.name;
    }
}

TEST_F(SecretsTest, AFailedReadNeverEmptiesOverwritesOrDeletesTheSecret) {
    store.seed(aiKey, "sk-real");
    store.seed(deckCode, "482913");
    store.failAlways(Operation::read, credentialStoreError(CredentialStoreErrorCode::locked, "locked"));

    // A document from a file: no key, a freshly made deck code.
    CVNConfiguration document = documentWith("", "123456");
    auto outcome = secrets.settle(document);
    EXPECT_EQ(outcome.unknown,
              (std::vector{ConfigurationSecret::aiApiKey, ConfigurationSecret::companionDeckAccessCode}));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, static_cast<std::int64_t>(CredentialStoreErrorCode::locked));
    EXPECT_FALSE(outcome.moved);
    EXPECT_EQ(document.aiConfig.apiKey, "") << "nothing to take; the field is left alone";
    EXPECT_EQ(document.companionDeckConfig.accessToken, "123456");

    // Edits of other fields, and records of the unchanged document, write nothing.
    document.preferences.showHUD = false;
    ASSERT_TRUE(secrets.record(document).ok());
    ASSERT_TRUE(secrets.record(document).ok());
    EXPECT_EQ(calls(), 0);
    EXPECT_EQ(stored(aiKey), "sk-real");
    EXPECT_EQ(stored(deckCode), "482913");
    EXPECT_FALSE(secrets.isKnown(ConfigurationSecret::aiApiKey));
    EXPECT_EQ(secrets.state().unknown.size(), 2u);

    // What the user types is theirs to keep, read or not.
    document.aiConfig.apiKey = "sk-typed";
    ASSERT_TRUE(secrets.record(document).ok());
    EXPECT_EQ(stored(aiKey), "sk-typed");
    EXPECT_EQ(stored(deckCode), "482913");
    EXPECT_TRUE(secrets.isKnown(ConfigurationSecret::aiApiKey));
    EXPECT_EQ(secrets.state().unknown, std::vector{ConfigurationSecret::companionDeckAccessCode});
}

TEST_F(SecretsTest, AFailedReadKeepsTheValueLastKnownToBeStored) {
    store.seed(deckCode, "482913");
    CVNConfiguration live = documentWith("", "100000");
    secrets.settle(live);
    ASSERT_EQ(live.companionDeckConfig.accessToken, "482913");

    // A pulled document carries a newly made code; the keyring cannot be read just now.
    store.failAlways(Operation::read);
    CVNConfiguration pulled = documentWith("", "777777");
    secrets.settle(pulled);
    EXPECT_EQ(pulled.companionDeckConfig.accessToken, "482913");
    ASSERT_TRUE(secrets.record(pulled).ok());
    EXPECT_EQ(calls(), 0);
    EXPECT_EQ(stored(deckCode), "482913");

    // A key the user removed is not brought back.
    store.failAlways(Operation::read, std::nullopt);
    CVNConfiguration withKey = documentWith("sk-1", "482913");
    secrets.settle(withKey);
    withKey.aiConfig.apiKey.clear();
    ASSERT_TRUE(secrets.record(withKey).ok());
    store.failAlways(Operation::read);
    CVNConfiguration later = documentWith("", "482913");
    secrets.settle(later);
    EXPECT_EQ(later.aiConfig.apiKey, "");
}

TEST_F(SecretsTest, RecordWritesOnlyTheSecretsThatChanged) {
    store.seed(aiKey, "sk-1");
    CVNConfiguration document = documentWith("", "");
    secrets.settle(document);
    const int settled = calls();
    const int reads = store.state().reads;

    document.preferences.showHUD = false;
    ASSERT_TRUE(secrets.record(document).ok());
    EXPECT_EQ(calls(), settled);
    EXPECT_EQ(store.state().reads, reads) << "no keyring call for an unrelated change";

    document.aiConfig.apiKey = "sk-2";
    ASSERT_TRUE(secrets.record(document).ok());
    EXPECT_EQ(store.state().writes, 1);
    EXPECT_EQ(stored(aiKey), "sk-2");
    EXPECT_EQ(stored(deckCode), std::nullopt) << "the unchanged code was not written";

    document.aiConfig.apiKey.clear();
    ASSERT_TRUE(secrets.record(document).ok());
    EXPECT_EQ(store.state().removes, 1);
    EXPECT_EQ(stored(aiKey), std::nullopt);
    ASSERT_TRUE(secrets.record(document).ok());
    EXPECT_EQ(store.state().removes, 1) << "an absent item is not removed again";
}

TEST_F(SecretsTest, AFailedWriteIsShownAndTriedAgainAtTheNextRecord) {
    CVNConfiguration document = documentWith("", "");
    secrets.settle(document);
    store.failNext(Operation::write);
    document.aiConfig.apiKey = "sk-new";
    EXPECT_FALSE(secrets.record(document).ok());
    EXPECT_EQ(secrets.state().unsaved, std::vector{ConfigurationSecret::aiApiKey});
    EXPECT_TRUE(secrets.state().lastError);
    EXPECT_EQ(stored(aiKey), std::nullopt);

    ASSERT_TRUE(secrets.record(document).ok());
    EXPECT_EQ(stored(aiKey), "sk-new");
    EXPECT_TRUE(secrets.state().unsaved.empty());
    EXPECT_FALSE(secrets.state().lastError);
}

TEST_F(SecretsTest, AMoveThatFailsIsTriedAgainByRecord) {
    CVNConfiguration document = documentWith("sk-old-file", "");
    store.failNext(Operation::write);
    auto outcome = secrets.settle(document);
    EXPECT_FALSE(outcome.moved);
    EXPECT_TRUE(outcome.error);
    EXPECT_FALSE(secrets.isStored(ConfigurationSecret::aiApiKey));
    ASSERT_TRUE(secrets.record(document).ok());
    EXPECT_EQ(stored(aiKey), "sk-old-file");
    EXPECT_TRUE(secrets.isStored(ConfigurationSecret::aiApiKey));
}

TEST_F(SecretsTest, SettlingTheUnknownAgainLeavesChangedFieldsToRecord) {
    store.seed(aiKey, "sk-real");
    store.seed(deckCode, "482913");
    store.failAlways(Operation::read);
    CVNConfiguration document = documentWith("", "123456");
    secrets.settle(document);
    ASSERT_EQ(secrets.state().unknown.size(), 2u);
    store.failAlways(Operation::read, std::nullopt);

    document.companionDeckConfig.accessToken = "555555";  // the user's own change, not yet recorded
    auto outcome = secrets.settleUnknown(document);
    EXPECT_TRUE(outcome.unknown.empty());
    EXPECT_EQ(document.aiConfig.apiKey, "sk-real");
    EXPECT_EQ(document.companionDeckConfig.accessToken, "555555");
    ASSERT_TRUE(secrets.record(document).ok());
    EXPECT_EQ(stored(deckCode), "555555");
    EXPECT_EQ(stored(aiKey), "sk-real");
}

TEST_F(SecretsTest, TheStateSaysWhenSecretsAreKeptForTheSessionOnly) {
    EXPECT_TRUE(secrets.state().persists);
    store.setPersists(false);
    EXPECT_FALSE(secrets.state().persists);
}

}  // namespace
}  // namespace cvn
