// The smart presets page's twin on the simulated desktop with a real store in a temporary folder: the pack
// switches with their notice, and the export and import of real preset files with every banner they end in.
#include "Corvane/App/Pages/SmartPresetsPageModel.hpp"

#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/SmartPresets.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"

namespace cvn {
namespace {

TriggerRule plainRule(const std::string& name, Uuid id = Uuid::random()) {
    TriggerRule rule;
    rule.id = id;
    rule.name = name;
    rule.trigger = TriggerKind::keyboardShortcut({5, CVNModifierFlags::command, "G", KeyPressMode::singlePress});
    rule.context = AppContext::global();
    rule.steps.push_back({Uuid::random(), true, ActionKind::setVariable("x", "y")});
    return rule;
}

std::size_t backups(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

struct SmartPresetsPageModelTest : test::AppStateTest {
    std::unique_ptr<SmartPresetsPageModel> page;

    void SetUp() override {
        makeStore();
        edit([](CVNConfiguration& c) { c.rules.clear(); });  // counts below are of what the files bring
        makeState();
        state->startServices();
        executor.runUntilIdle();
        page = std::make_unique<SmartPresetsPageModel>(*state);
    }
    void TearDown() override {
        page.reset();
        test::AppStateTest::TearDown();
    }
    // A preset file holding the document with the rules given.
    std::filesystem::path presetFile(const std::string& name, std::vector<TriggerRule> rules) {
        CVNConfiguration document;
        document.rules = std::move(rules);
        const std::filesystem::path file = folder / name;
        std::ofstream(file) << *encodeJsonText(document, JsonTextStyle::pretty);
        return file;
    }
    std::size_t tagged(const std::string& id) const {
        const auto& rules = store->configuration().rules;
        return std::count_if(rules.begin(), rules.end(), [&](const TriggerRule& r) { return r.presetTag == id; });
    }
    std::string bannerText() const { return page->banner() ? page->banner()->text : "(none)"; }
    bool bannerIsFailure() const { return page->banner() && page->banner()->kind == PageStatus::Kind::failure; }
};

// ---- packs ----

TEST_F(SmartPresetsPageModelTest, PacksComeInCatalogueOrderWithTheirRuleCount) {
    const auto cards = page->packs();
    const auto& packs = SmartPresetCatalog::allPacks();
    ASSERT_EQ(cards.size(), 8u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].id, packs[i].id);
        EXPECT_EQ(cards[i].ruleCount, std::to_string(packs[i].rules.size()) + " curated rules");
        EXPECT_FALSE(cards[i].isOn);
    }
    EXPECT_EQ(cards.front().id, "developer-pro");
    EXPECT_EQ(cards.back().id, "presenter-streamer-pack");
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_EQ(page->packs()[0].title, packs[0].localizedTitle(AppLanguage::tr));
    EXPECT_EQ(page->packs()[0].ruleCount, std::to_string(packs[0].rules.size()) + " hazır kural");
}

TEST_F(SmartPresetsPageModelTest, OnAddsTheRulesOnceWithTheNoticeAndOffTakesThemAway) {
    const SmartPresetPack& pack = SmartPresetCatalog::allPacks()[4];  // the radial pack sets a switch
    edit([](CVNConfiguration& c) {
        c.preferences.showHUD = false;
        c.preferences.showLiveGestureHUD = false;
        c.rules = {plainRule("Mine")};
    });
    // An import while the pack was off brought one of its rules.
    TriggerRule imported = pack.rules.front();
    imported.id = Uuid::random();
    const auto file = presetFile("tagged.cvnpreset", {imported});
    page->importFrom(file);
    ASSERT_EQ(tagged(pack.id), 1u);
    EXPECT_FALSE(page->packs()[4].isOn) << "an import switches no pack on";

    panels.hud->shows.clear();
    page->setPackOn(pack.id, true);
    EXPECT_EQ(tagged(pack.id), pack.rules.size()) << "not doubled";
    EXPECT_TRUE(page->packs()[4].isOn);
    ASSERT_EQ(panels.hud->shows.size(), 1u) << "the notice shows whatever the notice switches say";
    EXPECT_EQ(panels.hud->shows[0], (test::HUDShow{pack.title, "Preset Activated", pack.sfSymbol}));
    const CVNConfiguration on = store->configuration();

    page->setPackOn(pack.id, false);
    EXPECT_EQ(tagged(pack.id), 0u);
    EXPECT_FALSE(page->packs()[4].isOn);
    EXPECT_EQ(store->configuration().rules.size(), 1u) << "the user's own rule stays";
    EXPECT_EQ(store->configuration().floatingMenuConfig.radialMenuEnabled, on.floatingMenuConfig.radialMenuEnabled);
    EXPECT_EQ(store->configuration().customSnapZones, on.customSnapZones) << "switches and zones stay";
    EXPECT_EQ(panels.hud->shows.size(), 1u) << "off shows nothing";
    EXPECT_FALSE(page->banner()->text.empty()) << "the import's banner stays; packs write none";
    EXPECT_EQ(page->banner()->text.rfind("Imported & merged preset from tagged.cvnpreset", 0), 0u);
}

// ---- export ----

TEST_F(SmartPresetsPageModelTest, ExportWritesTheDocumentWithoutSecretsAndNamesOnlyTheFile) {
    edit([](CVNConfiguration& c) {
        c.aiConfig.apiKey = "sk-very-secret";
        c.companionDeckConfig.accessToken = "482913";
        c.rules = {plainRule("Kept")};
    });
    std::filesystem::create_directories(folder / "Elsewhere");
    const auto file = folder / "Elsewhere" / "Mine.cvnpreset";
    page->exportTo(file);
    EXPECT_EQ(bannerText(), "Exported preset to Mine.cvnpreset");
    EXPECT_FALSE(bannerIsFailure());
    const std::string text = *readFile(file);
    for (const char* secret : {"apiKey", "accessToken", "sk-very-secret", "482913"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_NE(text.find("Kept"), std::string::npos);
}

TEST_F(SmartPresetsPageModelTest, AFolderAtTheChosenPathFailsAmberAndACancelChangesNothing) {
    std::filesystem::create_directories(folder / "Taken.cvnpreset");
    page->exportTo(folder / "Taken.cvnpreset");
    EXPECT_EQ(bannerText().rfind("Export failed: ", 0), 0u) << bannerText();
    EXPECT_GT(bannerText().size(), std::string("Export failed: ").size()) << "the reason is given";
    EXPECT_TRUE(bannerIsFailure());
    const auto before = page->banner();
    const CVNConfiguration document = store->configuration();
    page->exportTo(std::nullopt);
    page->importFrom(std::nullopt);
    EXPECT_EQ(page->banner(), before);
    EXPECT_EQ(store->configuration(), document);
}

// ---- import ----

TEST_F(SmartPresetsPageModelTest, FilesThatAreNoPresetFailWithoutABackupOrAnyChange) {
    std::ofstream(folder / "empty.cvnpreset").flush();
    std::filesystem::create_directories(folder / "folder.cvnpreset");
    ASSERT_EQ(::mkfifo((folder / "pipe.cvnpreset").c_str(), 0600), 0);
    std::ofstream(folder / "garbage.cvnpreset") << "{\"rules\": 12";
    const CVNConfiguration before = store->configuration();
    for (const char* name : {"empty.cvnpreset", "folder.cvnpreset", "pipe.cvnpreset", "garbage.cvnpreset",
                             "missing.cvnpreset"}) {
        SCOPED_TRACE(name);
        page->importFrom(folder / name);  // a pipe must not hang the window
        EXPECT_EQ(bannerText(), "Import failed: Invalid .cvnpreset file");
        EXPECT_TRUE(bannerIsFailure());
        EXPECT_EQ(store->configuration(), before);
        EXPECT_EQ(backups(store->backupsDirectory()), 0u);
    }
}

TEST_F(SmartPresetsPageModelTest, ImportingTwiceBringsNothingNewTheSecondTimeAndDuplicatesInAFileComeOnce) {
    const Uuid shared = Uuid::random();
    TriggerRule first = plainRule("First copy", shared);
    TriggerRule second = plainRule("Second copy", shared);
    const auto file = presetFile("Team.cvnpreset", {first, second});
    page->importFrom(file);
    EXPECT_FALSE(bannerIsFailure());
    EXPECT_EQ(bannerText(), "Imported & merged preset from Team.cvnpreset\n"
                            "Added — rules: 1, snippets: 0, workspaces: 0.");
    ASSERT_EQ(store->configuration().rules.size(), 1u) << "two rules with one new id come in once";
    EXPECT_EQ(store->configuration().rules[0].name, "First copy");
    EXPECT_EQ(backups(store->backupsDirectory()), 1u);

    page->importFrom(file);
    EXPECT_FALSE(bannerIsFailure());
    EXPECT_EQ(bannerText(), "Imported & merged preset from Team.cvnpreset\n"
                            "Nothing new: every rule, snippet and workspace of the file is here already.");
    EXPECT_EQ(store->configuration().rules.size(), 1u);
}

TEST_F(SmartPresetsPageModelTest, ARuleWithAShellStepArrivesSwitchedOffAndTheBannerSaysWhy) {
    TriggerRule shell = plainRule("Runs a shell");
    shell.steps = {{Uuid::random(), true, ActionKind::shellScript("touch /tmp/x", "/bin/sh")}};
    const auto file = presetFile("Shell.cvnpreset", {shell, plainRule("Plain")});
    page->importFrom(file);
    ASSERT_EQ(store->configuration().rules.size(), 2u);
    EXPECT_FALSE(store->configuration().rules[0].isEnabled);
    EXPECT_TRUE(store->configuration().rules[1].isEnabled);
    EXPECT_EQ(bannerText(), "Imported & merged preset from Shell.cvnpreset\n"
                            "Added — rules: 2, snippets: 0, workspaces: 0.\n"
                            "1 of the imported rules arrived switched off: they run shell commands, scripts or web "
                            "requests. Check them before switching them on.");
}

TEST_F(SmartPresetsPageModelTest, AMergeThatCannotBeSavedSaysSoAndARetrySaysNothingNew) {
    const auto file = presetFile("Unsaved.cvnpreset", {plainRule("Merged")});
    // A folder where config.json goes: the save fails whoever runs the test (modes do not stop root).
    ASSERT_TRUE(store->saveNow());
    std::filesystem::remove(store->configFile());
    std::filesystem::create_directories(store->configFile());
    page->importFrom(file);
    EXPECT_TRUE(bannerIsFailure());
    EXPECT_EQ(bannerText().rfind("Merged preset from Unsaved.cvnpreset, but it could not be saved: ", 0), 0u)
        << bannerText();
    EXPECT_NE(bannerText().find("\nAdded — rules: 1, snippets: 0, workspaces: 0."), std::string::npos);
    EXPECT_EQ(bannerText().find("Import failed"), std::string::npos);
    EXPECT_EQ(store->configuration().rules.size(), 1u) << "the merge is live";

    page->importFrom(file);
    EXPECT_TRUE(bannerIsFailure()) << "still not saved";
    EXPECT_NE(bannerText().find("\nNothing new"), std::string::npos) << bannerText();
    EXPECT_EQ(store->configuration().rules.size(), 1u);

    std::filesystem::remove(store->configFile());
    page->importFrom(file);
    EXPECT_FALSE(bannerIsFailure());
    EXPECT_EQ(bannerText().rfind("Imported & merged preset from Unsaved.cvnpreset\nNothing new", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(store->configFile()));
}

}  // namespace
}  // namespace cvn
