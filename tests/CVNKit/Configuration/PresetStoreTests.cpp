#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "PresetStoreTestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::inodeOf;
using test::modeOf;
using test::PresetStoreTest;
using test::readDocument;
using test::readText;
using test::withoutSecrets;

using Secrets = sim::SimulatedCredentialStore;

// Every object's keys, at every level, in the order the text holds them.
void expectSortedKeys(const nlohmann::ordered_json& value, const std::string& where = "(root)") {
    if (value.is_object()) {
        std::string previous;
        for (const auto& [key, child] : value.items()) {
            EXPECT_LT(previous, key) << "keys out of order in " << where;
            previous = key;
            expectSortedKeys(child, where + "." + key);
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            expectSortedKeys(value[i], where + "[" + std::to_string(i) + "]");
    }
}

TEST_F(PresetStoreTest, TenEditsATenthOfASecondApartWriteOnceAQuarterSecondAfterTheLast) {
    auto store = makeStore();
    for (int i = 1; i <= 10; ++i) {
        if (i > 1) executor.advance(100ms);
        store->modify([i](CVNConfiguration& c) { c.rules.front().name = "edit " + std::to_string(i); });
        EXPECT_FALSE(std::filesystem::exists(configFile)) << "written early, after edit " << i;
    }
    executor.advance(249ms);
    EXPECT_FALSE(std::filesystem::exists(configFile));
    executor.advance(1ms);
    auto written = readDocument(configFile);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->rules.front().name, "edit 10");
    EXPECT_EQ(*written, withoutSecrets(store->configuration()));

    const ino_t inode = inodeOf(configFile);
    executor.advance(10s);
    EXPECT_EQ(inodeOf(configFile), inode) << "a second write";
    EXPECT_FALSE(store->isSavePending());
}

TEST_F(PresetStoreTest, TheDebounceCountsThroughASuspendOfTheMachine) {
    auto store = makeStore();
    store->modify([](CVNConfiguration& c) { c.preferences.showHUD = false; });
    executor.suspend(1s);  // continuous time moves, monotonic does not
    EXPECT_TRUE(std::filesystem::exists(configFile));
}

TEST_F(PresetStoreTest, SaveNowWritesAtOnceAndCancelsThePendingSave) {
    auto store = makeStore();
    store->modify([](CVNConfiguration& c) { c.preferences.showHUD = false; });
    EXPECT_TRUE(store->isSavePending());
    ASSERT_TRUE(store->saveNow().ok());
    EXPECT_FALSE(store->isSavePending());
    const ino_t inode = inodeOf(configFile);
    ASSERT_NE(inode, 0u);
    EXPECT_FALSE(readDocument(configFile)->preferences.showHUD);
    executor.advance(1s);
    EXPECT_EQ(inodeOf(configFile), inode) << "the cancelled save still ran";
}

TEST_F(PresetStoreTest, AnEqualAssignmentNotifiesNobodyButStillSaves) {
    auto store = makeStore();
    int told = 0;
    auto token = store->addObserver([&] { ++told; });
    store->setConfiguration(store->configuration());
    EXPECT_EQ(told, 0);
    executor.advance(250ms);
    ASSERT_TRUE(std::filesystem::exists(configFile));

    CVNConfiguration changed = store->configuration();
    changed.preferences.showHUD = !changed.preferences.showHUD;
    store->setConfiguration(changed);
    EXPECT_EQ(told, 1);
    store->modify([](CVNConfiguration&) {});  // an in-place edit always tells
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(store->removeObserver(token));
}

TEST_F(PresetStoreTest, ConfigJsonIsPrettyPrintedWithSortedKeysPrivateInAPrivateFolder) {
    auto store = makeStore();
    ASSERT_TRUE(store->saveNow().ok());
    std::string text = readText(configFile);
    EXPECT_NE(text.find("{\n    \""), std::string::npos) << "not indented one member per line";
    auto parsed = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(parsed.size(), 22u);
    expectSortedKeys(parsed);
    EXPECT_EQ(modeOf(configFile), 0600);
    EXPECT_EQ(modeOf(base), 0700);
    EXPECT_EQ(modeOf(base / "Backups"), 0700);
}

TEST_F(PresetStoreTest, WithoutABaseFolderTheStoreLivesInTheDataFolder) {
    PresetStore store(executor, credentials, environment, PresetStoreOptions{std::nullopt, true, &language});
    EXPECT_EQ(store.configDirectory(), folder / "data" / "Corvane");
    EXPECT_EQ(store.configFile(), folder / "data" / "Corvane" / "config.json");
    EXPECT_EQ(store.backupsDirectory(), folder / "data" / "Corvane" / "Backups");
    EXPECT_EQ(modeOf(store.configDirectory()), 0700);
}

TEST_F(PresetStoreTest, TheQuitPathWritesAPendingEditAndNothingWhenThereIsNone) {
    {
        auto store = makeStore(/*loadImmediately=*/false);
        ASSERT_TRUE(store->flushPendingSave().ok());
        EXPECT_FALSE(std::filesystem::exists(configFile)) << "nothing was pending";
        store->modify([](CVNConfiguration& c) { c.rules.front().name = "edited just before quitting"; });
        ASSERT_TRUE(store->flushPendingSave().ok());
        EXPECT_FALSE(store->isSavePending());
        EXPECT_EQ(readDocument(configFile)->rules.front().name, "edited just before quitting");
        store->modify([](CVNConfiguration& c) { c.rules.front().name = "edited as the store goes"; });
    }
    // The store going away writes what was still pending.
    EXPECT_EQ(readDocument(configFile)->rules.front().name, "edited as the store goes");
}

TEST_F(PresetStoreTest, StartsFromConfigJsonOrFreshAndWritesNothingUntilTheFirstChange) {
    {
        auto store = makeStore();
        EXPECT_EQ(store->configuration().schemaVersion, CVNConfiguration::kFreshSchemaVersion);
        EXPECT_EQ(store->configuration().rules, CVNConfiguration::starterRules());
        EXPECT_EQ(store->configuration().snippets, CVNConfiguration::starterSnippets());
        executor.advance(10s);
        EXPECT_FALSE(std::filesystem::exists(configFile));
        store->modify([](CVNConfiguration& c) {
            c.schemaVersion = 9;
            c.rules = {test::ruleNamed("mine")};
        });
        executor.advance(1s);
    }
    auto again = makeStore();
    EXPECT_EQ(again->configuration().schemaVersion, 9);
    ASSERT_EQ(again->configuration().rules.size(), 1u);
    EXPECT_EQ(again->configuration().rules.front().name, "mine");
    EXPECT_FALSE(again->loadError());
}

TEST_F(PresetStoreTest, CreatedWithoutLoadingItNeitherReadsNorWritesConfigJson) {
    writeConfig(R"({"schemaVersion": 7})");
    const std::string before = readText(configFile);
    auto store = makeStore(/*loadImmediately=*/false);
    EXPECT_EQ(store->configuration().schemaVersion, CVNConfiguration::kFreshSchemaVersion);
    executor.advance(10s);
    EXPECT_EQ(readText(configFile), before);
    EXPECT_TRUE(store->preservedFiles().empty());
}

TEST_F(PresetStoreTest, AnUnreadableConfigJsonIsMovedAsideBeforeTheFirstWrite) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{ this is not json"},
        {"not an object", "[1, 2, 3]"},
        {"a strict section missing a key", R"({"scrollConfig": {}})"},
        {"empty", ""},
        {"a whole document, a NUL byte and more", "{\"schemaVersion\": 7}\0{\"rules\": []}"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(base);
        writeConfig(c.text);
        auto store = makeStore();
        EXPECT_TRUE(store->loadError());
        EXPECT_EQ(store->configuration().schemaVersion, CVNConfiguration::kFreshSchemaVersion);
        executor.advance(10s);
        EXPECT_EQ(readText(configFile), c.text) << "touched before any change";

        store->modify([](CVNConfiguration& c) { c.preferences.showHUD = false; });
        executor.advance(1s);
        ASSERT_EQ(store->preservedFiles().size(), 1u);
        const auto kept = store->preservedFiles().front();
        EXPECT_EQ(kept.parent_path(), base);
        EXPECT_TRUE(kept.filename().string().starts_with("config.unreadable-")) << kept;
        EXPECT_EQ(kept.extension(), ".json");
        EXPECT_EQ(readText(kept), c.text);
        EXPECT_FALSE(readDocument(configFile)->preferences.showHUD);

        // Later writes and backups leave it alone.
        store->modify([](CVNConfiguration& c) { c.preferences.showHUD = true; });
        ASSERT_TRUE(store->saveNow().ok());
        for (int i = 0; i < 12; ++i) ASSERT_TRUE(store->createBackupSnapshot().ok());
        EXPECT_EQ(store->preservedFiles().size(), 1u);
        EXPECT_EQ(readText(kept), c.text);
    }
}

// What the program tells the user at start: why the file could not be read, with the place of the wrong value, and
// the name it will be kept under; status observers hear when the first write has kept it there.
TEST_F(PresetStoreTest, AnUnreadableConfigJsonSaysWhyAndUnderWhichNameItWillBeKept) {
    struct Case {
        const char* name;
        std::string text;
        const char* path;  // in the reason
    };
    const std::vector<Case> cases = {
        {"a string for a number", R"({"preferences": {"uiMode": "simple", "language": "en", "showHUD": "yes"}})",
         "preferences.showHUD"},
        // The JSON reader refuses it before any coding path: the reason names the number.
        {"a number too large", R"({"scrollConfig": {"mouseScrollMultiplier": 1e999}})", "(root): "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(base);
        writeConfig(c.text);
        // Taken already by an earlier start in the same second.
        std::filesystem::path taken;
        {
            auto probe = makeStore();
            ASSERT_TRUE(probe->unreadableKeptAs());
            taken = *probe->unreadableKeptAs();
            ASSERT_TRUE(writeFileAtomically(taken, "earlier").ok());
        }
        auto store = makeStore();
        ASSERT_TRUE(store->loadError());
        EXPECT_NE(store->loadError()->description.find(c.path), std::string::npos) << store->loadError()->description;
        std::optional<std::filesystem::path> keptAs = store->unreadableKeptAs();
        ASSERT_TRUE(keptAs);
        EXPECT_NE(*keptAs, taken);
        EXPECT_EQ(keptAs->parent_path(), base);
        EXPECT_TRUE(keptAs->filename().string().starts_with("config.unreadable-")) << *keptAs;

        int told = 0;
        ScopedObserver status = store->addScopedStatusObserver([&] { ++told; });
        store->modify([](CVNConfiguration& c) { c.preferences.showHUD = false; });
        EXPECT_EQ(told, 0);
        executor.advance(1s);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(store->unreadableKeptAs(), std::nullopt);
        EXPECT_EQ(store->preservedFiles(), std::vector<std::filesystem::path>{*keptAs});
        EXPECT_EQ(readText(*keptAs), c.text);
    }
    // A readable file, or none, is never kept aside.
    std::filesystem::remove_all(base);
    EXPECT_EQ(makeStore()->unreadableKeptAs(), std::nullopt);
}

TEST_F(PresetStoreTest, LeftoversOfAnInterruptedWriteAreRemovedAtStart) {
    writeConfig("{}");
    ASSERT_TRUE(writeFileAtomically(base / ".config.json.tmp-abc123", "{\"half").ok());
    ASSERT_TRUE(writeFileAtomically(base / "notes.txt", "mine").ok());
    auto store = makeStore();
    EXPECT_FALSE(std::filesystem::exists(base / ".config.json.tmp-abc123"));
    EXPECT_TRUE(std::filesystem::exists(base / "notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(configFile));
}

TEST_F(PresetStoreTest, AFailedSaveStaysVisibleAndTheNextChangeTriesAgain) {
    auto store = makeStore();
    int statusChanges = 0;
    auto token = store->addStatusObserver([&] { ++statusChanges; });

    // A folder where config.json belongs cannot be replaced, whoever runs the test.
    std::filesystem::create_directories(configFile / "in-the-way");
    store->modify([](CVNConfiguration& c) { c.preferences.showHUD = false; });
    executor.advance(1s);
    ASSERT_TRUE(store->lastSaveError());
    EXPECT_EQ(store->lastSaveError()->domain, kFilesErrorDomain);
    EXPECT_EQ(statusChanges, 1);
    EXPECT_FALSE(store->saveNow().ok());
    EXPECT_EQ(statusChanges, 1) << "the same error again is no news";

    std::filesystem::remove_all(configFile);
    store->modify([](CVNConfiguration& c) { c.preferences.showDockIcon = false; });
    executor.advance(1s);
    EXPECT_FALSE(store->lastSaveError());
    EXPECT_EQ(statusChanges, 2);
    auto written = readDocument(configFile);
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->preferences.showHUD);
    EXPECT_FALSE(written->preferences.showDockIcon);
    store->removeStatusObserver(token);
}

TEST_F(PresetStoreTest, AChangeWithANumberTheWriterRefusesIsRefusedAndLaterEditsStillSave) {
    const double bad[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    for (double value : bad) {
        SCOPED_TRACE(value);
        std::filesystem::remove_all(base);
        auto store = makeStore();
        int statusChanges = 0;
        auto token = store->addStatusObserver([&] { ++statusChanges; });
        store->modify([](CVNConfiguration& c) { c.preferences.showHUD = false; });
        const CVNConfiguration accepted = store->configuration();

        // In place and by assignment, at the top and deep in a rule's steps.
        store->modify([&](CVNConfiguration& c) {
            c.focusDimmerConfig.dimOpacity = value;
            c.preferences.showDockIcon = false;
        });
        EXPECT_EQ(store->configuration(), accepted) << "the whole edit is undone";
        ASSERT_TRUE(store->lastSaveError());
        EXPECT_EQ(store->lastSaveError()->domain, "CVNEncoding");
        EXPECT_NE(store->lastSaveError()->description.find("focusDimmerConfig.dimOpacity"), std::string::npos)
            << store->lastSaveError()->description;
        EXPECT_EQ(statusChanges, 1);
        CVNConfiguration assigned = accepted;
        assigned.rules.front().steps.push_back(test::stepOf(ActionKind::showHUD("x", std::nullopt)));
        assigned.customDrawingTemplates.push_back(DrawingTemplateRecord{Uuid::random(), "t", {{0, value}}});
        store->setConfiguration(assigned);
        EXPECT_EQ(store->configuration(), accepted);

        // The edit made before is still written, and so is the next one.
        executor.advance(1s);
        EXPECT_FALSE(store->lastSaveError());
        EXPECT_EQ(*readDocument(configFile), withoutSecrets(accepted));
        store->modify([](CVNConfiguration& c) { c.focusDimmerConfig.dimOpacity = 0.5; });
        ASSERT_TRUE(store->flushPendingSave().ok()) << "the quit path writes";
        EXPECT_EQ(readDocument(configFile)->focusDimmerConfig.dimOpacity, 0.5);
        EXPECT_FALSE(readDocument(configFile)->preferences.showHUD);
        store->removeStatusObserver(token);
    }
}

TEST_F(PresetStoreTest, LoadingReadsConfigJsonInOneParse) {
    CVNConfiguration document = CVNConfiguration::fresh();
    document.rules = {test::ruleNamed("mine")};
    writeConfig(*encodeJsonText(document, JsonTextStyle::pretty));
    const auto before = jsonTextsParsedOnThisThread();
    auto store = makeStore();
    EXPECT_EQ(jsonTextsParsedOnThisThread() - before, 1u);
    EXPECT_EQ(store->configuration().rules.front().name, "mine");
}

TEST_F(PresetStoreTest, TheProgramsOwnFoldersArePrivateEvenWhenTheyExisted) {
    ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((base / "Backups").c_str(), 0755), 0);
    auto store = makeStore();
    EXPECT_EQ(modeOf(base), 0700);
    EXPECT_EQ(modeOf(base / "Backups"), 0700);
}

TEST_F(PresetStoreTest, TheInterfaceLanguageFollowsThePreferences) {
    CVNConfiguration turkish = CVNConfiguration::fresh();
    turkish.preferences.language = AppLanguage::tr;
    writeConfig(*encodeJsonText(turkish));
    auto store = makeStore();
    EXPECT_EQ(language.language(), AppLanguage::tr) << "at start";

    int languageChanges = 0;
    auto token = language.addObserver([&](AppLanguage) { ++languageChanges; });
    store->modify([](CVNConfiguration& c) { c.preferences.language = AppLanguage::en; });
    EXPECT_EQ(language.language(), AppLanguage::en);
    store->modify([](CVNConfiguration& c) { c.preferences.showHUD = false; });
    EXPECT_EQ(languageChanges, 1);
    language.removeObserver(token);
}

// ---- Secrets through the store ---------------------------------------------------------------

const CredentialItem aiKey = CredentialItems::aiApiKey();
const CredentialItem deckCode = CredentialItems::companionDeckAccessCode();

std::string documentWithSecrets(std::string_view apiKey, std::string_view deckToken) {
    std::string text = R"({"aiConfig": {"apiKey": ")" + std::string(apiKey) + R"("})";
    if (!deckToken.empty()) text += R"(, "companionDeckConfig": {"accessToken": ")" + std::string(deckToken) + R"("})";
    return text + "}";
}

TEST_F(PresetStoreTest, AnApiKeyInConfigJsonMovesIntoTheCredentialStoreAndOutOfTheFile) {
    writeConfig(documentWithSecrets("sk-from-an-old-file", "123456"));
    auto store = makeStore();
    EXPECT_EQ(stored(aiKey), "sk-from-an-old-file");
    EXPECT_EQ(stored(deckCode), "123456");
    EXPECT_EQ(store->configuration().aiConfig.apiKey, "sk-from-an-old-file");
    EXPECT_EQ(store->configuration().companionDeckConfig.accessToken, "123456");

    executor.advance(250ms);  // the rewrite needs no change of the user's
    const std::string text = readText(configFile);
    EXPECT_EQ(text.find("sk-from-an-old-file"), std::string::npos) << text;
    EXPECT_EQ(text.find("apiKey"), std::string::npos);
    EXPECT_EQ(text.find("123456"), std::string::npos);
    EXPECT_TRUE(store->preservedFiles().empty());

    // The next start takes the secrets from the credential store.
    store.reset();
    auto again = makeStore();
    EXPECT_EQ(again->configuration().aiConfig.apiKey, "sk-from-an-old-file");
    EXPECT_EQ(again->configuration().companionDeckConfig.accessToken, "123456");
}

TEST_F(PresetStoreTest, AKeyInTheCredentialStoreWinsOverOneLeftInConfigJsonWhichIsRewritten) {
    credentials.seed(aiKey, "sk-this-machine");
    writeConfig(documentWithSecrets("sk-stale", ""));
    auto store = makeStore();
    EXPECT_EQ(store->configuration().aiConfig.apiKey, "sk-this-machine");
    EXPECT_EQ(stored(aiKey), "sk-this-machine");
    executor.advance(250ms);
    EXPECT_EQ(readText(configFile).find("sk-stale"), std::string::npos);
}

TEST_F(PresetStoreTest, AKeyInConfigJsonThatCannotBeMovedIsKeptAsideNotLost) {
    credentials.seed(aiKey, "sk-in-the-locked-keyring");
    credentials.failNext(Secrets::Operation::read);
    writeConfig(documentWithSecrets("sk-only-in-the-file", ""));
    auto store = makeStore();
    EXPECT_EQ(store->secrets().state().unknown, std::vector{ConfigurationSecret::aiApiKey});
    EXPECT_EQ(store->configuration().aiConfig.apiKey, "sk-only-in-the-file");
    executor.advance(10s);
    EXPECT_NE(readText(configFile).find("sk-only-in-the-file"), std::string::npos) << "rewritten without a change";

    store->modify([](CVNConfiguration& c) { c.preferences.showHUD = false; });
    executor.advance(1s);
    EXPECT_EQ(stored(aiKey), "sk-in-the-locked-keyring") << "an unknown secret must not be overwritten";
    ASSERT_EQ(store->preservedFiles().size(), 1u);
    EXPECT_TRUE(store->preservedFiles().front().filename().string().starts_with("config.secrets-"));
    EXPECT_NE(readText(store->preservedFiles().front()).find("sk-only-in-the-file"), std::string::npos);
    EXPECT_EQ(readText(configFile).find("sk-only-in-the-file"), std::string::npos);
}

TEST_F(PresetStoreTest, ASecretThatCouldNotBeReadIsTakenWhenARetryCanReadIt) {
    credentials.seed(deckCode, "654321");
    credentials.failNext(Secrets::Operation::read, credentialStoreError(CredentialStoreErrorCode::locked, "locked"));
    auto store = makeStore();
    int statusChanges = 0, changes = 0;
    auto statusToken = store->addStatusObserver([&] { ++statusChanges; });
    auto token = store->addObserver([&] { ++changes; });
    EXPECT_EQ(store->secrets().state().unknown, std::vector{ConfigurationSecret::aiApiKey});
    ASSERT_TRUE(store->secrets().state().lastError);
    EXPECT_EQ(store->secrets().state().lastError->code, static_cast<std::int64_t>(CredentialStoreErrorCode::locked));

    // Changing other fields writes nothing into the credential store and reads nothing from it.
    const auto before = credentials.state();
    store->modify([](CVNConfiguration& c) { c.preferences.showHUD = false; });
    EXPECT_EQ(credentials.state().reads, before.reads);
    EXPECT_EQ(credentials.state().writes, before.writes);
    EXPECT_EQ(credentials.state().removes, before.removes);

    credentials.seed(aiKey, "sk-after-unlocking");
    changes = 0;
    auto outcome = store->retrySecrets();
    EXPECT_TRUE(outcome.unknown.empty());
    EXPECT_EQ(store->configuration().aiConfig.apiKey, "sk-after-unlocking");
    EXPECT_EQ(store->configuration().companionDeckConfig.accessToken, "654321");
    EXPECT_EQ(changes, 1);
    EXPECT_GE(statusChanges, 1);
    EXPECT_TRUE(store->secrets().state().unknown.empty());
    store->removeObserver(token);
    store->removeStatusObserver(statusToken);
}

TEST_F(PresetStoreTest, EditingASecretWritesItAndClearingItRemovesTheItem) {
    auto store = makeStore();
    const std::string freshCode = store->configuration().companionDeckConfig.accessToken;
    EXPECT_EQ(stored(deckCode), freshCode) << "the fresh code goes to the credential store at once";
    store->modify([](CVNConfiguration& c) { c.aiConfig.apiKey = "sk-typed"; });
    EXPECT_EQ(stored(aiKey), "sk-typed");
    store->modify([](CVNConfiguration& c) { c.aiConfig.apiKey.clear(); });
    EXPECT_EQ(stored(aiKey), std::nullopt);
    ASSERT_TRUE(store->saveNow().ok());
    EXPECT_EQ(readText(configFile).find(freshCode), std::string::npos);
}

TEST_F(PresetStoreTest, SecretsKeptForTheSessionOnlyAreShownAsNotSaved) {
    auto store = makeStore();
    EXPECT_TRUE(store->secretsPersist());
    credentials.setPersists(false);
    EXPECT_FALSE(store->secretsPersist());
    EXPECT_FALSE(store->secrets().state().persists);
}

}  // namespace
}  // namespace cvn
