// The main window's twin: its lines in both languages, and a notice at each change that can alter one of them.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Windows/MainWindowModel.hpp"

namespace cvn {
namespace {

using test::AppStateTest;

TEST_F(AppStateTest, TheMainWindowsLinesFollowTheEngineTheTapThePermissionsAndTheLanguage) {
    makeState();
    MainWindowModel model(*state);
    int notices = 0;
    ScopedObserver watching = model.observeChanges([&] { ++notices; });
    EXPECT_EQ(model.title(), "Corvane");
    EXPECT_EQ(model.nameLine(), "Corvane");
    EXPECT_EQ(model.engineLine(), "Engine Active");
    EXPECT_EQ(model.tapLine(), "Input tap stopped");
    EXPECT_EQ(model.permissionLine(), "Window Control: Granted  ·  Input Watching: Granted");

    edit([](CVNConfiguration& c) { c.preferences.isEngineEnabled = false; });
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(model.engineLine(), "Paused");
    state->setEventTapRunning(true);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(model.tapLine(), "Input tap running");
    state->setPermissionStatus({true, false});
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(model.permissionLine(), "Window Control: Granted  ·  Input Watching: Required");
    // Fields the window does not show tell it nothing.
    state->setSelectedSection(SidebarSection::settings);
    EXPECT_EQ(notices, 3);

    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_EQ(notices, 4);
    EXPECT_EQ(model.engineLine(), "Duraklatıldı");
    EXPECT_EQ(model.tapLine(), "Girdi dinleyicisi çalışıyor");
    EXPECT_EQ(model.permissionLine(), "Pencere Denetimi: Verildi  ·  Girdi İzleme: Gerekli");
    state->setEventTapRunning(false);
    EXPECT_EQ(model.tapLine(), "Girdi dinleyicisi durdu");
}

TEST_F(AppStateTest, TheStartsNoticesAreStateLinesAndTheirEndTellsTheWindow) {
    ASSERT_TRUE(createPrivateDirectories(folder / "config").ok());
    ASSERT_TRUE(writeFileAtomically(folder / "config" / "config.json", "[1, 2]").ok());
    AppStateOptions options;
    options.isWaylandSession = true;
    makeState(std::move(options));
    MainWindowModel model(*state);
    int notices = 0;
    ScopedObserver watching = model.observeChanges([&] { ++notices; });
    std::vector<std::string> lines = model.noticeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("Configuration could not be read: ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("Wayland session: ")) << lines[1];

    edit([](CVNConfiguration& c) { c.preferences.showHUD = false; });
    notices = 0;
    executor.advance(std::chrono::seconds(1));  // the first save keeps the file aside
    EXPECT_EQ(notices, 1);
    lines = model.noticeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Wayland session: "));
}

TEST_F(AppStateTest, TheQuitActionAndClosingTheWindowQuitOnlyWithoutATray) {
    makeState();
    int quits = 0;
    bool trayAvailable = true;
    MainWindowModel model(*state, MainWindowActions{[&] { ++quits; }, [&] { return trayAvailable; }});
    EXPECT_EQ(model.quitTitle(), "Quit Corvane");
    EXPECT_EQ(MainWindowModel::kQuitShortcut, "Ctrl+Q");
    model.quit();
    EXPECT_EQ(quits, 1);

    struct Case {
        const char* name;
        bool trayAvailable;
        bool quits;
    };
    for (const Case& c : {Case{"a tray still reaches the program", true, false},
                          Case{"nothing else would reach it", false, true}}) {
        SCOPED_TRACE(c.name);
        trayAvailable = c.trayAvailable;
        int before = quits;
        EXPECT_EQ(model.windowClosing(), c.quits);
        EXPECT_EQ(quits - before, c.quits ? 1 : 0);
    }

    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    // The tray's row in Turkish.
    EXPECT_EQ(model.quitTitle(), L10n::string("menu.quit", AppLanguage::tr));
    EXPECT_NE(model.quitTitle(), "Quit Corvane");
}

TEST_F(AppStateTest, AWindowModelToldNothingOfTheTrayTakesItAsThereAndHasNothingToQuit) {
    makeState();
    MainWindowModel model(*state);
    EXPECT_FALSE(model.windowClosing());
    model.quit();  // nothing to call: no crash
}


// --- the top row, the page and the sheets ---

struct MainWindowTopRowTest : test::LaunchedAppStateTest {
    void SetUp() override {
        makeStore();
        edit([](CVNConfiguration& c) { c.preferences.hasCompletedOnboarding = true; });
        launch();
    }
};

TEST_F(MainWindowTopRowTest, TheLanguageButtonFlipsBetweenTurkishAndEnglishWithOneSyncEach) {
    MainWindowModel model(*state);
    EXPECT_EQ(model.languageLabel(), "EN");
    EXPECT_EQ(model.languageButtonName(), "Interface Language");
    EXPECT_EQ(MainWindowModel::kLanguageToolTip, "Türkçe / English");
    for (AppLanguage expected : {AppLanguage::tr, AppLanguage::en, AppLanguage::tr}) {
        const std::uint64_t before = state->syncCount();
        model.toggleLanguage();
        EXPECT_EQ(store->configuration().preferences.language, expected);
        EXPECT_EQ(state->language().language(), expected);
        EXPECT_EQ(model.languageLabel(), expected == AppLanguage::tr ? "TR" : "EN");
        // The write alone: the state's own sync follows on the next turn.
        EXPECT_EQ(state->syncCount(), before);
        executor.runUntilIdle();
        EXPECT_EQ(state->syncCount(), before + 1);
    }
}

TEST_F(MainWindowTopRowTest, TheModePickerWritesOnlyAChangeOfMode) {
    MainWindowModel model(*state);
    EXPECT_EQ(model.modeTitles(), (std::vector<std::string>{"Simple", "Pro"}));
    const UIMode start = store->configuration().preferences.uiMode;
    const int startIndex = start == UIMode::pro ? 1 : 0;
    EXPECT_EQ(model.modeIndex(), startIndex);
    int writes = 0;
    ScopedObserver watching = store->addScopedObserver([&] { ++writes; });
    model.chooseMode(startIndex);
    model.chooseMode(7);
    EXPECT_EQ(writes, 0);
    model.chooseMode(1 - startIndex);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(model.modeIndex(), 1 - startIndex);
    const std::uint64_t before = state->syncCount();
    executor.runUntilIdle();
    EXPECT_EQ(state->syncCount(), before + 1);
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_EQ(model.modeTitles(), (std::vector<std::string>{"Basit", "Uzman"}));
}

// The button's own sync at once; the state's pending job then finds the engines up to date.
TEST_F(MainWindowTopRowTest, TheEngineButtonSyncsOnceAtOnceAndTheStatesJobFindsNothingNew) {
    MainWindowModel model(*state);
    EXPECT_TRUE(model.isEngineEnabled());
    EXPECT_EQ(model.engineLine(), "Engine Active");
    const std::uint64_t before = state->syncCount();
    model.toggleEngine();
    EXPECT_FALSE(store->configuration().preferences.isEngineEnabled);
    EXPECT_EQ(state->syncCount(), before + 1);
    executor.runUntilIdle();
    EXPECT_EQ(state->syncCount(), before + 1);
    EXPECT_EQ(model.engineLine(), "Paused");
    model.toggleEngine();
    executor.runUntilIdle();
    EXPECT_EQ(state->syncCount(), before + 2);
    EXPECT_EQ(model.engineLine(), "Engine Active");
}

TEST_F(MainWindowTopRowTest, EverySectionNamesItsPageAndTheSectionHasObserversOfItsOwn) {
    MainWindowModel model(*state);
    std::set<std::string_view> names;
    for (SidebarSection section : kAllSidebarSections) {
        names.insert(MainWindowModel::pageName(section));
        EXPECT_FALSE(model.sectionTitle(section).empty());
    }
    EXPECT_EQ(names.size(), kAllSidebarSections.size());
    EXPECT_EQ(MainWindowModel::pageName(SidebarSection::dashboard), "DashboardView");
    EXPECT_EQ(MainWindowModel::pageName(SidebarSection::automations), "AutomationsView");
    int sections = 0, lines = 0, sheets = 0;
    ScopedObserver a = model.observeSection([&] { ++sections; });
    ScopedObserver b = model.observeChanges([&] { ++lines; });
    ScopedObserver c = model.observeSheets([&] { ++sheets; });
    state->setSelectedSection(SidebarSection::settings);
    EXPECT_EQ(model.selectedSection(), SidebarSection::settings);
    EXPECT_EQ((std::tuple{sections, lines, sheets}), (std::tuple{1, 0, 0}));
    state->setShowMacroRecorderSheet(true);
    EXPECT_EQ((std::tuple{sections, lines, sheets}), (std::tuple{1, 0, 1}));
}

TEST_F(MainWindowTopRowTest, OnboardingComesBeforeWatchMeAndClosingLowersItsFlag) {
    using Sheet = MainWindowModel::Sheet;
    MainWindowModel model(*state);
    EXPECT_EQ(model.raisedSheet(), Sheet::none);
    state->setShowMacroRecorderSheet(true);
    state->setShowOnboardingSheet(true);
    EXPECT_EQ(model.raisedSheet(), Sheet::onboarding);
    model.sheetClosed(Sheet::onboarding);
    EXPECT_FALSE(state->showOnboardingSheet());
    EXPECT_EQ(model.raisedSheet(), Sheet::macroRecorder);
    model.sheetClosed(Sheet::macroRecorder);
    EXPECT_EQ(model.raisedSheet(), Sheet::none);
    EXPECT_FALSE(state->showMacroRecorderSheet());
}

TEST_F(MainWindowTopRowTest, TheAppearanceIsTheDesktops) {
    MainWindowModel model(*state);
    desktop.setDarkAppearance(true);
    EXPECT_EQ(model.isDarkAppearance(), true);
    desktop.setDarkAppearance(false);
    EXPECT_EQ(model.isDarkAppearance(), false);
}

}  // namespace
}  // namespace cvn
