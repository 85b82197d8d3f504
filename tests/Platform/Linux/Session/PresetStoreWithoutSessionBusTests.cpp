// The configuration store on the credential store the program picks when there is no session bus
// at all: secrets in memory for the session, said to be not saved, and never in a file.

#include <gtest/gtest.h>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Session/SecretServiceCredentialStore.hpp"
#include "Platform/Linux/Session/SessionCredentialStore.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

TEST(PresetStoreWithoutSessionBus, SecretsStayInMemoryAndTheStoreSaysTheyAreNotSaved) {
    test::TemporaryFolder home;
    MapEnvironment environment{{"HOME", home.path().string()}, {"XDG_DATA_HOME", (home / "data").string()}};
    auto credentials = makeCredentialStore(environment);
    ASSERT_NE(dynamic_cast<SessionCredentialStore*>(credentials.get()), nullptr);

    ManualExecutor executor;
    LanguageManager language(AppLanguage::en);
    {
        PresetStore store(executor, *credentials, environment, PresetStoreOptions{std::nullopt, true, &language});
        EXPECT_EQ(store.configFile(), home / "data" / "Corvane" / "config.json");
        EXPECT_FALSE(store.secretsPersist());
        store.modify([](CVNConfiguration& c) { c.aiConfig.apiKey = "sk-for-this-session"; });
        EXPECT_EQ(credentials->read(CredentialItems::aiApiKey().key).valueOr(std::nullopt), "sk-for-this-session");
        executor.advance(1s);
        ASSERT_TRUE(store.createBackupSnapshot().ok());
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        auto text = readFile(entry.path());
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(text->find("sk-for-this-session"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(files, 2u) << "config.json and one backup";

    // A new session starts without it.
    auto nextSession = makeCredentialStore(environment);
    PresetStore store(executor, *nextSession, environment, PresetStoreOptions{std::nullopt, true, &language});
    EXPECT_EQ(store.configuration().aiConfig.apiKey, "");
}

}  // namespace
}  // namespace cvn::linux_backend
