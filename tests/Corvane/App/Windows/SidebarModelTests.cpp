// The sidebar's twin: the sections each mode lists, rows that change only where the mode, the language or the
// selection changed them, the badge, and the permission banner with its two buttons.
#include <gtest/gtest.h>

#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Windows/SidebarModel.hpp"

namespace cvn {
namespace {

using test::LaunchedAppStateTest;

std::vector<std::string> rowTitles(const SidebarModel& model) {
    std::vector<std::string> out;
    for (const SidebarRow& row : model.rows().rows()) out.push_back(row.title);
    return out;
}

struct SidebarModelTest : LaunchedAppStateTest {
    void SetUp() override {
        makeStore();
        edit([](CVNConfiguration& c) {
            c.preferences.hasCompletedOnboarding = true;
            c.preferences.uiMode = UIMode::simple;
        });
    }
};

TEST(SidebarSections, SimpleModeLeavesOutTheFloatingMenusAndTheAutomations) {
    using S = SidebarSection;
    EXPECT_EQ(visibleSections(UIMode::pro), std::vector<S>(kAllSidebarSections.begin(), kAllSidebarSections.end()));
    EXPECT_EQ(visibleSections(UIMode::simple),
              (std::vector<S>{S::dashboard, S::trackpadMouse, S::keyboard, S::windowSnap, S::clipboard, S::smartPresets,
                              S::aiEcosystem, S::settings}));
}

TEST_F(SidebarModelTest, AModeChangeInsertsOrRemovesTheTwoRowsInTheirPlacesAndNothingElse) {
    makeState();
    SidebarModel model(*state);
    ASSERT_EQ(model.rows().size(), 8u);
    std::vector<ListChange> seen;
    ScopedObserver watching = model.rows().observeChanges([&](ListChanges::Phase phase, ListChange change) {
        if (phase == ListChanges::Phase::after) seen.push_back(change);
    });
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::pro; });
    ASSERT_EQ(model.rows().size(), 10u);
    EXPECT_EQ(model.rows()[5].title, "Floating Menus");
    EXPECT_EQ(model.rows()[6].title, "Automations");
    EXPECT_EQ(seen, (std::vector<ListChange>{{ListChange::Kind::inserted, 5, 1}, {ListChange::Kind::inserted, 6, 1}}));

    seen.clear();
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::simple; });
    EXPECT_EQ(seen, (std::vector<ListChange>{{ListChange::Kind::removed, 6, 1}, {ListChange::Kind::removed, 5, 1}}));
    // A change elsewhere in the document changes no row.
    seen.clear();
    edit([](CVNConfiguration& c) { c.preferences.showHUD = !c.preferences.showHUD; });
    EXPECT_TRUE(seen.empty());
}

TEST_F(SidebarModelTest, TheSelectionMarksOneRowAndAHiddenSectionMarksNone) {
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::pro; });
    makeState();
    SidebarModel model(*state);
    EXPECT_EQ(model.selectedRow(), 0u);
    model.select(6);
    EXPECT_EQ(state->selectedSection(), SidebarSection::automations);
    EXPECT_EQ(model.selectedRow(), 6u);
    EXPECT_FALSE(model.rows()[0].isSelected);
    model.select(42);  // out of range: nothing
    EXPECT_EQ(state->selectedSection(), SidebarSection::automations);

    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::simple; });
    EXPECT_EQ(state->selectedSection(), SidebarSection::automations);
    EXPECT_FALSE(model.selectedRow());
    for (const SidebarRow& row : model.rows().rows()) EXPECT_FALSE(row.isSelected) << row.title;
    model.select(1);
    EXPECT_EQ(state->selectedSection(), SidebarSection::trackpadMouse);
    EXPECT_EQ(model.selectedRow(), 1u);
}

TEST_F(SidebarModelTest, TitlesAndTheBadgeFollowTheLanguageAndTheMode) {
    makeState();
    SidebarModel model(*state);
    int notices = 0;
    ScopedObserver watching = model.observeChanges([&] { ++notices; });
    EXPECT_EQ(model.modeBadge(), "ESSENTIALS");
    EXPECT_EQ(model.appName(), "Corvane");
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::pro; });
    EXPECT_EQ(model.modeBadge(), "PRO STUDIO");
    EXPECT_GE(notices, 1);
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_EQ(model.modeBadge(), "PRO STÜDYO");
    EXPECT_EQ(rowTitles(model).front(), "Genel Bakış");
    EXPECT_EQ(model.bannerTitle(), "İzin Gerekli");
    EXPECT_EQ(model.bannerCloseName(), "Bu Uyarıyı Gizle");
    edit([](CVNConfiguration& c) { c.preferences.uiMode = UIMode::simple; });
    EXPECT_EQ(model.modeBadge(), "TEMEL MOD");
}

// The banner: shown while a permission is missing and it was not closed.
TEST_F(SidebarModelTest, TheBannerShowsWhileAPermissionIsMissingUntilItIsClosed) {
    struct Case {
        bool accessibility, tapPermitted, dismissed, shown;
    };
    // Without window control, input watching is the tap's own say; window control counts for both.
    for (Case c : {Case{true, true, false, false}, Case{false, true, false, true}, Case{false, false, false, true},
                   Case{true, true, true, false}, Case{false, true, true, false}, Case{false, false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.accessibility << c.tapPermitted << c.dismissed);
        setPermissions(c.accessibility, c.tapPermitted);
        makeState();
        SidebarModel model(*state);
        if (c.dismissed) model.closeBanner();
        EXPECT_EQ(model.isBannerShown(), c.shown);
        EXPECT_EQ(state->dismissedPermissionBanner(), c.dismissed);
        state.reset();
    }
}

TEST_F(SidebarModelTest, TheBannerOpensOnboardingWhileOneIsMissingAndOtherwiseStartsTheTap) {
    setPermissions(false, false);
    launch();
    SidebarModel model(*state);
    ASSERT_TRUE(model.isBannerShown());
    ASSERT_FALSE(state->eventTapManager().isRunning());
    // Input watching granted meanwhile, window control still missing: onboarding opens, the tap starts.
    desktop.input().setTapPermitted(true);
    model.clickBanner();
    EXPECT_TRUE(state->showOnboardingSheet());
    EXPECT_TRUE(state->eventTapManager().isRunning());
    EXPECT_TRUE(model.isBannerShown());
}

TEST_F(SidebarModelTest, TheBannerOpensNothingOnceBothAreGranted) {
    setPermissions(false, false);
    launch();
    SidebarModel model(*state);
    ASSERT_FALSE(state->eventTapManager().isRunning());
    setPermissions(true, true);
    model.clickBanner();
    EXPECT_FALSE(state->showOnboardingSheet());
    EXPECT_TRUE(state->eventTapManager().isRunning());
    EXPECT_FALSE(model.isBannerShown());
}

TEST_F(SidebarModelTest, AClosedBannerStaysHiddenWhenAPermissionIsWithdrawn) {
    setPermissions(true, true);
    launch();
    SidebarModel model(*state);
    EXPECT_FALSE(model.isBannerShown());
    model.closeBanner();
    setPermissions(false, false);
    executor.advance(AppState::kPermissionPollInterval * 2);
    EXPECT_FALSE(state->permissionStatus().accessibilityGranted);
    EXPECT_FALSE(model.isBannerShown());
}

}  // namespace
}  // namespace cvn
