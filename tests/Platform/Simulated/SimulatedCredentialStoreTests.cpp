#include "Platform/Simulated/SimulatedCredentialStore.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace cvn::sim {
namespace {

using Operation = SimulatedCredentialStore::Operation;

const CredentialItem aiKey = CredentialItems::aiApiKey();
const CredentialItem deckCode = CredentialItems::companionDeckAccessCode();

std::optional<std::string> readValue(CredentialStore& store, const CredentialKey& key) {
    auto read = store.read(key);
    EXPECT_TRUE(read.ok()) << read.error().description;
    return read.ok() ? *read : std::nullopt;
}

TEST(CredentialItems, TheTwoSecretsShareTheProgramsServiceUnderTheirOwnAccounts) {
    EXPECT_EQ(aiKey.key, (CredentialKey{"com.corvane.app", "ai-api-key"}));
    EXPECT_EQ(deckCode.key, (CredentialKey{"com.corvane.app", "companion-deck-access-code"}));
    EXPECT_EQ(aiKey.label, "Corvane: AI provider key");
    EXPECT_EQ(deckCode.label, "Corvane: companion deck access code");
}

TEST(SimulatedCredentialStore, StoresReplacesAndRemovesEachItemOnItsOwn) {
    SimulatedCredentialStore store;
    EXPECT_EQ(readValue(store, aiKey.key), std::nullopt);

    ASSERT_TRUE(store.write(aiKey, "sk-first").ok());
    ASSERT_TRUE(store.write(deckCode, "123456").ok());
    ASSERT_TRUE(store.write(aiKey, "sk-second").ok());
    EXPECT_EQ(readValue(store, aiKey.key), "sk-second");
    EXPECT_EQ(readValue(store, deckCode.key), "123456");
    EXPECT_EQ(store.item(aiKey.key), (SimulatedCredentialStore::Item{"sk-second", "Corvane: AI provider key"}));

    ASSERT_TRUE(store.remove(aiKey.key).ok());
    EXPECT_EQ(readValue(store, aiKey.key), std::nullopt);
    EXPECT_EQ(readValue(store, deckCode.key), "123456");
    EXPECT_TRUE(store.remove(aiKey.key).ok());  // already absent

    // Same account under another service is another item.
    ASSERT_TRUE(store.write({{"other.service", "companion-deck-access-code"}, "x"}, "999999").ok());
    EXPECT_EQ(readValue(store, deckCode.key), "123456");

    auto state = store.state();
    EXPECT_EQ(state.reads, 6);
    EXPECT_EQ(state.writes, 4);
    EXPECT_EQ(state.removes, 2);
    EXPECT_TRUE(store.persistsSecrets());
}

TEST(SimulatedCredentialStore, AFailedCallIsAnErrorNotAnAnswerAndChangesNothing) {
    SimulatedCredentialStore store;
    store.seed(aiKey, "sk-kept");
    Error locked = credentialStoreError(CredentialStoreErrorCode::locked, "locked");

    store.failNext(Operation::read, locked);
    auto failed = store.read(aiKey.key);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), locked);
    EXPECT_EQ(readValue(store, aiKey.key), "sk-kept");  // only the next call failed

    store.failNext(Operation::write);
    auto write = store.write(aiKey, "sk-new");
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error().domain, "CVNCredentialStore");
    EXPECT_EQ(write.error().code, static_cast<std::int64_t>(CredentialStoreErrorCode::unavailable));
    store.failNext(Operation::remove);
    EXPECT_FALSE(store.remove(aiKey.key).ok());
    EXPECT_EQ(store.item(aiKey.key)->secret, "sk-kept");

    store.failAlways(Operation::read);
    EXPECT_FALSE(store.read(aiKey.key).ok());
    EXPECT_FALSE(store.read(deckCode.key).ok());
    store.failAlways(Operation::read, std::nullopt);
    EXPECT_EQ(readValue(store, aiKey.key), "sk-kept");

    // A one-shot failure goes before a standing one, which stays.
    store.failAlways(Operation::write, locked);
    store.failNext(Operation::write);
    EXPECT_EQ(store.write(aiKey, "a").error().code, static_cast<std::int64_t>(CredentialStoreErrorCode::unavailable));
    EXPECT_EQ(store.write(aiKey, "b").error(), locked);
    EXPECT_EQ(store.state().writes, 3);
}

TEST(SimulatedCredentialStore, CanPretendToHoldSecretsForTheSessionOnly) {
    SimulatedCredentialStore store;
    store.setPersists(false);
    EXPECT_FALSE(store.persistsSecrets());
    ASSERT_TRUE(store.write(aiKey, "sk").ok());
    EXPECT_EQ(readValue(store, aiKey.key), "sk");
}

TEST(SimulatedCredentialStore, CallsFromManyThreadsAreEachCounted) {
    SimulatedCredentialStore store;
    constexpr int threads = 4;
    constexpr int rounds = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&store, t] {
            CredentialItem item{{"com.corvane.app", "account-" + std::to_string(t)}, "label"};
            for (int i = 0; i < rounds; ++i) {
                (void)store.write(item, std::to_string(i));
                (void)store.read(item.key);
            }
        });
    }
    for (auto& w : workers) w.join();
    auto state = store.state();
    EXPECT_EQ(state.writes, threads * rounds);
    EXPECT_EQ(state.reads, threads * rounds);
    ASSERT_EQ(state.items.size(), static_cast<std::size_t>(threads));
    for (const auto& [key, item] : state.items) EXPECT_EQ(item.secret, std::to_string(rounds - 1)) << key.account;
}

}  // namespace
}  // namespace cvn::sim
