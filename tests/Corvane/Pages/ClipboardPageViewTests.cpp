#include "Corvane/Pages/ClipboardPageView.hpp"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"
#include "Corvane/App/Pages/ClipboardPageModel.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Pages/ClipboardHistoryList.hpp"
#include "Corvane/PageTestSupport.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

struct ClipboardPageViewTest : test::PageFixture<ClipboardPageModel, ClipboardPageView> {
    int stored = 0;

    static Date now() { return Date{} + std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch()); }

    ClipboardEntry add(ClipboardItemKind kind, std::string text, bool pinned = false,
                       std::optional<std::string> colorHex = std::nullopt,
                       std::optional<std::string> imagePath = std::nullopt) {
        ClipboardEntry entry(Uuid::random(), kind, std::move(text), std::nullopt, std::move(imagePath),
                             std::move(colorHex), {}, std::nullopt, std::string("Editor"),
                             now() - std::chrono::minutes(90) + std::chrono::minutes(stored++), pinned, {});
        EXPECT_TRUE(state->clipboardDatabase()->insertOrBump(entry, 0));
        return entry;
    }
    ClipboardPageView& open() {
        makePage({900, 760});
        settle();
        return *page;
    }
    void settle() {
        ASSERT_TRUE(executor.runUntil([&] { return twin->hasLoaded(); }, test::kRealTimeout));
        test::settleEvents();
    }
    std::string imageFile() {
        const auto path = std::filesystem::temp_directory_path() / "cvn-clipboard-page-view.png";
        QImage image(320, 480, QImage::Format_RGB32);
        image.fill(QColor(0x22, 0x99, 0xCC));
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.string();
    }
};

TEST_F(ClipboardPageViewTest, EmptyHistoryShowsTheEmptyStateAndEveryControlIsNamed) {
    auto& view = open();
    EXPECT_FALSE(view.historyList()->isVisible());
    EXPECT_TRUE(view.emptyLabel()->isVisible());
    EXPECT_FALSE(view.pasteButton()->isVisible());
    EXPECT_EQ(view.filterPills().size(), 7u);
    EXPECT_EQ(view.actionPills().size(), 10u);
    // On and off read apart: the pills' checks follow the twin, and an on pill is filled differently.
    const auto actions = twin->actionPills();
    int on = 0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(view.actionPills()[i]->isChecked(), actions[i].isOn) << actions[i].title;
        on += actions[i].isOn ? 1 : 0;
    }
    EXPECT_EQ(on, 7);
    EXPECT_TRUE(view.filterPills()[0]->isChecked());
    EXPECT_NE(view.filterPills()[0]->fillColor(), view.filterPills()[1]->fillColor());
    EXPECT_TRUE(test::unnamedControls(view).empty()) << ::testing::PrintToString(test::unnamedControls(view));
    EXPECT_EQ(pictures("clipboard", "empty").size(), 4u);
}

TEST_F(ClipboardPageViewTest, RowsDetailAndPinFollowTheTwin) {
    add(ClipboardItemKind::color, "#FF0000", false, std::string("#FF0000"));
    add(ClipboardItemKind::text, "first line\nsecond line");
    auto& view = open();
    ASSERT_EQ(view.historyModel()->rowCount(), 2);
    EXPECT_TRUE(view.historyList()->isVisible());
    // Nothing selected: the first row shows, none drawn highlighted.
    EXPECT_EQ(view.detailText()->toPlainText(), "first line\nsecond line");
    EXPECT_TRUE(view.detailText()->isReadOnly());
    EXPECT_FALSE(view.historyModel()->index(0).data(HistoryRoles::highlighted).toBool());
    EXPECT_TRUE(view.transformButton()->isVisible());
    EXPECT_EQ(view.transformButton()->text(), "Transform && Copy");
    EXPECT_EQ(view.historyModel()->index(0).data(HistoryRoles::detail).toString(), "Editor · 1 h ago");
    EXPECT_EQ(view.pinButton()->property("symbol").toString(), "pin.fill");
    EXPECT_TRUE(test::unnamedControls(view).empty()) << ::testing::PrintToString(test::unnamedControls(view));
    EXPECT_EQ(pictures("clipboard", "text").size(), 4u);

    QTest::mouseClick(view.pinButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(view.historyModel()->index(0).data(HistoryRoles::pinned).toBool());
    EXPECT_EQ(view.pinButton()->property("symbol").toString(), "pin.slash.fill");

    // The colour row by keyboard: Down then Return selects it; no transform for a colour.
    view.historyList()->setFocus();
    view.historyList()->setCurrentIndex(view.historyModel()->index(0));
    QTest::keyClick(view.historyList(), Qt::Key_Down);
    QTest::keyClick(view.historyList(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(view.historyModel()->index(1).data(HistoryRoles::highlighted).toBool());
    EXPECT_TRUE(view.detailSwatch()->isVisible());
    EXPECT_EQ(view.detailHex()->text(), "#FF0000");
    EXPECT_EQ(view.historyModel()->index(1).data(HistoryRoles::swatch).value<QColor>(), QColor(0xFF, 0, 0));
    EXPECT_FALSE(view.historyModel()->index(0).data(HistoryRoles::swatch).isValid());
    EXPECT_FALSE(view.transformButton()->isVisible());
    EXPECT_EQ(pictures("clipboard", "colour").size(), 4u);
}

TEST_F(ClipboardPageViewTest, ImageDetailIsAtMostTwoHundredFortyHighAndABadHexShowsIndigo) {
    add(ClipboardItemKind::color, "nonsense", false, std::string("nonsense"));
    add(ClipboardItemKind::image, "Image 320×480", false, std::nullopt, imageFile());
    auto& view = open();
    ASSERT_TRUE(view.detailImage()->isVisible());
    EXPECT_EQ(view.detailImage()->pixmap().height(), ClipboardPageView::kImageHeight);
    EXPECT_EQ(pictures("clipboard", "image").size(), 4u);
    twin->select(twin->entries()[1].id);
    settle();
    EXPECT_EQ(view.detailHex()->text(), "#6366F1");
    EXPECT_EQ(view.historyModel()->index(1).data(HistoryRoles::swatch).value<QColor>(), QColor(0x63, 0x66, 0xF1));
}

TEST_F(ClipboardPageViewTest, SearchPillsAndBarToggleReachTheTwin) {
    add(ClipboardItemKind::text, "foo bar");
    add(ClipboardItemKind::text, "other");
    auto& view = open();
    QTest::keyClicks(view.searchField(), "foo ba");
    settle();
    EXPECT_EQ(twin->searchQuery(), "foo ba");
    EXPECT_EQ(view.historyModel()->rowCount(), 1);
    EXPECT_EQ(view.searchField()->text(), "foo ba");

    PillButton* image = view.filterPills()[2 + 2];
    EXPECT_EQ(image->text(), "Image");
    QTest::mouseClick(image, Qt::LeftButton);
    settle();
    EXPECT_TRUE(image->isChecked());
    EXPECT_FALSE(view.filterPills()[0]->isChecked());

    EXPECT_TRUE(view.actionPills()[0]->parentWidget()->isVisible());
    twin->setBarEnabled(false);
    executor.runUntilIdle();
    test::settleEvents();
    EXPECT_FALSE(view.actionPills()[0]->parentWidget()->isVisible());
}

TEST_F(ClipboardPageViewTest, ScrollingTheListToItsEndReadsTheNextPagesUpToTheLimit) {
    for (int i = 0; i < 280; ++i) add(ClipboardItemKind::text, "entry " + std::to_string(i));
    auto& view = open();
    ASSERT_EQ(view.historyModel()->rowCount(), int(ClipboardPageModel::kPageSize));
    QScrollBar* bar = view.historyList()->verticalScrollBar();
    for (int pages = 2; pages * ClipboardPageModel::kPageSize <= ClipboardPageModel::kListLimit; ++pages) {
        bar->setValue(bar->maximum());
        const int expected = int(pages * ClipboardPageModel::kPageSize);
        ASSERT_TRUE(executor.runUntil(
            [&] {
                test::settleEvents();
                return view.historyModel()->rowCount() == expected;
            },
            test::kRealTimeout))
            << "page " << pages << ": " << view.historyModel()->rowCount() << " rows";
    }
    // At the limit the end of the list asks for nothing more.
    bar->setValue(bar->maximum());
    executor.runUntilIdle();
    test::settleEvents();
    EXPECT_EQ(view.historyModel()->rowCount(), int(ClipboardPageModel::kListLimit));
    EXPECT_FALSE(view.historyModel()->canFetchMore({}));
}

TEST_F(ClipboardPageViewTest, TheTransformMenuOpensFromItsButtonWithThirteenItemsAndCopiesTheChosenOne) {
    add(ClipboardItemKind::text, "not json {");
    auto& view = open();
    QStringList titles;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "transformMenu");
        for (QAction* action : menu->actions()) titles << action->text();
        for (QAction* action : menu->actions())
            if (action->text() == "JSON Pretty Print") action->trigger();
        menu->close();
    });
    QTest::mouseClick(view.transformButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(titles.size(), 13);
    EXPECT_EQ(desktop.pasteboard().string(), "not json {");
    ASSERT_FALSE(panels.hud->shows.empty());
    EXPECT_EQ(panels.hud->shows.back().title, "JSON Pretty Print");
}

TEST_F(ClipboardPageViewTest, RelativeTimesRedrawEveryThirtySecondsAndSymbolsExist) {
    auto& view = open();
    EXPECT_EQ(view.relativeTimeTimer()->interval(), 30'000);
    EXPECT_TRUE(view.relativeTimeTimer()->isActive());
    for (const char* name : {"pin.fill", "pin.slash.fill", "trash", "text.cursor", "doc.on.clipboard.fill"})
        EXPECT_TRUE(SymbolIcons::has(name)) << name;
}

}  // namespace
}  // namespace cvn
