// The credential store against a real Secret Service. Run only through tests/desktop/secret-session,
// which gives each run a private bus, a throwaway keyring and a throwaway HOME; every suite
// refuses to run anywhere else, so the user's own keyring is never touched.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Session/SecretServiceCredentialStore.hpp"
#include "Platform/Linux/Session/SessionCredentialStore.hpp"
#include "SecretSessionSupport.hpp"

namespace cvn::linux_backend {
namespace {

const CredentialItem aiKey = CredentialItems::aiApiKey();
const CredentialItem deckCode = CredentialItems::companionDeckAccessCode();

std::int64_t codeOf(CredentialStoreErrorCode code) { return static_cast<std::int64_t>(code); }

using test::lockDefaultCollection;

void expectSession(const char* mode) { test::expectSecretSession(mode); }

std::unique_ptr<SecretServiceCredentialStore> connectOrFail() {
    auto store = SecretServiceCredentialStore::connect(Environment::process());
    EXPECT_TRUE(store.ok()) << store.error().description;
    return store.ok() ? std::move(store).value() : nullptr;
}

std::optional<std::string> readValue(CredentialStore& store, const CredentialKey& key) {
    auto read = store.read(key);
    EXPECT_TRUE(read.ok()) << read.error().description;
    return read.ok() ? *read : std::nullopt;
}

class SecretServiceStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(expectSession("keyring"));
        store = connectOrFail();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->remove(aiKey.key).ok());
        ASSERT_TRUE(store->remove(deckCode.key).ok());
    }
    std::unique_ptr<SecretServiceCredentialStore> store;
};

TEST_F(SecretServiceStore, StoresReadsBackReplacesAndRemoves) {
    EXPECT_TRUE(store->persistsSecrets());
    EXPECT_EQ(readValue(*store, aiKey.key), std::nullopt);

    ASSERT_TRUE(store->write(aiKey, "sk-first").ok());
    EXPECT_EQ(readValue(*store, aiKey.key), "sk-first");
    ASSERT_TRUE(store->write(aiKey, "sk-second").ok());
    EXPECT_EQ(readValue(*store, aiKey.key), "sk-second");

    ASSERT_TRUE(store->remove(aiKey.key).ok());
    EXPECT_EQ(readValue(*store, aiKey.key), std::nullopt);
    EXPECT_TRUE(store->remove(aiKey.key).ok());  // already absent
}

TEST_F(SecretServiceStore, TheTwoSecretsAreIndependentItems) {
    ASSERT_TRUE(store->write(aiKey, "sk-ai").ok());
    ASSERT_TRUE(store->write(deckCode, "482913").ok());
    ASSERT_TRUE(store->write(aiKey, "sk-ai-2").ok());
    EXPECT_EQ(readValue(*store, deckCode.key), "482913");

    ASSERT_TRUE(store->remove(deckCode.key).ok());
    EXPECT_EQ(readValue(*store, aiKey.key), "sk-ai-2");
    EXPECT_EQ(readValue(*store, deckCode.key), std::nullopt);

    // The same account under another service is another item.
    CredentialItem other{{"com.corvane.other", aiKey.key.account}, "other"};
    ASSERT_TRUE(store->write(other, "sk-other").ok());
    EXPECT_EQ(readValue(*store, aiKey.key), "sk-ai-2");
    ASSERT_TRUE(store->remove(other.key).ok());
    EXPECT_EQ(readValue(*store, aiKey.key), "sk-ai-2");
}

TEST_F(SecretServiceStore, ValuesComeBackByteForByte) {
    struct Case {
        const char* name;
        std::string value;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"Turkish letters and an emoji", "anahtar-\xC4\x9F\xC3\xBC\xC5\x9F\xC4\xB1\xC3\xB6\xC3\xA7-\xF0\x9F\x94\x91"},
        {"line breaks and spaces", " line one\nline two\r\n "},
        {"a NUL inside", std::string("before\0after", 12)},
        {"long", std::string(8192, 'k')},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(store->write(aiKey, c.value).ok()) << c.name;
        EXPECT_EQ(readValue(*store, aiKey.key), c.value) << c.name;
    }
}

TEST_F(SecretServiceStore, TheItemLivesInTheKeyringUnderTheProgramsNamesAndLabel) {
    ASSERT_TRUE(store->write(aiKey, "sk-kept").ok());
    // A second connection, and the desktop's own tools, find the item by service and account.
    auto again = makeCredentialStore(Environment::process());
    EXPECT_TRUE(again->persistsSecrets());
    EXPECT_EQ(readValue(*again, aiKey.key), "sk-kept");

    GError* error = nullptr;
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>("com.corvane.app"));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>("ai-api-key"));
    GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    ASSERT_EQ(error, nullptr) << error->message;
    ASSERT_EQ(g_list_length(items), 1u);
    auto* item = static_cast<SecretItem*>(items->data);
    gchar* label = secret_item_get_label(item);
    EXPECT_STREQ(label, "Corvane: AI provider key");
    g_free(label);
    gchar* schema = secret_item_get_schema_name(item);
    EXPECT_STREQ(schema, "com.corvane.app.Credential");
    g_free(schema);
    g_list_free_full(items, g_object_unref);
    secret_service_disconnect();
}

// The session has no display, so the keyring's unlock prompt cannot be shown: a locked
// collection stays locked, as when the user dismisses the prompt.
TEST(SecretServiceLockedKeyring, ALockedKeyringAnswersErrorsNeverNotFoundOrSuccess) {
    ASSERT_NO_FATAL_FAILURE(expectSession("keyring"));
    auto store = connectOrFail();
    ASSERT_NE(store, nullptr);
    const std::string secret = "sk-locked-away";
    ASSERT_TRUE(store->write(aiKey, secret).ok());
    ASSERT_NO_FATAL_FAILURE(lockDefaultCollection());

    auto read = store->read(aiKey.key);
    ASSERT_FALSE(read.ok()) << "a locked item must not read as absent";
    EXPECT_EQ(read.error().domain, "CVNCredentialStore");
    EXPECT_EQ(read.error().code, codeOf(CredentialStoreErrorCode::locked)) << read.error().description;

    auto write = store->write(aiKey, "sk-new");
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error().code, codeOf(CredentialStoreErrorCode::locked)) << write.error().description;

    auto removed = store->remove(aiKey.key);
    ASSERT_FALSE(removed.ok()) << "a locked item that stays must not count as removed";
    EXPECT_EQ(removed.error().code, codeOf(CredentialStoreErrorCode::locked)) << removed.error().description;

    for (const auto& description : {read.error().description, write.error().description, removed.error().description})
        EXPECT_EQ(description.find(secret), std::string::npos) << description;

    // An item that does not exist is still known not to exist.
    EXPECT_EQ(readValue(*store, deckCode.key), std::nullopt);
    EXPECT_TRUE(store->persistsSecrets());
}

TEST(SecretServiceAbsent, ABusWithoutASecretServiceFallsBackToSecretsInMemory) {
    ASSERT_NO_FATAL_FAILURE(expectSession("no-keyring"));
    auto store = SecretServiceCredentialStore::connect(Environment::process());
    ASSERT_FALSE(store.ok());
    EXPECT_EQ(store.error().code, codeOf(CredentialStoreErrorCode::unavailable));
    EXPECT_NE(store.error().description.find("No Secret Service on the session bus"), std::string::npos)
        << store.error().description;

    auto fallback = makeCredentialStore(Environment::process());
    EXPECT_FALSE(fallback->persistsSecrets());
    ASSERT_NE(dynamic_cast<SessionCredentialStore*>(fallback.get()), nullptr);
    ASSERT_TRUE(fallback->write(aiKey, "sk-session").ok());
    EXPECT_EQ(readValue(*fallback, aiKey.key), "sk-session");
    EXPECT_EQ(readValue(*fallback, deckCode.key), std::nullopt);
}

}  // namespace
}  // namespace cvn::linux_backend

// A filter that matches nothing must not pass as a green run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test matched the filter\n");
        return 1;
    }
    return status;
}
