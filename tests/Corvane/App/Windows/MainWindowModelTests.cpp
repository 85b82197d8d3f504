// The main window's twin: its lines in both languages, and a notice at each change that can alter one of them.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace cvn
