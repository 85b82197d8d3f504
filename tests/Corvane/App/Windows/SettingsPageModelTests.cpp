#include "Corvane/App/Windows/SettingsPageModel.hpp"

#include <gtest/gtest.h>

#include "CVNKit/Configuration/LocalSettings.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/UpdateChecker.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"

namespace cvn {
namespace {

using test::LaunchedAppStateTest;
using Toggle = SettingsPageModel::Toggle;
using Tone = SettingsStatusLine::Tone;

struct SettingsPageTest : LaunchedAppStateTest {
    std::unique_ptr<SettingsPageModel> model;
    std::vector<bool> taskbar;

    void open(AppStateOptions options = {}) {
        options.applyActivationPolicy = [this](bool show) { taskbar.push_back(show); };
        if (!state) makeState(std::move(options));
        if (!delegate) launch();
        model = std::make_unique<SettingsPageModel>(*state);
    }
    void TearDown() override {
        model.reset();
        LaunchedAppStateTest::TearDown();
    }
};

TEST_F(SettingsPageTest, SwitchesBindThePreferences) {
    open();
    for (Toggle t : {Toggle::engine, Toggle::hud, Toggle::liveGestureHUD, Toggle::showInTaskbar, Toggle::autoSync}) {
        const bool before = model->isOn(t);
        model->setOn(t, !before);
        EXPECT_EQ(model->isOn(t), !before);
    }
    const UserPreferences& p = store->configuration().preferences;
    EXPECT_FALSE(p.isEngineEnabled);
    EXPECT_EQ(model->toggleTitle(Toggle::showInTaskbar), "Show in Taskbar");
    model->chooseLanguage(1);
    EXPECT_EQ(store->configuration().preferences.language, AppLanguage::tr);
    EXPECT_EQ(model->toggleTitle(Toggle::showInTaskbar), "G\xC3\xB6rev \xC3\x87ubu\xC4\x9Funda G\xC3\xB6ster");
}

TEST_F(SettingsPageTest, TheTaskbarHookRunsAtStartAndOnChangeOnly) {
    open();
    ASSERT_EQ(taskbar, std::vector<bool>{true}) << "once at start";
    model.reset();
    model = std::make_unique<SettingsPageModel>(*state);
    EXPECT_EQ(taskbar.size(), 1u) << "showing the page applies nothing";
    model->setOn(Toggle::showInTaskbar, false);
    model->setOn(Toggle::hud, false);
    model->setOn(Toggle::showInTaskbar, true);
    EXPECT_EQ(taskbar, (std::vector<bool>{true, false, true}));
}

TEST_F(SettingsPageTest, LaunchAtLoginFollowsTheEntryAndARefusalGoesBack) {
    open();
    model->setOn(Toggle::launchAtLogin, true);
    EXPECT_EQ(desktop.loginItems().state().status, LoginItemStatus::enabled);
    EXPECT_FALSE(model->launchAtLoginError());
    model->setOn(Toggle::launchAtLogin, false);
    EXPECT_EQ(desktop.loginItems().state().status, LoginItemStatus::notRegistered);

    desktop.loginItems().failNextCall(Error{"test", 1, "The autostart folder cannot be written."});
    model->setOn(Toggle::launchAtLogin, true);
    EXPECT_FALSE(model->isOn(Toggle::launchAtLogin)) << "the switch goes back";
    EXPECT_FALSE(store->configuration().preferences.launchAtLogin);
    ASSERT_TRUE(model->launchAtLoginError());
    EXPECT_EQ(*model->launchAtLoginError(), "The autostart folder cannot be written.");

    model->setOn(Toggle::launchAtLogin, true);
    EXPECT_TRUE(model->isOn(Toggle::launchAtLogin));
    EXPECT_FALSE(model->launchAtLoginError()) << "the next success clears the line";
}

TEST_F(SettingsPageTest, APreferenceAndEntryThatDisagreeAreSaidAndLeftAlone) {
    open();
    edit([](CVNConfiguration& c) { c.preferences.launchAtLogin = true; });
    model = std::make_unique<SettingsPageModel>(*state);
    ASSERT_TRUE(model->launchAtLoginError());
    EXPECT_NE(model->launchAtLoginError()->find("autostart entry"), std::string::npos);
    EXPECT_EQ(desktop.loginItems().state().registerCalls, 0);
    EXPECT_TRUE(store->configuration().preferences.launchAtLogin);
}

TEST_F(SettingsPageTest, TheSyncFolderIsKeptAcrossARestartAndNeverInTheConfiguration) {
    useOwnCloudFolder = false;
    open();
    EXPECT_EQ(model->syncFolderPath(), "None chosen");
    EXPECT_EQ(*model->syncAvailabilityLine(), "No sync folder chosen.");
    const auto chosen = folder / "SyncHere";
    std::filesystem::create_directories(chosen);
    model->chooseSyncFolder(std::nullopt);
    EXPECT_FALSE(model->hasSyncFolder()) << "a cancelled choice changes nothing";
    model->chooseSyncFolder(chosen);
    EXPECT_EQ(model->syncFolderPath(), chosen.string());
    EXPECT_FALSE(model->syncAvailabilityLine());

    edit([](CVNConfiguration& c) { c.preferences.showHUD = false; });
    model->syncNow();
    EXPECT_TRUE(std::filesystem::exists(chosen / "Corvane-Sync.cvnpreset"));
    ASSERT_TRUE(model->syncStatusText());
    EXPECT_EQ(model->syncStatusText()->rfind("\xE2\x86\x91 Sync folder (", 0), 0u);

    edit([](CVNConfiguration& c) { c.preferences.showHUD = true; });
    ASSERT_TRUE(store->saveNow().ok());
    auto config = readFile(store->configFile());
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->find("SyncHere"), std::string::npos) << "the path is this machine's alone";
    auto local = LocalSettings::besideConfiguration(store->configFile()).load();
    ASSERT_TRUE(local.ok());
    EXPECT_EQ(local->syncFolder, chosen.string());

    // Restore pulls what the folder holds.
    model->restore();
    EXPECT_EQ(model->syncStatusText()->rfind("\xE2\x86\x93 ", 0), 0u);
    EXPECT_FALSE(store->configuration().preferences.showHUD);

    // A restart finds it again.
    model.reset();
    delegate.reset();
    state.reset();
    executor.runUntilIdle();
    open();
    EXPECT_EQ(model->syncFolderPath(), chosen.string());

    model->clearSyncFolder();
    EXPECT_EQ(model->syncFolderPath(), "None chosen");
    model->syncNow();
    EXPECT_EQ(*model->syncStatusText(), "No sync folder chosen.");
}

TEST_F(SettingsPageTest, AChosenFolderThatIsGoneHasItsOwnLineAndIsNotMade) {
    useOwnCloudFolder = false;
    open();
    std::filesystem::create_directories(folder / "Gone");
    model->chooseSyncFolder(folder / "Gone");
    std::filesystem::remove(folder / "Gone");
    EXPECT_EQ(*model->syncAvailabilityLine(), "The chosen sync folder no longer exists.");
    model->syncNow();
    EXPECT_FALSE(std::filesystem::exists(folder / "Gone"));
}

TEST_F(SettingsPageTest, UpdateLinesForEachAnswer) {
    open();
    EXPECT_EQ(model->versionLine(), "Corvane v" + state->updateChecker().currentVersionString());
    EXPECT_EQ(model->updateLine().text.rfind("Linux \xC2\xB7 X11 \xC2\xB7 ", 0), 0u);
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string line;
        Tone tone;
        std::optional<std::string> link;
    };
    const std::string current = state->updateChecker().currentVersionString();
    const std::vector<Case> cases = {
        {"newer", 200, R"({"version":"99.1.0","downloadURL":"https://corvane.example/get"})",
         "Update available: v99.1.0", Tone::warning, "https://corvane.example/get"},
        {"file link", 200, R"({"version":"99.1.0","downloadURL":"file:///etc/passwd"})", "Update available: v99.1.0",
         Tone::warning, std::nullopt},
        {"own scheme", 200, R"({"version":"99.1.0","downloadURL":"corvane://rule?name=x"})",
         "Update available: v99.1.0", Tone::warning, std::nullopt},
        {"same", 200, R"({"version":")" + current + R"(","downloadURL":"https://corvane.example/get"})",
         "\xE2\x9C\x93 Up to date (v" + current + ")", Tone::good, std::nullopt},
        {"not found", 404, "nope", "Could not check for updates: The update feed answered with status 404",
         Tone::warning, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.httpClient().setHandler(
            [&](const HttpRequest&) { return sim::SimulatedHttpClient::ok(c.status, c.body); });
        model->checkForUpdates();
        executor.runUntilIdle();
        SettingsStatusLine line = model->updateLine();
        EXPECT_EQ(line.text.rfind(c.line, 0), 0u) << line.text;
        EXPECT_EQ(line.tone, c.tone);
        EXPECT_EQ(model->downloadURL(), c.link);
        EXPECT_EQ(line.text.find("\xE2\x9C\x93") != std::string::npos, c.tone == Tone::good);
    }
    desktop.httpClient().setHandler(
        [](const HttpRequest&) { return sim::SimulatedHttpClient::ok(200, R"({"version":"99.0.0","downloadURL":"https://corvane.example/dl"})"); });
    model->checkForUpdates();
    executor.runUntilIdle();
    EXPECT_TRUE(model->openDownload());
    EXPECT_EQ(desktop.openedURLs().back(), "https://corvane.example/dl");
}

}  // namespace
}  // namespace cvn
