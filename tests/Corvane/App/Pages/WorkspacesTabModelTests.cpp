#include "Corvane/App/Pages/WorkspacesTabModel.hpp"

#include <gtest/gtest.h>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Pages/WindowSnapPageModel.hpp"

namespace cvn {
namespace {

struct WorkspacesTabTest : test::LaunchedAppStateTest {
    void SetUp() override { makeStore(); }
    std::unique_ptr<WindowSnapPageModel> page;

    WorkspacesTabModel& open() {
        setPermissions(true, true);
        if (!delegate) launch();
        page = std::make_unique<WindowSnapPageModel>(*state);
        return page->workspaces();
    }
    WorkspacesTabModel& tab() { return page->workspaces(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const WorkspaceSnapshot& s : store->configuration().workspaceSnapshots) out.push_back(s.name);
        return out;
    }
    // An application of the kind a capture keeps, with one window.
    AccessibilityElement editorWindow(Rect frame) {
        const ProcessId editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
        desktop.bringToFront(editor);
        AccessibilityElement window = desktop.openWindow(editor, {"Notes", frame});
        executor.runUntilIdle();
        return window;
    }
    static WorkspaceSnapshot stored(std::string name, std::optional<std::int64_t> count = std::nullopt) {
        WorkspaceSnapshot s;
        s.id = Uuid::random();
        s.name = std::move(name);
        s.autoRestoreOnDisplayCount = count;
        return s;
    }
    void TearDown() override {
        page.reset();
        LaunchedAppStateTest::TearDown();
    }
};

TEST_F(WorkspacesTabTest, AnEmptyNameTakesTheNextNumberAndATypedOneIsTrimmed) {
    edit([](CVNConfiguration& c) { c.workspaceSnapshots = {stored("A"), stored("B")}; });
    open();
    page->saveWorkspace();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "Workspace 3"}));
    EXPECT_EQ(page->workspaceName(), "");

    page->setWorkspaceName(" Coding \n");
    page->saveWorkspace();
    EXPECT_EQ(names().back(), "Coding");
    EXPECT_EQ(page->workspaceName(), "") << "the field is cleared";
    page->setWorkspaceName("  \t ");
    page->saveWorkspace();
    EXPECT_EQ(names().back(), "Workspace 5") << "blanks alone count as empty";
}

TEST_F(WorkspacesTabTest, TheNumberIsTheCountPlusOneSoNamesMayRepeat) {
    edit([](CVNConfiguration& c) {
        c.workspaceSnapshots = {stored("Workspace 1"), stored("Workspace 2"), stored("Workspace 3")};
    });
    open();
    ASSERT_TRUE(tab().remove(store->configuration().workspaceSnapshots[0].id));
    page->saveWorkspace();
    EXPECT_EQ(names(), (std::vector<std::string>{"Workspace 2", "Workspace 3", "Workspace 3"}));
    ASSERT_EQ(tab().rows().size(), 3u);
    EXPECT_EQ(tab().rows()[2].name, "Workspace 3");
}

TEST_F(WorkspacesTabTest, ASaveWithNoEligibleWindowStillAddsARow) {
    open();
    page->saveWorkspace();
    ASSERT_EQ(tab().rows().size(), 1u);
    EXPECT_EQ(tab().windowsLine(tab().rows()[0]), "0 windows captured");
    EXPECT_FALSE(tab().rows()[0].autoRestoreOnDisplayCount);
}

TEST_F(WorkspacesTabTest, TheAutoRestorePickerStoresTheCountAndShowsOnlyWhatItOffers) {
    edit([](CVNConfiguration& c) { c.workspaceSnapshots = {stored("A"), stored("B", 5)}; });
    open();
    EXPECT_EQ(tab().autoRestoreItems(),
              (std::vector<std::string>{"Manual", "1 Display", "2 Displays", "3 Displays"}));
    const Uuid a = tab().rows()[0].id;
    ASSERT_TRUE(tab().chooseAutoRestore(a, 2));
    EXPECT_EQ(store->configuration().workspaceSnapshots[0].autoRestoreOnDisplayCount, 2);
    EXPECT_EQ(WorkspacesTabModel::autoRestoreItem(tab().rows()[0].autoRestoreOnDisplayCount), 2);
    ASSERT_TRUE(tab().chooseAutoRestore(a, 0));
    EXPECT_FALSE(store->configuration().workspaceSnapshots[0].autoRestoreOnDisplayCount) << "Manual: absent";
    EXPECT_EQ(WorkspacesTabModel::autoRestoreItem(std::nullopt), 0);
    EXPECT_EQ(WorkspacesTabModel::autoRestoreItem(5), std::nullopt) << "a stored 5 shows no choice";
    EXPECT_EQ(store->configuration().workspaceSnapshots[1].autoRestoreOnDisplayCount, 5) << "and stays";
    EXPECT_FALSE(tab().chooseAutoRestore(a, 4));
}

TEST_F(WorkspacesTabTest, SaveThenRestoreTellsHowManyMovedInEnglishUnderTurkish) {
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    open();
    const AccessibilityElement window = editorWindow({{200, 150}, {700, 500}});
    page->setWorkspaceName("Coding");
    page->saveWorkspace();
    ASSERT_EQ(tab().rows().size(), 1u);
    EXPECT_EQ(tab().rows()[0].windows.size(), 1u);
    desktop.moveWindow(window, {{20, 30}, {500, 400}});
    ASSERT_TRUE(tab().restore(tab().rows()[0].id));
    EXPECT_EQ(*desktop.windowFrame(window), (Rect{{200, 150}, {700, 500}}));
    ASSERT_FALSE(panels.hud->shows.empty());
    EXPECT_EQ(panels.hud->shows.back(), (test::HUDShow{"Coding", "1 windows restored", "rectangle.3.group.fill"}));
    EXPECT_EQ(store->configuration().workspaceSnapshots.size(), 1u) << "restoring writes nothing";
}

TEST_F(WorkspacesTabTest, ARestoreThatMovesNothingStillSaysSo) {
    edit([](CVNConfiguration& c) {
        WorkspaceSnapshot s = stored("Gone");
        s.windows.push_back(SavedWindowLayout{Uuid::random(), "org.example.Missing", "Missing", "T", "X", 0, 0, 1, 1});
        c.workspaceSnapshots = {s};
    });
    open();
    ASSERT_TRUE(tab().restore(tab().rows()[0].id));
    EXPECT_EQ(panels.hud->shows.back(), (test::HUDShow{"Gone", "0 windows restored", "rectangle.3.group.fill"}));
}

TEST_F(WorkspacesTabTest, DeletingTheLastBringsBackTheEmptyCard) {
    edit([](CVNConfiguration& c) { c.workspaceSnapshots = {stored("Only")}; });
    open();
    int changes = 0;
    ScopedObserver watch = tab().observeChanges([&] { ++changes; });
    ASSERT_TRUE(tab().remove(tab().rows()[0].id));
    EXPECT_EQ(tab().rows().size(), 0u);
    EXPECT_TRUE(store->configuration().workspaceSnapshots.empty());
    EXPECT_GT(changes, 0);
}

TEST_F(WorkspacesTabTest, ARowActingAfterTheListChangedHitsItsOwnSnapshot) {
    edit([](CVNConfiguration& c) { c.workspaceSnapshots = {stored("Same"), stored("Same"), stored("Third")}; });
    open();
    const Uuid second = tab().rows()[1].id;
    const Uuid first = tab().rows()[0].id;
    // Elsewhere (a preset import, a sync pull) the first one goes.
    edit([](CVNConfiguration& c) { c.workspaceSnapshots.erase(c.workspaceSnapshots.begin()); });
    ASSERT_EQ(tab().rows().size(), 2u);
    ASSERT_TRUE(tab().chooseAutoRestore(second, 3));
    EXPECT_EQ(store->configuration().workspaceSnapshots[0].autoRestoreOnDisplayCount, 3);
    EXPECT_FALSE(store->configuration().workspaceSnapshots[1].autoRestoreOnDisplayCount);
    EXPECT_FALSE(tab().chooseAutoRestore(first, 1)) << "gone: nothing changes";
    EXPECT_FALSE(tab().remove(first));
    EXPECT_FALSE(tab().restore(first));
    ASSERT_TRUE(tab().remove(second));
    EXPECT_EQ(names(), (std::vector<std::string>{"Third"}));
}

TEST_F(WorkspacesTabTest, RowsFollowTheDocumentRangeByRange) {
    edit([](CVNConfiguration& c) { c.workspaceSnapshots = {stored("A"), stored("B")}; });
    open();
    std::vector<ListChange::Kind> kinds;
    ScopedObserver watch = tab().rows().observeChanges([&](ListChanges::Phase phase, ListChange change) {
        if (phase == ListChanges::Phase::after) kinds.push_back(change.kind);
    });
    page->saveWorkspace();
    tab().chooseAutoRestore(tab().rows()[0].id, 1);
    tab().remove(tab().rows()[1].id);
    EXPECT_EQ(kinds, (std::vector<ListChange::Kind>{ListChange::Kind::inserted, ListChange::Kind::changed,
                                                    ListChange::Kind::removed}));
}

}  // namespace
}  // namespace cvn
