// The main window's twin: its lines in both languages, and a notice at each change that can alter one of them.
#include <gtest/gtest.h>

#include "CVNKit/Foundation/Files.hpp"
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
    // Fields the window does not show tell it nothing; the selected section does, for the page it shows.
    state->setShowMacroRecorderSheet(true);
    EXPECT_EQ(notices, 3);
    state->setSelectedSection(SidebarSection::settings);
    EXPECT_EQ(notices, 4);

    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_EQ(notices, 5);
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

}  // namespace
}  // namespace cvn
