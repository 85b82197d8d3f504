// The main window's shell on the simulated desktop, offscreen: its sizes and the sidebar's width, the top row
// (language, mode, engine) with the syncs each control causes, the router and its fresh pages, the sheets and every
// way they close, the desktop's appearance, the names a screen reader says, and the pictures of the shell in both
// modes, English and Turkish, light and dark (artefacts/pages/shell).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <fstream>
#include <nlohmann/json.hpp>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/Authoring/PageValues.hpp"
#include "Corvane/App/Windows/MainWindowModel.hpp"
#include "Corvane/App/Windows/SidebarModel.hpp"
#include "Corvane/Authoring/RulePageView.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/PageTestSupport.hpp"
#include "Corvane/Windows/MainWindowTopRow.hpp"
#include "Corvane/Windows/MainWindowView.hpp"
#include "Corvane/Windows/PageHost.hpp"
#include "Corvane/Windows/SidebarView.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using Sheet = MainWindowModel::Sheet;

struct MainWindowShell : test::PageTest {
    std::unique_ptr<MainWindowModel> model;
    std::unique_ptr<MainWindowView> window;

    void SetUp() override {
        test::PageTest::SetUp();
        makeWindow();
    }
    void TearDown() override {
        window.reset();
        model.reset();
        test::PageTest::TearDown();
    }
    void makeWindow() {
        window.reset();
        model = std::make_unique<MainWindowModel>(*state, MainWindowActions{[] {}, [] { return true; }});
        window = std::make_unique<MainWindowView>(*model);
    }
    void showWindow() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        test::settleEvents();
    }
    // The user's click; then the state's coalesced sync, and the window's deferred work.
    void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        executor.runUntilIdle();
        test::settleEvents();
    }
    QString firstRow() const {
        QListView* list = window->sidebar()->list();
        return list->model()->index(0, 0).data().toString();
    }
    std::optional<bool> storedEngineEnabled() const {
        std::ifstream in(store->configFile());
        if (!in) return std::nullopt;
        nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_discarded()) return std::nullopt;
        return json["preferences"]["isEngineEnabled"].get<bool>();
    }
    // Window control withdrawn and read again: the banner shows.
    void withoutWindowControl() {
        setPermissions(false, true);
        state->refreshPermissionsAndRestartTapIfReady();
    }
    void setMode(UIMode mode) {
        edit([mode](CVNConfiguration& c) { c.preferences.uiMode = mode; });
        executor.runUntilIdle();
        test::settleEvents();
    }
};

TEST_F(MainWindowShell, TheWindowOpensAt1080By700AndTheSidebarKeepsBetween215And265) {
    showWindow();
    EXPECT_EQ(window->size(), QSize(1080, 700));
    EXPECT_EQ(window->minimumSize(), QSize(940, 620));
    EXPECT_EQ(window->sidebar()->width(), SidebarModel::kIdealWidth);
    struct Case {
        int width;
    };
    for (Case c : {Case{940}, Case{1800}, Case{600}}) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 700);
        test::settleEvents();
        EXPECT_EQ(window->width(), std::max(c.width, 940));
        EXPECT_GE(window->sidebar()->width(), 215);
        EXPECT_LE(window->sidebar()->width(), 265);
        EXPECT_EQ(window->sidebar()->width(), SidebarModel::kIdealWidth);
    }
    // A drag of the divider stays inside the range too.
    for (int wanted : {100, 500}) {
        window->splitter()->setSizes({wanted, window->width() - wanted});
        test::settleEvents();
        EXPECT_GE(window->sidebar()->width(), 215) << wanted;
        EXPECT_LE(window->sidebar()->width(), 265) << wanted;
    }
    window->resize(500, 300);
    EXPECT_EQ(window->size(), QSize(940, 620));
}

TEST_F(MainWindowShell, TheLanguageButtonTurnsTheWindowTurkishAndBackWithOneSyncPerPress) {
    showWindow();
    PillButton* language = window->topRow()->languageButton();
    EXPECT_EQ(language->text(), "EN");
    EXPECT_EQ(language->toolTip(), "Türkçe / English");
    EXPECT_EQ(firstRow(), "Dashboard");
    struct Press {
        const char* label;
        const char* firstRow;
        const char* engine;
    };
    for (Press press : {Press{"TR", "Genel Bakış", "Motor Aktif"}, Press{"EN", "Dashboard", "Engine Active"}}) {
        SCOPED_TRACE(press.label);
        const std::uint64_t before = syncs();
        click(language);
        EXPECT_EQ(language->text(), press.label);
        EXPECT_EQ(firstRow(), press.firstRow);
        EXPECT_EQ(window->topRow()->engineButton()->text(), press.engine);
        EXPECT_EQ(syncs() - before, 1u);
    }
    EXPECT_EQ(store->configuration().preferences.language, AppLanguage::en);
}

TEST_F(MainWindowShell, TheEngineButtonPausesWithAnAmberDotSavesAndSyncsOnce) {
    showWindow();
    PillButton* engine = window->topRow()->engineButton();
    EXPECT_EQ(engine->text(), "Engine Active");
    EXPECT_EQ(engine->dot(), CVNTheme::emerald());
    EXPECT_TRUE(engine->isChecked());
    const std::uint64_t before = syncs();
    QTest::mouseClick(engine, Qt::LeftButton);
    // Its own sync, at once.
    EXPECT_EQ(syncs() - before, 1u);
    EXPECT_EQ(engine->text(), "Paused");
    EXPECT_EQ(engine->dot(), CVNTheme::amber());
    EXPECT_FALSE(engine->isChecked());
    // The state's coalesced job finds the engines up to date: no second sync.
    executor.runUntilIdle();
    EXPECT_EQ(syncs() - before, 1u);
    // In config.json after the store's quarter second of virtual time.
    executor.advance(240ms);
    EXPECT_NE(storedEngineEnabled(), false);
    executor.advance(10ms);
    EXPECT_EQ(storedEngineEnabled(), false);

    click(engine);
    EXPECT_EQ(engine->text(), "Engine Active");
    EXPECT_EQ(engine->dot(), CVNTheme::emerald());
    EXPECT_EQ(syncs() - before, 2u);
    executor.advance(250ms);
    EXPECT_EQ(storedEngineEnabled(), true);
}

TEST_F(MainWindowShell, SimpleModeListsEightSectionsProTenAndAHiddenPageStaysWithEveryIconGrey) {
    showWindow();
    SegmentedControl* mode = window->topRow()->modePicker();
    QListView* list = window->sidebar()->list();
    click(mode->segment(0));
    EXPECT_EQ(list->model()->rowCount(), 8);
    click(mode->segment(1));
    EXPECT_EQ(store->configuration().preferences.uiMode, UIMode::pro);
    EXPECT_EQ(list->model()->rowCount(), 10);
    EXPECT_EQ(list->model()->index(5, 0).data().toString(), "Floating Menus");
    EXPECT_EQ(list->model()->index(6, 0).data().toString(), "Automations");

    // Automations chosen in the list, then Simple: the page stays, no row is marked, every icon is grey.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(6, 0)).center());
    test::settleEvents();
    ASSERT_EQ(window->pageSection(), SidebarSection::automations);
    QPointer<QWidget> page = window->page();
    EXPECT_EQ(page->objectName(), "AutomationsView");
    EXPECT_EQ(window->sidebar()->iconColor(6), CVNTheme::indigo());
    const std::uint64_t before = syncs();
    click(mode->segment(0));
    EXPECT_EQ(syncs() - before, 1u);
    EXPECT_EQ(list->model()->rowCount(), 8);
    EXPECT_EQ(state->selectedSection(), SidebarSection::automations);
    EXPECT_EQ(window->page(), page.data());
    EXPECT_FALSE(page.isNull());
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    for (int row = 0; row < 8; ++row) EXPECT_NE(window->sidebar()->iconColor(row), CVNTheme::indigo()) << row;
    // Another row chosen: its page, its icon indigo.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    test::settleEvents();
    EXPECT_EQ(window->page()->objectName(), "KeyboardRulesView");
    EXPECT_EQ(window->sidebar()->iconColor(2), CVNTheme::indigo());
    EXPECT_TRUE(page.isNull());
}

TEST_F(MainWindowShell, EachSectionGivesItsOwnPageAndComingBackStartsItAfresh) {
    setMode(UIMode::pro);
    showWindow();
    for (SidebarSection section : kAllSidebarSections) {
        SCOPED_TRACE(std::string(rawValue(section)));
        state->setSelectedSection(section);
        test::settleEvents();
        ASSERT_EQ(window->pageSection(), section);
        EXPECT_EQ(window->page()->objectName().toStdString(), MainWindowModel::pageName(section));
        EXPECT_TRUE(window->page()->isVisible());
        // The rule sections show their rule pages; until its page comes, any other section, a stand-in or a hosted page, shows its title.
        if (authoringPage(section)) {
            EXPECT_NE(qobject_cast<RulePageView*>(window->page()), nullptr);
            continue;
        }
        auto* standIn = qobject_cast<ScrollingPage*>(window->page());
        if (!standIn) standIn = window->page()->findChild<ScrollingPage*>();
        ASSERT_NE(standIn, nullptr);
        // The window snap page and the presets page head themselves with their own titles.
        std::string heading = title(section, state->language());
        if (section == SidebarSection::windowSnap) heading = state->language().t("snap.title");
        if (section == SidebarSection::smartPresets) heading = state->language().t("presets.title");
        EXPECT_EQ(standIn->titleLabel()->text().toStdString(), heading);
    }
    // The page's own state (here its scroll position and a mark of its own) goes with it.
    state->setSelectedSection(SidebarSection::settings);
    test::settleEvents();
    QPointer<QWidget> first = window->page();
    first->setProperty("visited", true);
    state->setSelectedSection(SidebarSection::dashboard);
    test::settleEvents();
    EXPECT_TRUE(first.isNull()) << "the old page was not deleted";
    state->setSelectedSection(SidebarSection::settings);
    test::settleEvents();
    EXPECT_FALSE(window->page()->property("visited").isValid());
    EXPECT_EQ(window->page()->objectName(), "SettingsView");
    // The stand-in's title follows the language.
    setLanguage(AppLanguage::tr);
    EXPECT_EQ(window->page()->findChild<ScrollingPage*>()->titleLabel()->text(), "Ayarlar");
}

TEST_F(MainWindowShell, ShowingHidingAndRebuildingTheWindowOrAPageRunNoSync) {
    executor.runUntilIdle();
    const std::uint64_t before = syncs();
    showWindow();
    window->hide();
    showWindow();
    for (SidebarSection section : {SidebarSection::settings, SidebarSection::clipboard, SidebarSection::dashboard})
        state->setSelectedSection(section);
    test::settleEvents();
    makeWindow();
    showWindow();
    window.reset();
    makeWindow();
    executor.runUntilIdle();
    test::settleEvents();
    EXPECT_EQ(syncs(), before);
}

TEST_F(MainWindowShell, ARaisedSheetOpensAndEveryWayOfClosingItLowersItsFlag) {
    showWindow();
    enum class Way { done, escape, windowClose };
    for (Way way : {Way::done, Way::escape, Way::windowClose}) {
        for (Sheet kind : {Sheet::onboarding, Sheet::macroRecorder}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(way) << "/" << static_cast<int>(kind));
            if (kind == Sheet::onboarding)
                state->setShowOnboardingSheet(true);
            else
                state->setShowMacroRecorderSheet(true);
            ASSERT_TRUE(test::processEventsUntil([&] { return window->sheet() && window->sheet()->isVisible(); }));
            QDialog* sheet = window->sheet();
            EXPECT_EQ(window->sheetKind(), kind);
            EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
            EXPECT_EQ(sheet->parentWidget(), window.get());
            EXPECT_NE(sheet->findChild<KitLabel*>("sheetTitle"), nullptr);
            if (kind == Sheet::onboarding) {
                EXPECT_EQ(sheet->findChild<KitLabel*>("sheetTitle")->text(), "Welcome to Corvane");
                EXPECT_EQ(sheet->width(), 580);
            } else {
                EXPECT_EQ(sheet->findChild<KitLabel*>("sheetTitle")->text(),
                          "Watch Me — Live Macro & Gesture Recorder");
                EXPECT_EQ(sheet->size(), QSize(560, 430));
            }
            if (way == Way::done)
                test::saveArtefact(*sheet, "pages/shell",
                                   kind == Sheet::onboarding ? "sheet-onboarding" : "sheet-watch-me");
            switch (way) {
                case Way::done:
                    // The onboarding sheet's way out without a refresh.
                    sheet->findChild<QPushButton*>(kind == Sheet::onboarding ? "continueAnyway" : "cancel")
                        ->click();
                    break;
                case Way::escape:
                    // Watch Me records meanwhile: there the bare Escape is its Cancel.
                    QTest::keyClick(sheet, Qt::Key_Escape);
                    break;
                case Way::windowClose:
                    sheet->close();
                    break;
            }
            EXPECT_TRUE(test::processEventsUntil([&] { return !window->sheet(); }));
            EXPECT_FALSE(state->showOnboardingSheet());
            EXPECT_FALSE(state->showMacroRecorderSheet());
        }
    }
}

TEST_F(MainWindowShell, BothSheetsRaisedShowOnboardingFirstAndAFlagLoweredElsewhereClosesItsSheet) {
    state->setShowMacroRecorderSheet(true);
    state->setShowOnboardingSheet(true);
    test::settleEvents();
    EXPECT_EQ(window->sheet(), nullptr) << "a hidden window presents nothing";
    showWindow();
    ASSERT_TRUE(test::processEventsUntil([&] { return window->sheet() != nullptr; }));
    EXPECT_EQ(window->sheetKind(), Sheet::onboarding);
    window->sheet()->findChild<QPushButton*>("continueAnyway")->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return window->sheetKind() == Sheet::macroRecorder; }));
    EXPECT_TRUE(state->showMacroRecorderSheet());
    // Lowered by another part of the program: the sheet goes.
    state->setShowMacroRecorderSheet(false);
    EXPECT_TRUE(test::processEventsUntil([&] { return !window->sheet(); }));
}

TEST_F(MainWindowShell, LightOrDarkFollowsTheDesktopWhenMadeAndAtEveryShow) {
    desktop.setDarkAppearance(true);
    makeWindow();
    EXPECT_EQ(colorSchemeOf(*window), ColorScheme::dark);
    showWindow();
    EXPECT_EQ(colorSchemeOf(*window->sidebar()), ColorScheme::dark);
    desktop.setDarkAppearance(false);
    EXPECT_EQ(colorSchemeOf(*window), ColorScheme::dark) << "only a show reads it again";
    window->hide();
    showWindow();
    EXPECT_EQ(colorSchemeOf(*window), ColorScheme::light);
    EXPECT_EQ(colorSchemeOf(*window->page()), ColorScheme::light);
    // A sheet takes the window's scheme.
    window->hide();
    desktop.setDarkAppearance(true);
    showWindow();
    state->setShowOnboardingSheet(true);
    ASSERT_TRUE(test::processEventsUntil([&] { return window->sheet() != nullptr; }));
    EXPECT_EQ(colorSchemeOf(*window->sheet()), ColorScheme::dark);
}

TEST_F(MainWindowShell, EveryButtonAndPickerOfTheShellHasANameAScreenReaderSays) {
    withoutWindowControl();
    showWindow();
    ASSERT_TRUE(window->sidebar()->banner()->isVisible());
    std::vector<std::string> unnamed = test::unnamedControls(*window);
    EXPECT_TRUE(unnamed.empty()) << unnamed.front();
    EXPECT_EQ(window->topRow()->languageButton()->accessibleName(), "Interface Language");
    EXPECT_EQ(window->topRow()->modePicker()->accessibleName(), "Mode");
    EXPECT_EQ(window->sidebar()->bannerCloseButton()->accessibleName(), "Hide This Notice");
    setLanguage(AppLanguage::tr);
    EXPECT_EQ(window->topRow()->engineButton()->accessibleName(), "Motor Aktif");
    EXPECT_TRUE(test::unnamedControls(*window).empty());
}

// What a person sees: the shell in both modes, in English and Turkish, light and dark, with the banner.
TEST_F(MainWindowShell, PicturesOfTheShellInBothModesBothLanguagesAndBothSchemes) {
    withoutWindowControl();
    showWindow();
    auto scheme = [this](ColorScheme wanted) {
        desktop.setDarkAppearance(wanted == ColorScheme::dark);
        window->hide();
        window->show();
    };
    auto language = [this](AppLanguage wanted) { setLanguage(wanted); };
    for (UIMode mode : {UIMode::simple, UIMode::pro}) {
        setMode(mode);
        state->setSelectedSection(mode == UIMode::pro ? SidebarSection::floatingMenus : SidebarSection::dashboard);
        std::vector<std::string> paths =
            test::savePagePictures(*window, "shell", mode == UIMode::pro ? "pro" : "simple", language, scheme);
        ASSERT_EQ(paths.size(), 4u);
        for (const std::string& path : paths) {
            QImage image(QString::fromStdString(path));
            EXPECT_EQ(image.size(), QSize(1080, 700)) << path;
        }
    }
    // The dark picture's canvas is the dark canvas colour.
    QImage dark(QString::fromStdString(std::string(CVN_ARTEFACT_DIR) + "/pages/shell/pro-en-dark.png"));
    // Between the page's cards and its scroll bar.
    EXPECT_EQ(dark.pixelColor(1050, 400), CVNTheme::canvasBackground(ColorScheme::dark));
}

// What a person sees of the three rule pages inside the shell: English and Turkish, light and dark.
TEST_F(MainWindowShell, PicturesOfTheRulePagesInsideTheShell) {
    setMode(UIMode::pro);
    showWindow();
    auto scheme = [this](ColorScheme wanted) {
        desktop.setDarkAppearance(wanted == ColorScheme::dark);
        window->hide();
        window->show();
    };
    auto language = [this](AppLanguage wanted) { setLanguage(wanted); };
    for (SidebarSection section :
         {SidebarSection::trackpadMouse, SidebarSection::keyboard, SidebarSection::automations}) {
        SCOPED_TRACE(std::string(rawValue(section)));
        state->setSelectedSection(section);
        test::settleEvents();
        ASSERT_NE(qobject_cast<RulePageView*>(window->page()), nullptr);
        std::vector<std::string> paths =
            test::savePagePictures(*window, "shell", std::string(rawValue(section)), language, scheme);
        ASSERT_EQ(paths.size(), 4u);
        for (const std::string& path : paths) EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(1080, 700));
    }
}

// The router's page and its twin go together, the page first.
struct CountingTwin {
    explicit CountingTwin(AppState&) { ++alive; }
    ~CountingTwin() { --alive; }
    static inline int alive = 0;
};

class CountingPage final : public QWidget {
public:
    explicit CountingPage(CountingTwin&) { setObjectName("CountingPage"); }
    ~CountingPage() override { twinsAtDeath = CountingTwin::alive; }
    static inline int twinsAtDeath = -1;
};

TEST_F(MainWindowShell, AHostedPageGoesBeforeItsTwin) {
    QPointer<QWidget> host = hostPage<CountingPage, CountingTwin>(*state);
    EXPECT_EQ(CountingTwin::alive, 1);
    ASSERT_NE(host->findChild<QWidget*>("CountingPage"), nullptr);
    delete host.data();
    EXPECT_EQ(CountingPage::twinsAtDeath, 1);
    EXPECT_EQ(CountingTwin::alive, 0);
}

}  // namespace
}  // namespace cvn
