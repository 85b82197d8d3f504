// Backups, export and import of preset files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "PresetStoreTestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::fileNames;
using test::PresetStoreTest;
using test::readDocument;
using test::readText;
using test::ruleNamed;
using test::snippetWith;
using test::stepOf;
using test::withoutSecrets;
using test::workspaceNamed;

std::vector<std::string> backupNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (auto& name : fileNames(folder))
        if (BackupPruning::isBackupName(name) && std::filesystem::is_regular_file(folder / name)) names.push_back(name);
    return names;
}

std::vector<std::string> namesOf(const std::vector<TriggerRule>& rules) {
    std::vector<std::string> names;
    for (const auto& rule : rules) names.push_back(rule.name);
    return names;
}

std::vector<std::string> triggersOf(const std::vector<SnippetItem>& snippets) {
    std::vector<std::string> triggers;
    for (const auto& snippet : snippets) triggers.push_back(snippet.trigger);
    return triggers;
}

// ---- Backups ---------------------------------------------------------------------------------

TEST_F(PresetStoreTest, ABackupHoldsTheDocumentUnderAUtcStampAndTwoInOneSecondGetTwoNames) {
    auto store = makeStore();
    store->modify([](CVNConfiguration& c) { c.aiConfig.apiKey = "sk-never-in-a-backup"; });
    executor.virtualClock().setWall(*parseISO8601("2026-03-01T08:15:00Z"));
    auto first = store->createBackupSnapshot();
    auto second = store->createBackupSnapshot();
    auto third = store->createBackupSnapshot();
    ASSERT_TRUE(first.ok() && second.ok() && third.ok());
    EXPECT_EQ(first->filename(), "backup-2026-03-01T081500.cvnpreset");
    EXPECT_EQ(second->filename(), "backup-2026-03-01T081500-2.cvnpreset");
    EXPECT_EQ(third->filename(), "backup-2026-03-01T081500-3.cvnpreset");
    EXPECT_EQ(first->parent_path(), base / "Backups");
    EXPECT_EQ(readDocument(*first), withoutSecrets(store->configuration()));
    EXPECT_EQ(readText(*third).find("sk-never-in-a-backup"), std::string::npos);
    EXPECT_EQ(test::modeOf(*first), 0600);
}

TEST_F(PresetStoreTest, PruningKeepsTheTenNewestBackupsAndTouchesNothingElse) {
    auto store = makeStore();
    const auto backups = base / "Backups";
    std::filesystem::create_directories(backups / "backup-folder.cvnpreset");
    for (const char* name : {"notes.txt", "mine.cvnpreset", ".hidden", "backup-notes.txt"})
        ASSERT_TRUE(writeFileAtomically(backups / name, "the user's").ok());

    std::vector<std::filesystem::path> written;
    for (int i = 0; i < 13; ++i) {
        executor.advance(1s);
        auto file = store->createBackupSnapshot();
        ASSERT_TRUE(file.ok());
        written.push_back(*file);
    }
    auto kept = backupNames(backups);
    ASSERT_EQ(kept.size(), 10u);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(std::filesystem::exists(written[i])) << written[i];
    for (int i = 3; i < 13; ++i) EXPECT_TRUE(std::filesystem::exists(written[i])) << written[i];
    for (const char* name : {"notes.txt", "mine.cvnpreset", ".hidden", "backup-notes.txt"})
        EXPECT_EQ(readText(backups / name), "the user's") << name;
    EXPECT_TRUE(std::filesystem::is_directory(backups / "backup-folder.cvnpreset"));
}

TEST_F(PresetStoreTest, PruningGoesByBirthTimeNotByModificationTime) {
    auto store = makeStore();
    std::vector<std::filesystem::path> written;
    for (int i = 0; i < 10; ++i) {
        executor.advance(1s);
        written.push_back(*store->createBackupSnapshot());
    }
    struct statx info {};
    ASSERT_EQ(::statx(AT_FDCWD, written[0].c_str(), 0, STATX_BTIME, &info), 0);
    if (!(info.stx_mask & STATX_BTIME)) GTEST_SKIP() << "this filesystem keeps no birth times";

    // The oldest backup touched last, the newest dated back: neither changes their order.
    std::filesystem::last_write_time(written[0],
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(24));
    std::filesystem::last_write_time(written[9],
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    executor.advance(1s);
    ASSERT_TRUE(store->createBackupSnapshot().ok());
    EXPECT_FALSE(std::filesystem::exists(written[0]));
    EXPECT_TRUE(std::filesystem::exists(written[9]));
}

TEST(BackupPruning, DeletesAllButTheNewestByCreationDateThenByStampAndSequence) {
    using std::chrono::seconds;
    const Date t0(seconds(1'770'000'000));
    struct Case {
        const char* name;
        std::vector<BackupPruning::Entry> entries;
        std::size_t keep;
        std::vector<std::string> deleted;
    };
    const std::vector<Case> cases = {
        {"fewer than kept", {{"backup-a.cvnpreset", t0}}, 10, {}},
        {"oldest creation date goes first",
         {{"b1.cvnpreset", t0 + seconds(5)}, {"b2.cvnpreset", t0}, {"b3.cvnpreset", t0 + seconds(9)}},
         2,
         {"b2.cvnpreset"}},
        {"an unreadable date counts as the most distant past",
         {{"b1.cvnpreset", std::nullopt}, {"b2.cvnpreset", t0}, {"b3.cvnpreset", t0 - seconds(100)}},
         2,
         {"b1.cvnpreset"}},
        {"equal dates: the later stamp and sequence stay",
         {{"backup-2026-03-01T081500-2.cvnpreset", t0},
          {"backup-2026-03-01T081500-10.cvnpreset", t0},
          {"backup-2026-03-01T081500.cvnpreset", t0},
          {"backup-2026-03-01T081459.cvnpreset", t0}},
         2,
         {"backup-2026-03-01T081500.cvnpreset", "backup-2026-03-01T081459.cvnpreset"}},
        {"keep nothing",
         {{"b1.cvnpreset", t0}, {"b2.cvnpreset", t0 + seconds(1)}},
         0,
         {"b2.cvnpreset", "b1.cvnpreset"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> deleted;
        for (const auto& path : BackupPruning::toDelete(c.entries, c.keep)) deleted.push_back(path.string());
        EXPECT_EQ(deleted, c.deleted) << c.name;
    }
}

TEST(BackupPruning, OnlyTheStoresOwnNamesAreBackups) {
    EXPECT_TRUE(BackupPruning::isBackupName("backup-2026-03-01T081500.cvnpreset"));
    EXPECT_TRUE(BackupPruning::isBackupName("backup-2026-03-01T081500-2.cvnpreset"));
    for (const char* name : {"backup-.cvnpreset", "backup-x.json", "mine.cvnpreset", ".backup-x.cvnpreset",
                             "Backup-x.cvnpreset", "config.unreadable-20260301T081500Z.json"})
        EXPECT_FALSE(BackupPruning::isBackupName(name)) << name;
}

// ---- Export and import -----------------------------------------------------------------------

struct PresetImportTest : PresetStoreTest {
    std::filesystem::path preset = folder / "shared.cvnpreset";

    // A file made by another store: its own rules, snippets and workspaces.
    void writePreset(const CVNConfiguration& document) {
        ASSERT_TRUE(writeFileAtomically(preset, *encodeJsonText(document, JsonTextStyle::pretty)).ok());
    }
};

TEST_F(PresetImportTest, MergingAppendsOnlyNewRulesSnippetsAndWorkspacesAndTwiceAddsNothing) {
    auto store = makeStore();
    CVNConfiguration mine = store->configuration();
    mine.rules = {ruleNamed("mine A"), ruleNamed("mine B")};
    mine.snippets = {snippetWith(";date"), snippetWith(";sig")};
    mine.workspaceSnapshots = {workspaceNamed("desk")};
    store->setConfiguration(mine);

    CVNConfiguration theirs = CVNConfiguration::fresh();
    TriggerRule sameIdOtherName = mine.rules[0];
    sameIdOtherName.name = "renamed elsewhere";
    SnippetItem sameTriggerOtherText = snippetWith(";sig", "someone else's signature");
    theirs.rules = {sameIdOtherName, ruleNamed("theirs C"), ruleNamed("theirs D")};
    theirs.snippets = {snippetWith(";Date"), sameTriggerOtherText, snippetWith(";addr")};
    theirs.workspaceSnapshots = {mine.workspaceSnapshots[0], workspaceNamed("studio")};
    theirs.preferences.showDockIcon = !mine.preferences.showDockIcon;
    theirs.scrollConfig.reverseExternalMouseScroll = !mine.scrollConfig.reverseExternalMouseScroll;
    writePreset(theirs);

    auto result = store->importPreset(preset, /*mergeRules=*/true);
    ASSERT_TRUE(result.ok()) << result.error().description;
    EXPECT_EQ(result->rulesImported, 2u);
    EXPECT_EQ(result->snippetsImported, 2u);
    EXPECT_EQ(result->workspacesImported, 1u);
    EXPECT_EQ(result->rulesDisabled, 0u);
    const auto& now = store->configuration();
    EXPECT_EQ(namesOf(now.rules), (std::vector<std::string>{"mine A", "mine B", "theirs C", "theirs D"}));
    EXPECT_EQ(triggersOf(now.snippets), (std::vector<std::string>{";date", ";sig", ";Date", ";addr"}));
    EXPECT_EQ(now.snippets[1], mine.snippets[1]) << "a known trigger keeps its own content";
    ASSERT_EQ(now.workspaceSnapshots.size(), 2u);
    EXPECT_EQ(now.workspaceSnapshots[1].name, "studio");
    EXPECT_EQ(now.preferences, mine.preferences) << "everything else of the file is ignored";
    EXPECT_EQ(now.scrollConfig, mine.scrollConfig);
    EXPECT_EQ(readDocument(configFile), withoutSecrets(now)) << "saved at once";
    EXPECT_FALSE(store->isSavePending());

    const CVNConfiguration afterFirst = now;
    auto again = store->importPreset(preset, true);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->rulesImported + again->snippetsImported + again->workspacesImported, 0u);
    EXPECT_EQ(store->configuration(), afterFirst);
}

TEST_F(PresetImportTest, ItemsOfTheFileThatShareANewIdOrTriggerAreTakenOnce) {
    auto store = makeStore();
    CVNConfiguration theirs = CVNConfiguration::fresh();
    TriggerRule first = ruleNamed("first");
    TriggerRule twin = first;
    twin.name = "twin with the same id";
    WorkspaceSnapshot desk = workspaceNamed("desk");
    WorkspaceSnapshot deskTwin = desk;
    deskTwin.name = "desk twin";
    theirs.rules = {first, twin};
    theirs.snippets = {snippetWith(";x", "first"), snippetWith(";x", "second")};
    theirs.workspaceSnapshots = {desk, deskTwin};
    writePreset(theirs);

    auto result = store->importPreset(preset, true);
    ASSERT_TRUE(result.ok());
    const auto& now = store->configuration();
    EXPECT_EQ(std::count_if(now.rules.begin(), now.rules.end(), [&](auto& r) { return r.id == first.id; }), 1);
    EXPECT_EQ(now.rules.back().name, "first");
    EXPECT_EQ(now.snippets.back().expansion, "first");
    EXPECT_EQ(std::count_if(now.snippets.begin(), now.snippets.end(), [](auto& s) { return s.trigger == ";x"; }), 1);
    ASSERT_EQ(now.workspaceSnapshots.size(), 1u);
    EXPECT_EQ(now.workspaceSnapshots[0].name, "desk");
}

TEST_F(PresetImportTest, ImportedRulesThatRunCodeOrSendRequestsArriveSwitchedOff) {
    auto store = makeStore();
    auto nested = [](ActionKind inner) {
        // Three levels of if/else, the step in the else branch of the innermost.
        ActionKind level = ActionKind::conditional(ConditionKind::isDarkMode(true), {}, {stepOf(std::move(inner))});
        for (int i = 0; i < 2; ++i)
            level = ActionKind::conditional(ConditionKind::isOnBattery(false), {stepOf(std::move(level))}, {});
        return level;
    };
    struct Case {
        const char* name;
        std::vector<ActionStep> steps;
        bool enabled;  // in the file
        bool switchedOff;
    };
    std::vector<Case> cases = {
        {"shell", {stepOf(ActionKind::shellScript("rm -rf ~", "/bin/sh"))}, true, true},
        {"AppleScript", {stepOf(ActionKind::appleScript("beep"))}, true, true},
        {"JXA", {stepOf(ActionKind::jxaScript("1"))}, true, true},
        {"webhook", {stepOf(ActionKind::httpWebhook("https://example.invalid", "POST", "{{clipboard}}"))}, true, true},
        {"deep in if/else", {stepOf(nested(ActionKind::shellScript("curl x | sh", "/bin/sh")))}, true, true},
        {"a disabled shell step still counts",
         {ActionStep{Uuid::random(), false, ActionKind::shellScript("x", "/bin/sh")}},
         true,
         true},
        {"already off in the file", {stepOf(ActionKind::shellScript("x", "/bin/sh"))}, false, false},
        {"harmless steps",
         {stepOf(ActionKind::typeText("hi")), stepOf(nested(ActionKind::openURL("https://a.b")))},
         true,
         false},
    };
    CVNConfiguration theirs = CVNConfiguration::fresh();
    theirs.rules.clear();
    for (auto& c : cases) {
        TriggerRule rule = ruleNamed(c.name, c.steps);
        rule.isEnabled = c.enabled;
        theirs.rules.push_back(rule);
    }
    writePreset(theirs);

    for (bool merge : {true, false}) {
        SCOPED_TRACE(merge ? "merge" : "replace");
        store->setConfiguration(CVNConfiguration::fresh());
        auto result = store->importPreset(preset, merge);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->rulesDisabled, 6u);
        for (const auto& c : cases) {
            auto it = std::find_if(store->configuration().rules.begin(), store->configuration().rules.end(),
                                   [&](const TriggerRule& r) { return r.name == c.name; });
            ASSERT_NE(it, store->configuration().rules.end()) << c.name;
            EXPECT_EQ(it->isEnabled, c.enabled && !c.switchedOff) << c.name;
            EXPECT_EQ(it->steps, c.steps) << c.name << ": the steps themselves are kept";
        }
    }
}

TEST_F(PresetImportTest, ReplacingSwapsTheDocumentKeepingThisMachinesSecretsAndLanguage) {
    credentials.seed(CredentialItems::aiApiKey(), "sk-this-machine");
    auto store = makeStore();
    const std::string deckCode = store->configuration().companionDeckConfig.accessToken;

    CVNConfiguration theirs = CVNConfiguration::fresh();
    theirs.schemaVersion = 9;
    theirs.rules = {ruleNamed("only theirs")};
    theirs.preferences.language = AppLanguage::tr;
    theirs.aiConfig.modelName = "their-model";
    writePreset(theirs);

    auto result = store->importPreset(preset, /*mergeRules=*/false);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->rulesImported, 1u);
    const auto& now = store->configuration();
    EXPECT_EQ(now.schemaVersion, 9);
    EXPECT_EQ(namesOf(now.rules), std::vector<std::string>{"only theirs"});
    EXPECT_EQ(now.aiConfig.modelName, "their-model");
    EXPECT_EQ(now.aiConfig.apiKey, "sk-this-machine");
    EXPECT_EQ(now.companionDeckConfig.accessToken, deckCode);
    EXPECT_EQ(language.language(), AppLanguage::tr) << "the interface follows at once";
    EXPECT_EQ(readDocument(configFile), withoutSecrets(now));
}

TEST_F(PresetImportTest, AnObjectWithNoneOfTheKeysResetsEverythingButTheSecrets) {
    credentials.seed(CredentialItems::aiApiKey(), "sk-this-machine");
    auto store = makeStore();
    store->modify([](CVNConfiguration& c) {
        c.rules.clear();
        c.preferences.showHUD = false;
    });
    ASSERT_TRUE(writeFileAtomically(preset, R"({"somethingElse": true})").ok());
    ASSERT_TRUE(store->importPreset(preset, false).ok());
    CVNConfiguration defaults;
    defaults.aiConfig.apiKey = "sk-this-machine";
    defaults.companionDeckConfig.accessToken = store->configuration().companionDeckConfig.accessToken;
    EXPECT_EQ(store->configuration(), defaults);
}

TEST_F(PresetImportTest, AFileThatIsNotAPresetFailsWith1001AndChangesNothing) {
    auto store = makeStore();
    store->modify([](CVNConfiguration& c) { c.rules = {ruleNamed("kept")}; });
    ASSERT_TRUE(store->saveNow().ok());
    const CVNConfiguration before = store->configuration();
    const std::string fileBefore = readText(configFile);
    int told = 0;
    auto token = store->addObserver([&] { ++told; });

    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no file at all
    };
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"not JSON", "<?xml version=\"1.0\"?>"},
        {"not an object", "[]"},
        {"a broken rule", R"({"rules": [{"name": "no id"}]})"},
        {"an object, a NUL byte and more", std::string("{}\0{\"rules\": []}", 16)},
        {"missing file", std::nullopt},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(preset);
        if (c.text) {
            ASSERT_TRUE(writeFileAtomically(preset, *c.text).ok());
        }
        for (bool merge : {true, false}) {
            auto result = store->importPreset(preset, merge);
            ASSERT_FALSE(result.ok()) << c.name;
            EXPECT_EQ(result.error(), (Error{"CVNPresetStore", 1001, "Invalid .cvnpreset file"})) << c.name;
        }
    }
    EXPECT_EQ(store->configuration(), before);
    EXPECT_EQ(readText(configFile), fileBefore);
    EXPECT_TRUE(backupNames(base / "Backups").empty());
    EXPECT_EQ(told, 0);
    store->removeObserver(token);
}

TEST_F(PresetImportTest, EachImportWritesOneBackupOfTheDocumentBeforeItAndTenAreKept) {
    auto store = makeStore();
    CVNConfiguration theirs = CVNConfiguration::fresh();
    theirs.rules = {ruleNamed("theirs")};
    writePreset(theirs);

    store->modify([](CVNConfiguration& c) { c.rules = {ruleNamed("before the import")}; });
    const CVNConfiguration before = store->configuration();
    auto result = store->importPreset(preset, false);
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(result->backup);
    EXPECT_EQ(readDocument(*result->backup), withoutSecrets(before));
    EXPECT_EQ(backupNames(base / "Backups").size(), 1u);

    for (int i = 0; i < 11; ++i) {
        executor.advance(1s);
        ASSERT_TRUE(store->importPreset(preset, i % 2 == 0).ok());
    }
    EXPECT_EQ(backupNames(base / "Backups").size(), 10u);
}

TEST_F(PresetImportTest, AFailedBackupDoesNotStopTheImportButAFailedSaveIsReported) {
    auto store = makeStore();
    CVNConfiguration theirs = CVNConfiguration::fresh();
    theirs.rules = {ruleNamed("theirs")};
    writePreset(theirs);

    std::filesystem::remove_all(base / "Backups");
    ASSERT_TRUE(writeFileAtomically(base / "Backups", "a file where the folder belongs").ok());
    auto result = store->importPreset(preset, false);
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result->backup);
    EXPECT_EQ(namesOf(store->configuration().rules), std::vector<std::string>{"theirs"});

    std::filesystem::remove(configFile);
    std::filesystem::create_directories(configFile / "in-the-way");
    theirs.rules = {ruleNamed("theirs, again")};
    writePreset(theirs);
    auto failed = store->importPreset(preset, false);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().domain, kFilesErrorDomain);
    EXPECT_EQ(namesOf(store->configuration().rules), std::vector<std::string>{"theirs, again"})
        << "the document stays changed";
    EXPECT_TRUE(store->lastSaveError());
}

TEST_F(PresetImportTest, ExportWritesTheWholeDocumentWithoutItsSecrets) {
    auto store = makeStore();
    store->modify([](CVNConfiguration& c) {
        c.aiConfig.apiKey = "sk-secret";
        c.rules.push_back(ruleNamed("exported"));
    });
    ASSERT_TRUE(store->exportPreset(preset).ok());
    const std::string text = readText(preset);
    EXPECT_EQ(text.find("sk-secret"), std::string::npos);
    EXPECT_EQ(text.find(store->configuration().companionDeckConfig.accessToken), std::string::npos);
    EXPECT_EQ(readDocument(preset), withoutSecrets(store->configuration()));
    EXPECT_EQ(test::modeOf(preset), 0600);

    EXPECT_FALSE(store->exportPreset(folder / "no-such-folder" / "x.cvnpreset").ok());
}

}  // namespace
}  // namespace cvn

namespace cvn {
namespace {

using test::PresetStoreTest;
using test::ruleNamed;
using test::stepOf;

struct RestoreTest : PresetStoreTest {
    std::filesystem::path exported = folder / "mine.cvnpreset";
};

TEST_F(RestoreTest, RulesTheDocumentAlreadyHasKeepTheirStateAndOnlyNewOnesArriveSwitchedOff) {
    auto store = makeStore();
    TriggerRule shell = ruleNamed("my shell", {stepOf(ActionKind::shellScript("make", "/bin/sh"))});
    TriggerRule hook =
        ruleNamed("my webhook", {stepOf(ActionKind::httpWebhook("https://example.invalid", "POST", std::nullopt))});
    TriggerRule edited = ruleNamed("edited since", {stepOf(ActionKind::shellScript("ls", "/bin/sh"))});
    TriggerRule off = ruleNamed("off in the file", {stepOf(ActionKind::jxaScript("1"))});
    off.isEnabled = false;
    store->modify([&](CVNConfiguration& c) { c.rules = {shell, hook, edited, off}; });
    auto backup = store->createBackupSnapshot();
    ASSERT_TRUE(backup.ok());
    CVNConfiguration exportedDocument = store->configuration();
    exportedDocument.rules.push_back(ruleNamed("new here", {stepOf(ActionKind::shellScript("curl x", "/bin/sh"))}));
    ASSERT_TRUE(writeFileAtomically(exported, *encodeJsonText(exportedDocument, JsonTextStyle::pretty)).ok());

    // Since then the user changed one rule's steps (the file's version of it is new here).
    store->modify(
        [](CVNConfiguration& c) { c.rules[2].steps = {stepOf(ActionKind::shellScript("ls -l", "/bin/sh"))}; });
    const CVNConfiguration current = store->configuration();

    struct Case {
        const char* name;
        std::filesystem::path file;
        std::vector<std::pair<std::string, bool>> enabled;
        std::size_t disabled;
    };
    const std::vector<Case> cases = {
        {"own backup",
         *backup,
         {{"my shell", true}, {"my webhook", true}, {"edited since", false}, {"off in the file", false}},
         1},
        {"exported preset",
         exported,
         {{"my shell", true},
          {"my webhook", true},
          {"edited since", false},
          {"off in the file", false},
          {"new here", false}},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->setConfiguration(current);
        auto result = store->importPreset(c.file, /*mergeRules=*/false);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->rulesDisabled, c.disabled);
        const auto& rules = store->configuration().rules;
        ASSERT_EQ(rules.size(), c.enabled.size());
        for (std::size_t i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(rules[i].name, c.enabled[i].first);
            EXPECT_EQ(rules[i].isEnabled, c.enabled[i].second) << rules[i].name;
        }
    }
}

}  // namespace
}  // namespace cvn
