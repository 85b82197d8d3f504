#include "Corvane/Pages/SnippetsTabView.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Corvane/App/Pages/ClipboardPageModel.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/PageTestSupport.hpp"
#include "Corvane/Pages/ClipboardPageView.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

struct SnippetsTabViewTest : test::PageFixture<ClipboardPageModel, ClipboardPageView> {
    SnippetsTabView& openSnippets() {
        makePage({900, 760});
        waitLoaded();
        twin->setTab(ClipboardTab::snippets);
        test::settleEvents();
        return *page->snippetsTab();
    }
    void waitLoaded() {
        EXPECT_TRUE(executor.runUntil([&] { return twin->hasLoaded(); }, test::kRealTimeout));
        test::settleEvents();
    }
    void settle() {
        executor.runUntilIdle();
        test::settleEvents();
    }
    const std::vector<SnippetItem>& stored() const { return store->configuration().snippets; }
};

TEST_F(SnippetsTabViewTest, TheFormAddsByKeysAndRefusesShortTriggersKeepingItsText) {
    auto& tab = openSnippets();
    EXPECT_TRUE(tab.isVisible());
    EXPECT_EQ(page->tabs()->currentIndex(), 1);
    EXPECT_EQ(tab.triggerField()->text(), ";");
    const std::size_t before = stored().size();

    // The bare default trigger is refused, the fields kept, the reason in amber under the form.
    QTest::keyClicks(tab.expansionField(), "Kind regards");
    QTest::mouseClick(tab.addButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(stored().size(), before);
    EXPECT_TRUE(tab.reasonLabel()->isVisible());
    EXPECT_EQ(tab.reasonLabel()->text(), "A trigger needs at least two characters besides blanks.");
    EXPECT_EQ(tab.reasonLabel()->textColor(), CVNTheme::amber());
    EXPECT_EQ(tab.expansionField()->text(), "Kind regards");
    EXPECT_EQ(pictures("clipboard", "snippets-refused").size(), 4u);

    QTest::keyClicks(tab.triggerField(), "sig");
    QTest::keyClick(tab.expansionField(), Qt::Key_Return);
    settle();
    ASSERT_EQ(stored().size(), before + 1);
    EXPECT_EQ(stored().back().trigger, ";sig");
    EXPECT_EQ(stored().back().title, ";sig");
    EXPECT_TRUE(stored().back().isEnabled);
    EXPECT_FALSE(tab.reasonLabel()->isVisible());
    EXPECT_EQ(tab.triggerField()->text(), ";");
    EXPECT_EQ(tab.expansionField()->text(), "");
    EXPECT_EQ(tab.listModel()->rowCount(), static_cast<int>(before + 1));
}

TEST_F(SnippetsTabViewTest, SpaceSwitchesDeleteRemovesByIdAndShortStoredTriggersWarn) {
    SnippetItem shortOne{Uuid::random(), ";", "Semicolon", "…", true};
    SnippetItem mail{Uuid::random(), ";mail", "Mail", "me@example.com", true};
    SnippetItem date{Uuid::random(), ";date", "Date", "{{date}}", false};
    edit([&](CVNConfiguration& c) { c.snippets = {shortOne, mail, date}; });
    auto& tab = openSnippets();
    ASSERT_EQ(tab.listModel()->rowCount(), 3);
    EXPECT_FALSE(tab.listModel()->index(0).data(SnippetRoles::warning).toString().isEmpty());
    EXPECT_TRUE(tab.listModel()->index(1).data(SnippetRoles::warning).toString().isEmpty());
    EXPECT_TRUE(test::unnamedControls(*page).empty()) << ::testing::PrintToString(test::unnamedControls(*page));
    EXPECT_EQ(pictures("clipboard", "snippets").size(), 4u);

    tab.list()->setFocus();
    tab.list()->setCurrentIndex(tab.listModel()->index(1));
    QTest::keyClick(tab.list(), Qt::Key_Space);
    settle();
    EXPECT_FALSE(stored()[1].isEnabled);
    EXPECT_TRUE(stored()[0].isEnabled);

    // The first goes elsewhere; Delete on the row that now shows Mail removes Mail.
    edit([&](CVNConfiguration& c) { c.snippets.erase(c.snippets.begin()); });
    test::settleEvents();
    ASSERT_EQ(tab.listModel()->rowCount(), 2);
    tab.list()->setCurrentIndex(tab.listModel()->index(0));
    QTest::keyClick(tab.list(), Qt::Key_Delete);
    settle();
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].id, date.id);
}

}  // namespace
}  // namespace cvn
