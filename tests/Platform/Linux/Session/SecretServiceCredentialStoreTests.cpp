// The credential store where no Secret Service can be reached. The real service is driven by
// the desktop tier (tests/desktop); this program runs with a session bus address that leads
// nowhere, so nothing here can touch a real keyring.

#include "Platform/Linux/Session/SecretServiceCredentialStore.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/Linux/Session/SessionCredentialStore.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

constexpr const char* deadBus = "unix:path=/nonexistent/corvane-unit-tests/bus";

const CredentialItem aiKey = CredentialItems::aiApiKey();
const CredentialItem deckCode = CredentialItems::companionDeckAccessCode();

std::optional<std::string> readValue(CredentialStore& store, const CredentialKey& key) {
    auto read = store.read(key);
    EXPECT_TRUE(read.ok()) << read.error().description;
    return read.ok() ? *read : std::nullopt;
}

TEST(SecretServiceCredentialStore, WithoutANamedSessionBusNothingIsTriedAndTheStoreIsUnavailable) {
    test::TemporaryFolder runtime;
    std::ofstream(runtime / "bus") << "a plain file is not a bus socket";
    struct Case {
        const char* name;
        MapEnvironment environment;
    };
    std::vector<Case> cases = {
        {"empty environment", {}},
        {"runtime folder without bus", {{"XDG_RUNTIME_DIR", (runtime / "missing").string()}}},
        {"runtime folder whose bus is a file", {{"XDG_RUNTIME_DIR", runtime.path().string()}}},
    };
    for (const auto& c : cases) {
        auto store = SecretServiceCredentialStore::connect(c.environment);
        ASSERT_FALSE(store.ok()) << c.name;
        EXPECT_EQ(store.error().domain, "CVNCredentialStore") << c.name;
        EXPECT_EQ(store.error().code, static_cast<std::int64_t>(CredentialStoreErrorCode::unavailable)) << c.name;
        EXPECT_NE(store.error().description.find("No session bus"), std::string::npos) << store.error().description;
    }
}

TEST(SecretServiceCredentialStore, ASessionBusThatCannotBeReachedMakesTheStoreUnavailable) {
    // libsecret reads the bus address from the process environment only; the test program is
    // started with a dead one.
    if (Environment::process().get("DBUS_SESSION_BUS_ADDRESS") != deadBus)
        GTEST_SKIP() << "needs DBUS_SESSION_BUS_ADDRESS=" << deadBus << " (set by CTest)";
    auto store = SecretServiceCredentialStore::connect(Environment::process());
    ASSERT_FALSE(store.ok());
    EXPECT_EQ(store.error().code, static_cast<std::int64_t>(CredentialStoreErrorCode::unavailable));
    EXPECT_NE(store.error().description.find("Cannot reach the session bus"), std::string::npos)
        << store.error().description;

    auto fallback = makeCredentialStore(Environment::process());
    EXPECT_FALSE(fallback->persistsSecrets());
    auto* session = dynamic_cast<SessionCredentialStore*>(fallback.get());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->reason(), store.error());
}

TEST(SecretServiceCredentialStore, WithoutASessionBusSecretsLiveInMemoryAndNoFileIsWritten) {
    test::TemporaryFolder home;
    MapEnvironment environment{{"HOME", home.path().string()},
                               {"XDG_DATA_HOME", (home / "data").string()},
                               {"XDG_CONFIG_HOME", (home / "config").string()}};
    auto store = makeCredentialStore(environment);
    ASSERT_NE(dynamic_cast<SessionCredentialStore*>(store.get()), nullptr);
    EXPECT_FALSE(store->persistsSecrets());

    EXPECT_EQ(readValue(*store, aiKey.key), std::nullopt);
    ASSERT_TRUE(store->write(aiKey, "sk-first").ok());
    ASSERT_TRUE(store->write(deckCode, "482913").ok());
    ASSERT_TRUE(store->write(aiKey, "sk-second").ok());
    EXPECT_EQ(readValue(*store, aiKey.key), "sk-second");
    EXPECT_EQ(readValue(*store, deckCode.key), "482913");

    ASSERT_TRUE(store->remove(aiKey.key).ok());
    EXPECT_TRUE(store->remove(aiKey.key).ok());
    EXPECT_EQ(readValue(*store, aiKey.key), std::nullopt);
    EXPECT_EQ(readValue(*store, deckCode.key), "482913");

    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

}  // namespace
}  // namespace cvn::linux_backend
