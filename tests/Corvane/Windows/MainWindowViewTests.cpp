// The main window: its identity and sizes, the state it shows kept current, and the open action.
#include "Corvane/Windows/MainWindowView.hpp"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "Corvane/App/SidebarSection.hpp"
#include "Corvane/App/Windows/MainWindowModel.hpp"
#include "Corvane/Authoring/RulePageView.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Qt/ShellTestSupport.hpp"
#include "Corvane/Windows/SidebarView.hpp"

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
    // A line or the engine button: each shows its text.
    auto shown = [&](const char* name) { return window.findChild<QWidget*>(name)->property("text").toString(); };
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

// What a person sees on a Wayland desktop after a start with an unreadable configuration: the state, the notices
// and the way out, in English and in Turkish.
TEST_F(ShellTest, TheStartsNoticesShowAsStateLinesBesideTheQuitButton) {
    ASSERT_TRUE(createPrivateDirectories(folder / "config").ok());
    ASSERT_TRUE(writeFileAtomically(folder / "config" / "config.json", R"({"preferences": {"showHUD": "yes"}})").ok());
    AppStateOptions options;
    options.isWaylandSession = true;
    makeState(std::move(options));
    MainWindowModel model(*state, MainWindowActions{[] {}, [] { return false; }});
    MainWindowView window(model);
    auto* notices = window.findChild<QLabel*>("notices");
    ASSERT_NE(notices, nullptr);
    QStringList lines = notices->text().split("\n\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Configuration could not be read: Corvane started with the default")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("preferences.showHUD"));
    EXPECT_TRUE(lines[1].startsWith("Wayland session: "));
    window.show();
    EXPECT_TRUE(notices->isVisible());
    EXPECT_FALSE(test::saveArtefact(window, "main-window", "notices-english").empty());

    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_TRUE(notices->text().startsWith("Yapılandırma okunamadı: "));
    EXPECT_TRUE(window.findChild<QPushButton*>("quit")->text().startsWith(
        QString::fromStdString(L10n::string("menu.quit", AppLanguage::tr))));
    QCoreApplication::processEvents();  // the new lines' layout, as the event loop makes it
    EXPECT_FALSE(test::saveArtefact(window, "main-window", "notices-turkish").empty());

    // Once the first save has kept the file aside only the session's line stays; without notices the line goes.
    executor.advance(std::chrono::seconds(1));
    EXPECT_TRUE(notices->text().startsWith("Wayland oturumu: "));
    EXPECT_FALSE(notices->text().contains("\n"));
}

TEST_F(ShellTest, WithoutNoticesThereIsNoNoticeLine) {
    makeState();
    MainWindowModel model(*state);
    MainWindowView window(model);
    window.show();
    EXPECT_FALSE(window.findChild<QLabel*>("notices")->isVisible());
}

TEST_F(ShellTest, CtrlQAndTheQuitButtonQuitAndClosingQuitsOnlyWithoutATray) {
    makeState();
    int quits = 0;
    bool trayAvailable = true;
    MainWindowModel model(*state, MainWindowActions{[&] { ++quits; }, [&] { return trayAvailable; }});
    MainWindowView window(model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* quit = window.findChild<QPushButton*>("quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->text(), "Quit Corvane  (Ctrl+Q)");
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    quit->click();
    EXPECT_EQ(quits, 2);

    // With a tray the window only goes away; without one closing it is the way out.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(quits, 2);
    window.show();
    trayAvailable = false;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(quits, 3);
    EXPECT_FALSE(window.isVisible());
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

namespace cvn {
namespace {

// The router: clicking a rule section in the sidebar shows its rule page, made anew; another section its own page.
TEST_F(ShellTest, ClickingARuleSectionShowsItsRulePage) {
    makeState();
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::pro; });
    MainWindowModel model(*state);
    MainWindowView window(model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QListView* list = window.sidebar()->list();
    auto clickSection = [&](SidebarSection section) {
        const QString wanted = qtString(title(section, state->language()));
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString() != wanted) continue;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            QCoreApplication::processEvents();
            return true;
        }
        return false;
    };
    struct Case {
        SidebarSection section;
        const char* page;
    };
    const Case cases[] = {{SidebarSection::keyboard, "cvn::KeyboardRulesView"},
                          {SidebarSection::trackpadMouse, "cvn::TrackpadMouseView"},
                          {SidebarSection::automations, "cvn::AutomationsView"},
                          {SidebarSection::dashboard, "cvn::PageHost"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(clickSection(c.section));
        EXPECT_EQ(state->selectedSection(), c.section);
        ASSERT_NE(window.page(), nullptr);
        EXPECT_STREQ(window.page()->metaObject()->className(), c.page);
        EXPECT_EQ(window.page()->objectName().toStdString(), MainWindowModel::pageName(c.section));
        EXPECT_TRUE(window.page()->isVisible());
        EXPECT_EQ(qobject_cast<RulePageView*>(window.page()) != nullptr, c.section != SidebarSection::dashboard);
    }
}

}  // namespace
}  // namespace cvn
