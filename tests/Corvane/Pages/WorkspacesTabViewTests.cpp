#include "Corvane/Pages/WorkspacesTabView.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>

#include "Corvane/App/Pages/WorkspacesTabModel.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "PagesTestSupport.hpp"

namespace cvn {
namespace {

using Tab = WindowSnapPageModel::Tab;

struct WorkspacesTabPage : test::SnapPageTest {
    WorkspacesTabView& open() {
        makePage();
        chooseTab(Tab::workspaces);
        return *page->workspacesTab();
    }
    static WorkspaceSnapshot stored(std::string name, std::optional<std::int64_t> count = std::nullopt) {
        WorkspaceSnapshot s;
        s.id = Uuid::random();
        s.name = std::move(name);
        s.autoRestoreOnDisplayCount = count;
        return s;
    }
    QModelIndex rowIndex(WorkspacesTabView& tab, int row) { return tab.list()->model()->index(row, 0); }
    QRect controlRect(WorkspacesTabView& tab, int row, const QString& name) {
        for (const RowControl& c : tab.list()->controlsOf(rowIndex(tab, row)))
            if (c.name == name) return c.rect;
        return {};
    }
    void click(WorkspacesTabView& tab, int row, const QString& control) {
        QTest::mouseClick(tab.list()->viewport(), Qt::LeftButton, {}, controlRect(tab, row, control).center());
        settle();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const WorkspaceSnapshot& s : store->configuration().workspaceSnapshots) out.push_back(s.name);
        return out;
    }
};

TEST_F(WorkspacesTabPage, SavingNamesTrimsClearsAndAddsARow) {
    edit([](CVNConfiguration& c) { c.workspaceSnapshots = {stored("A"), stored("B")}; });
    WorkspacesTabView& tab = open();
    EXPECT_FALSE(tab.emptyCard()->isVisible());
    tab.saveButton()->click();
    settle();
    EXPECT_EQ(names().back(), "Workspace 3");
    ASSERT_EQ(tab.list()->model()->rowCount(), 3);
    EXPECT_EQ(rowIndex(tab, 2).data(Qt::AccessibleTextRole).toString(), "Workspace 3, 0 windows captured");

    QTest::keyClicks(tab.nameField(), " Coding ");
    QTest::keyClick(tab.nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(names().size(), 3u) << "Return in the field saves nothing";
    tab.saveButton()->click();
    settle();
    EXPECT_EQ(names().back(), "Coding");
    EXPECT_EQ(tab.nameField()->text(), "");
}

TEST_F(WorkspacesTabPage, ThePickerOpensAMenuThatStoresTheCount) {
    edit([](CVNConfiguration& c) { c.workspaceSnapshots = {stored("A"), stored("Five", 5)}; });
    WorkspacesTabView& tab = open();
    EXPECT_EQ(rowIndex(tab, 0).data(WorkspaceRowDelegate::kPickerTextRole).toString(), "Manual");
    EXPECT_EQ(rowIndex(tab, 1).data(WorkspaceRowDelegate::kPickerTextRole).toString(), "") << "5 is not offered";

    click(tab, 0, "autoRestore");
    QMenu* menu = tab.lastPickerMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[2]->text(), "2 Displays");
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    menu->actions()[2]->trigger();
    menu->close();
    settle();
    EXPECT_EQ(store->configuration().workspaceSnapshots[0].autoRestoreOnDisplayCount, 2);
    EXPECT_EQ(rowIndex(tab, 0).data(WorkspaceRowDelegate::kPickerTextRole).toString(), "2 Displays");

    tab.openPicker(rowIndex(tab, 1).data(KitRoles::rowId).toString());
    ASSERT_NE(tab.lastPickerMenu(), nullptr);
    for (QAction* action : tab.lastPickerMenu()->actions()) EXPECT_FALSE(action->isChecked()) << "no choice for 5";
    tab.lastPickerMenu()->actions()[0]->trigger();
    tab.lastPickerMenu()->close();
    settle();
    EXPECT_FALSE(store->configuration().workspaceSnapshots[1].autoRestoreOnDisplayCount) << "Manual removes it";
}

TEST_F(WorkspacesTabPage, RestoreAndDeleteActOnTheirOwnRows) {
    edit([](CVNConfiguration& c) { c.workspaceSnapshots = {stored("Same"), stored("Same")}; });
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    WorkspacesTabView& tab = open();
    click(tab, 1, "restore");
    ASSERT_FALSE(panels.hud->shows.empty());
    EXPECT_EQ(panels.hud->shows.back(), (test::HUDShow{"Same", "0 windows restored", "rectangle.3.group.fill"}));

    const Uuid second = store->configuration().workspaceSnapshots[1].id;
    tab.list()->setCurrentIndex(rowIndex(tab, 0));
    tab.list()->setFocus();
    QTest::keyClick(tab.list(), Qt::Key_Delete);
    settle();
    ASSERT_EQ(store->configuration().workspaceSnapshots.size(), 1u);
    EXPECT_EQ(store->configuration().workspaceSnapshots[0].id, second);
    click(tab, 0, "delete");
    EXPECT_TRUE(store->configuration().workspaceSnapshots.empty());
    EXPECT_TRUE(tab.emptyCard()->isVisible());
    EXPECT_FALSE(tab.list()->isVisible());
}

}  // namespace
}  // namespace cvn
