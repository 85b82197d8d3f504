// The sidebar drawn from its twin, offscreen: the header and its badge, the rows each mode lists, choosing a row by
// click and by key, the selected row's indigo icon, and the permission banner's table (permissions × closed) with
// its two buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListView>
#include <QTest>

#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/Windows/SidebarModel.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/PageTestSupport.hpp"
#include "Corvane/Windows/SidebarView.hpp"

namespace cvn {
namespace {

struct SidebarViewFixture : test::PageFixture<SidebarModel, cvn::SidebarView> {
    std::unique_ptr<SidebarModel>& model = twin;
    std::unique_ptr<cvn::SidebarView>& view = page;

    void makeView() { makePage({235, 640}); }
    QStringList titles() const {
        QStringList out;
        for (int row = 0; row < view->list()->model()->rowCount(); ++row)
            out << view->list()->model()->index(row, 0).data().toString();
        return out;
    }
    void clickRow(int row) {
        QListView* list = view->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        test::settleEvents();
    }
};

}  // namespace

// The suite is named after the widget; here the name stands for the fixture.
namespace sidebar_view_tests {
namespace {

using SidebarView = SidebarViewFixture;

TEST_F(SidebarView, TheHeaderNamesTheProgramAndTheModeInEitherLanguage) {
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::simple; });
    makeView();
    EXPECT_EQ(view->nameLabel()->text(), "Corvane");
    EXPECT_EQ(view->badgeLabel()->text(), "ESSENTIALS");
    EXPECT_EQ(view->badgeLabel()->textColor(), CVNTheme::cyan());
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::pro; });
    EXPECT_EQ(view->badgeLabel()->text(), "PRO STUDIO");
    setLanguage(AppLanguage::tr);
    EXPECT_EQ(view->badgeLabel()->text(), "PRO STÜDYO");
    EXPECT_EQ(titles().front(), "Genel Bakış");
}

TEST_F(SidebarView, SimpleListsEightRowsAndProAddsTheTwoInTheirPlaces) {
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::simple; });
    makeView();
    EXPECT_EQ(titles(), (QStringList{"Dashboard", "Touchpad & Mouse", "Keyboard & Sequences", "Window Snapping",
                                     "Clipboard & Snippets", "Smart Presets", "AI, Voice & Phone Deck", "Settings"}));
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::pro; });
    ASSERT_EQ(titles().size(), 10);
    EXPECT_EQ(titles()[4], "Clipboard & Snippets");
    EXPECT_EQ(titles()[5], "Floating Menus");
    EXPECT_EQ(titles()[6], "Automations");
    EXPECT_EQ(titles()[7], "Smart Presets");
}

TEST_F(SidebarView, AClickOrAnArrowKeyChoosesTheSectionAndOnlyItsIconIsIndigo) {
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::pro; });
    makeView();
    EXPECT_EQ(view->iconColor(0), CVNTheme::indigo());
    clickRow(3);
    EXPECT_EQ(state->selectedSection(), SidebarSection::windowSnap);
    for (int row = 0; row < 10; ++row) EXPECT_EQ(view->iconColor(row) == CVNTheme::indigo(), row == 3) << row;
    EXPECT_EQ(view->list()->currentIndex().row(), 3);
    view->list()->setFocus();
    QTest::keyClick(view->list(), Qt::Key_Down);
    EXPECT_EQ(state->selectedSection(), SidebarSection::clipboard);
    QTest::keyClick(view->list(), Qt::Key_Up);
    QTest::keyClick(view->list(), Qt::Key_Up);
    EXPECT_EQ(state->selectedSection(), SidebarSection::keyboard);
    // Chosen elsewhere (the dashboard's cards, the tray): the list follows.
    state->setSelectedSection(SidebarSection::settings);
    EXPECT_EQ(view->list()->currentIndex().row(), 9);
    EXPECT_EQ(view->iconColor(9), CVNTheme::indigo());
}

TEST_F(SidebarView, RowsTheModeTakesAwayMoveNoSelection) {
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::pro; });
    makeView();
    clickRow(6);
    ASSERT_EQ(state->selectedSection(), SidebarSection::automations);
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::simple; });
    test::settleEvents();
    EXPECT_EQ(state->selectedSection(), SidebarSection::automations);
    EXPECT_FALSE(view->list()->selectionModel()->hasSelection());
    for (int row = 0; row < 8; ++row) EXPECT_NE(view->iconColor(row), CVNTheme::indigo()) << row;
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::pro; });
    EXPECT_EQ(state->selectedSection(), SidebarSection::automations);
    EXPECT_EQ(view->iconColor(6), CVNTheme::indigo());
}

// Permissions × closed: the banner shows only while one is missing and it was not closed.
TEST_F(SidebarView, TheBannerShowsWhileAPermissionIsMissingAndItWasNotClosed) {
    struct Case {
        bool accessibility, tapPermitted, closed, shown;
    };
    for (Case c : {Case{true, true, false, false}, Case{false, true, false, true}, Case{false, false, false, true},
                   Case{true, true, true, false}, Case{false, true, true, false}, Case{false, false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.accessibility << c.tapPermitted << c.closed);
        setPermissions(c.accessibility, c.tapPermitted);
        state->setDismissedPermissionBanner(false);
        state->refreshPermissionsAndRestartTapIfReady();
        state->eventTapManager().stop();
        state->handleTapStatusChanged(false);
        state->refreshPermissionsAndRestartTapIfReady();
        if (!view) makeView();
        if (c.closed) view->bannerCloseButton()->click();
        test::settleEvents();
        EXPECT_EQ(view->banner()->isVisible(), c.shown);
    }
}

TEST_F(SidebarView, TheBannerWithOneMissingOpensOnboarding) {
    setPermissions(false, true);
    state->refreshPermissionsAndRestartTapIfReady();
    makeView();
    ASSERT_TRUE(view->banner()->isVisible());
    EXPECT_EQ(view->bannerButton()->text(), "Permissions Needed");
    QTest::mouseClick(view->bannerButton(), Qt::LeftButton);
    EXPECT_TRUE(state->showOnboardingSheet());
    EXPECT_TRUE(view->banner()->isVisible());
}

TEST_F(SidebarView, TheBannerAfterBothWereGrantedOpensNothingAndStartsTheTap) {
    state->eventTapManager().stop();
    state->handleTapStatusChanged(false);
    setPermissions(false, false);
    state->refreshPermissionsAndRestartTapIfReady();
    ASSERT_FALSE(state->eventTapManager().isRunning());
    makeView();
    ASSERT_TRUE(view->banner()->isVisible());
    // Granted in the system's settings; the poll has not come round yet.
    setPermissions(true, true);
    QTest::mouseClick(view->bannerButton(), Qt::LeftButton);
    test::settleEvents();
    EXPECT_FALSE(state->showOnboardingSheet());
    EXPECT_TRUE(state->eventTapManager().isRunning());
    EXPECT_FALSE(view->banner()->isVisible());
}

TEST_F(SidebarView, AfterTheCloseButtonAWithdrawnPermissionKeepsTheBannerHidden) {
    setPermissions(false, true);
    state->refreshPermissionsAndRestartTapIfReady();
    makeView();
    ASSERT_TRUE(view->banner()->isVisible());
    QTest::mouseClick(view->bannerCloseButton(), Qt::LeftButton);
    EXPECT_FALSE(view->banner()->isVisible());
    setPermissions(true, true);
    executor.advance(AppState::kPermissionPollInterval);
    setPermissions(false, false);
    executor.advance(AppState::kPermissionPollInterval);
    test::settleEvents();
    EXPECT_FALSE(state->permissionStatus().accessibilityGranted);
    EXPECT_FALSE(view->banner()->isVisible());
}

// What a person sees: the column in pro mode with Automations chosen and the banner, both languages, both schemes.
TEST_F(SidebarView, PicturesOfTheSidebarWithItsBanner) {
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::pro; });
    setPermissions(false, true);
    state->refreshPermissionsAndRestartTapIfReady();
    makeView();
    clickRow(6);
    ASSERT_TRUE(view->banner()->isVisible());
    std::vector<std::string> paths = pictures("sidebar", "pro-banner");
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(QImage(QString::fromStdString(paths[3])).size(), QSize(235, 640));
    EXPECT_TRUE(test::unnamedControls(*view).empty());
}

}  // namespace
}  // namespace sidebar_view_tests
}  // namespace cvn
