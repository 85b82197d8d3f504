// The main window: its identity and sizes, the state it shows kept current, and the open action.
#include "Corvane/Windows/MainWindowView.hpp"

#include <QLabel>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/Windows/MainWindowModel.hpp"
#include "Corvane/Qt/ShellTestSupport.hpp"

namespace cvn {
namespace {

using test::ShellTest;

TEST_F(ShellTest, TheWindowIsMainAtItsDefaultAndMinimumSizes) {
    makeState();
    MainWindowModel model(*state);
    MainWindowView window(model);
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.windowTitle(), "Corvane");
    EXPECT_EQ(window.size(), QSize(1080, 700));
    EXPECT_EQ(window.minimumSize(), QSize(940, 620));
    window.resize(600, 400);
    EXPECT_EQ(window.size(), QSize(940, 620));
}

TEST_F(ShellTest, TheStateLinesFollowTheEngineTheTapAndThePermissions) {
    makeState();
    MainWindowModel model(*state);
    MainWindowView window(model);
    auto shown = [&](const char* name) { return window.findChild<QLabel*>(name)->text(); };
    EXPECT_EQ(shown("name"), "Corvane");
    EXPECT_EQ(shown("engine"), "Engine Active");
    EXPECT_EQ(shown("tap"), "Input tap stopped");
    EXPECT_EQ(shown("permissions"), "Window Control: Granted  ·  Input Watching: Granted");

    edit([](CVNConfiguration& c) { c.preferences.isEngineEnabled = false; });
    state->setEventTapRunning(true);
    state->setPermissionStatus({true, false});
    EXPECT_EQ(shown("engine"), "Paused");
    EXPECT_EQ(shown("tap"), "Input tap running");
    EXPECT_EQ(shown("permissions"), "Window Control: Granted  ·  Input Watching: Required");
    window.show();
    std::string path = test::saveArtefact(window, "main-window", "paused-english");
    EXPECT_FALSE(path.empty());

    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_EQ(shown("engine"), "Duraklatıldı");
    EXPECT_EQ(shown("tap"), "Girdi dinleyicisi çalışıyor");
    test::saveArtefact(window, "main-window", "paused-turkish");
}

TEST_F(ShellTest, TheOpenActionBringsTheMainWindowForwardAndMakesNone) {
    EXPECT_EQ(MainWindowView::findMainWindow(), nullptr);
    EXPECT_FALSE(MainWindowView::openMainWindow());

    makeState();
    MainWindowModel model(*state);
    MainWindowView window(model);
    QWidget other;
    other.setWindowTitle("Other");
    EXPECT_EQ(MainWindowView::findMainWindow(), &window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(MainWindowView::openMainWindow());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(other.isVisible());

    // A window found by its identifier alone.
    window.setWindowTitle("Renamed");
    EXPECT_EQ(MainWindowView::findMainWindow(), &window);
}

}  // namespace
}  // namespace cvn
