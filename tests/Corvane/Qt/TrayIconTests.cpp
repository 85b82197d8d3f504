// The tray drawn from the menu model: rows, separators and check marks, no shortcuts, actions run through the
// model after the click, a redraw at each rebuild, and the greyed icon while paused.
#include <QMenu>
#include <QSystemTrayIcon>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/MenuBarController.hpp"
#include "Corvane/Qt/TrayIcon.hpp"
#include "ShellTestSupport.hpp"

namespace cvn {
namespace {

using test::ShellTest;

QStringList texts(const QMenu& menu) {
    QStringList out;
    for (QAction* action : menu.actions()) out << (action->isSeparator() ? "-" : action->text());
    return out;
}

QAction* actionNamed(const QMenu& menu, const char* name) {
    for (QAction* action : menu.actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

// How far the icon's visible pixels are from grey: 0 for a grey picture.
int colourfulness(const QIcon& icon) {
    QImage image = icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (c.alpha() < 40) continue;
            most = std::max(most, std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}));
        }
    return most;
}

TEST_F(ShellTest, TheTrayMenuShowsTheModelsRowsWithoutShortcuts) {
    MenuBarController& controller = launch();
    panels.pins->count = 1;
    controller.rebuildMenu();
    TrayIcon tray(controller);
    const QMenu& menu = tray.menu();
    QStringList expected;
    for (const MenuRow& row : controller.menu().rows)
        expected << (row.isSeparator ? QString("-") : TrayIcon::menuText(row.title));
    EXPECT_EQ(texts(menu), expected);
    ASSERT_EQ(menu.actions().size(), 19);
    for (QAction* action : menu.actions()) {
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    QAction* edge = actionNamed(menu, "toggleEdgeSnap");
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->isCheckable());
    EXPECT_EQ(edge->isChecked(), store->configuration().windowSnapConfig.edgeSnappingEnabled);
    EXPECT_FALSE(actionNamed(menu, "toggleEngine")->isCheckable());
    EXPECT_EQ(tray.trayIcon().toolTip(), "Corvane");
    EXPECT_EQ(actionNamed(menu, "toggleLiveGestureHUD")->text(),
              "Show Live Touch && Gesture Popup (e.g. 2-Finger Tap)");

    test::saveArtefact(const_cast<QMenu&>(menu), "tray", "menu-english");
}

TEST_F(ShellTest, ChoosingPauseRunsAfterTheClickAndRedrawsTheMenuAndGreysTheIcon) {
    MenuBarController& controller = launch();
    TrayIcon tray(controller);
    EXPECT_FALSE(tray.showsGreyedIcon());
    int normal = colourfulness(tray.trayIcon().icon());
    EXPECT_GT(normal, 60);

    actionNamed(tray.menu(), "toggleEngine")->trigger();
    // Queued: the menu is not torn down under the click that is being delivered.
    EXPECT_TRUE(store->configuration().preferences.isEngineEnabled);
    EXPECT_TRUE(test::processEventsUntil([&] { return !store->configuration().preferences.isEngineEnabled; }));
    EXPECT_EQ(tray.menu().actions().front()->text(), "Resume Corvane");
    EXPECT_TRUE(tray.showsGreyedIcon());
    EXPECT_LT(colourfulness(tray.trayIcon().icon()), 10);

    actionNamed(tray.menu(), "toggleEngine")->trigger();
    EXPECT_TRUE(test::processEventsUntil([&] { return store->configuration().preferences.isEngineEnabled; }));
    EXPECT_EQ(tray.menu().actions().front()->text(), "Pause Corvane");
    EXPECT_FALSE(tray.showsGreyedIcon());
}

TEST_F(ShellTest, TheTrayFollowsEveryRebuildIncludingTheLanguage) {
    MenuBarController& controller = launch();
    TrayIcon tray(controller);
    EXPECT_EQ(tray.menu().actions().size(), 18);
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    state->syncEngineConfiguration();
    EXPECT_EQ(tray.menu().actions().front()->text(), "Corvane'u Duraklat");
    EXPECT_EQ(tray.menu().actions().back()->text(), "Corvane'dan Çık");
    actionNamed(tray.menu(), "quitApp")->trigger();
    EXPECT_TRUE(test::processEventsUntil([&] { return terminations == 1; }));
    test::saveArtefact(tray.menu(), "tray", "menu-turkish");
}

}  // namespace
}  // namespace cvn
