#include "Corvane/Pages/WindowSnapView.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "Corvane/App/Pages/ZoneEditorModel.hpp"
#include "Corvane/Kit/AdaptiveGridLayout.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SteppedSlider.hpp"
#include "Corvane/Pages/CustomZoneEditorView.hpp"
#include "Corvane/Pages/SnapLayoutsTab.hpp"
#include "Corvane/Pages/ValueSlider.hpp"
#include "Corvane/Pages/WorkspacesTabView.hpp"
#include "PagesTestSupport.hpp"

namespace cvn {
namespace {

using Slider = WindowSnapPageModel::Slider;
using Tab = WindowSnapPageModel::Tab;
using Toggle = WindowSnapPageModel::Toggle;
using WindowSnapPageView = test::SnapPageTest;

TEST_F(WindowSnapPageView, EachTabChoiceBuildsItAfreshAndTheNameSurvives) {
    makePage();
    EXPECT_EQ(page->tabPicker()->width(), 420);
    ASSERT_NE(page->layoutsTab(), nullptr);
    chooseTab(Tab::customZones);
    ASSERT_NE(page->zoneEditor(), nullptr);
    EXPECT_EQ(page->layoutsTab(), nullptr);
    page->zoneEditor()->addButton()->click();
    test::settleEvents();
    EXPECT_TRUE(page->zoneEditor()->editorCard()->isVisible());

    chooseTab(Tab::workspaces);
    QTest::keyClicks(page->workspacesTab()->nameField(), "Coding");
    chooseTab(Tab::customZones);
    EXPECT_FALSE(page->zoneEditorModel()->selectedID()) << "the editor starts with nothing selected";
    EXPECT_FALSE(page->zoneEditor()->editorCard()->isVisible());
    chooseTab(Tab::workspaces);
    EXPECT_EQ(page->workspacesTab()->nameField()->text(), "Coding");
}

TEST_F(WindowSnapPageView, ValueTextsAndConditionalRowsFollowTheDocument) {
    edit([](CVNConfiguration& c) {
        c.windowSnapConfig.outerPadding = 7.5;
        c.windowSnapConfig.gapPadding = 1e300;
    });
    makePage({840, 2400});
    SnapLayoutsTab& tab = *page->layoutsTab();
    EXPECT_EQ(tab.sliderRow(Slider::outerMargin)->valueLabel()->text(), "7 px");
    EXPECT_EQ(tab.sliderRow(Slider::innerGap)->valueLabel()->text(), QString::fromUtf8("\xE2\x80\x94"));
    EXPECT_EQ(tab.sliderRow(Slider::innerGap)->slider()->value(), 32) << "the slider sits at its nearest end";
    EXPECT_EQ(store->configuration().windowSnapConfig.gapPadding, 1e300) << "and nothing is written";
    EXPECT_EQ(tab.sliderRow(Slider::masterRatio)->valueLabel()->text(), "55%");

    // Keys on the ratio slider move it a stop.
    SteppedSlider* ratio = tab.sliderRow(Slider::masterRatio)->slider();
    ratio->setFocus();
    QTest::keyClick(ratio, Qt::Key_Right);
    settle();
    EXPECT_DOUBLE_EQ(store->configuration().autoTilingConfig.masterRatio, 0.6);
    EXPECT_EQ(tab.sliderRow(Slider::masterRatio)->valueLabel()->text(), "60%");

    tab.modePicker()->segment(1)->click();
    settle();
    EXPECT_FALSE(tab.sliderRow(Slider::masterRatio)->isVisibleTo(page.get()));
    EXPECT_DOUBLE_EQ(store->configuration().autoTilingConfig.masterRatio, 0.6);

    EXPECT_FALSE(tab.sliderRow(Slider::dimOpacity)->isVisibleTo(page.get()));
    tab.toggleRow(Toggle::focusDimmer)->toggle()->click();
    settle();
    EXPECT_TRUE(tab.sliderRow(Slider::dimOpacity)->isVisibleTo(page.get()));
    EXPECT_EQ(tab.sliderRow(Slider::dimOpacity)->valueLabel()->text(), "38%");
    EXPECT_FALSE(tab.dimmerUnavailable()->isVisibleTo(page.get()));
    panels.focusDimmer->setCompositing(false);
    settle();
    EXPECT_TRUE(tab.dimmerUnavailable()->isVisibleTo(page.get()));
    EXPECT_EQ(tab.dimmerUnavailable()->text().toStdString(), language.t("notice.dimmerNeedsCompositor"));
}

TEST_F(WindowSnapPageView, PinsShowTheirBadgeAndButtonsUntilCloseAll) {
    makePage({840, 2400});
    SnapLayoutsTab& tab = *page->layoutsTab();
    EXPECT_FALSE(tab.pinBadge()->isVisibleTo(page.get()));
    EXPECT_FALSE(tab.unlockButton()->isVisibleTo(page.get()));
    panels.pins->setCount(2);
    settle();
    EXPECT_EQ(tab.pinBadge()->text(), "2 active pinned overlays");
    EXPECT_TRUE(tab.unlockButton()->isVisibleTo(page.get()));
    EXPECT_TRUE(tab.closeAllButton()->isVisibleTo(page.get()));
    tab.unlockButton()->click();
    EXPECT_EQ(panels.pins->unlocks, 1);
    tab.closeAllButton()->click();
    settle();
    EXPECT_FALSE(tab.pinBadge()->isVisibleTo(page.get()));
    EXPECT_FALSE(tab.unlockButton()->isVisibleTo(page.get()));
    EXPECT_FALSE(tab.closeAllButton()->isVisibleTo(page.get()));
    EXPECT_TRUE(tab.captureButton()->isVisibleTo(page.get()));
}

TEST_F(WindowSnapPageView, NineteenTilesInTwoColumnsOfTenAndSpaceSnaps) {
    const AccessibilityElement window = frontWindow({{300, 200}, {600, 400}});
    makePage({840, 2400});
    const auto& tiles = page->layoutsTab()->tiles();
    ASSERT_EQ(tiles.size(), 19u);
    EXPECT_EQ(tiles.front()->accessibleName(), "Left Half");
    EXPECT_EQ(tiles.back()->accessibleName(), "Restore Window Size");
    for (std::size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(tiles[i]->layout(), WindowSnapPageModel::tileLayouts()[i]);

    AdaptiveGridLayout* grid = page->layoutsTab()->tileGrid();
    const int width = 2 * 155 + 12 + 60;
    EXPECT_EQ(grid->columnsFor(width), 2);
    grid->setGeometry(QRect(0, 0, width, grid->heightForWidth(width)));
    std::set<int> columns, rows;
    for (SnapTile* tile : tiles) {
        columns.insert(tile->geometry().x());
        rows.insert(tile->geometry().y());
        EXPECT_GE(tile->geometry().height(), SnapTile::kMinimumHeight);
    }
    EXPECT_EQ(columns.size(), 2u);
    EXPECT_EQ(rows.size(), 10u);

    tiles.front()->setFocus();
    QTest::keyClick(tiles.front(), Qt::Key_Space);
    settle();
    EXPECT_LT(desktop.windowFrame(window)->width(), 1440 / 2.0 + 1);
    EXPECT_EQ(desktop.windowFrame(window)->origin.x, 8) << "the left half, inside the outer margin";
}

TEST_F(WindowSnapPageView, TurkishModesAndEnglishTileNames) {
    setLanguage(AppLanguage::tr);
    makePage({840, 2400});
    SegmentedControl* modes = page->layoutsTab()->modePicker();
    ASSERT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->segment(0)->text(), QString::fromUtf8("Ana + Yığın (Master-Stack)"));
    EXPECT_EQ(modes->segment(1)->text(), QString::fromUtf8("Eşit Sütunlar"));
    EXPECT_EQ(modes->segment(2)->text(), QString::fromUtf8("2×2 Izgara (Grid)"));
    EXPECT_EQ(page->layoutsTab()->tiles()[0]->accessibleName(), "Left Half");
    EXPECT_EQ(page->tabPicker()->segment(0)->text().toStdString(), language.t("snap.tabLayouts"));
    auto labels = page->layoutsTab()->toggleRow(Toggle::modifierMove)->textColumn()->findChildren<KitLabel*>();
    ASSERT_FALSE(labels.empty());
    EXPECT_TRUE(labels[0]->text().endsWith(" (Super+Alt)")) << labels[0]->text().toStdString();

    // Back to English: the layouts tab is made again in it.
    setLanguage(AppLanguage::en);
    EXPECT_EQ(page->layoutsTab()->modePicker()->segment(0)->text(), "Master + Stack");
}

TEST_F(WindowSnapPageView, EveryControlIsNamedAndEverySymbolIsKnown) {
    edit([](CVNConfiguration& c) { c.focusDimmerConfig.isEnabled = true; });
    makePage({840, 2400});
    panels.pins->setCount(1);
    settle();
    std::set<std::string> symbols;
    for (SnapLayout layout : WindowSnapPageModel::tileLayouts()) symbols.insert(WindowSnapPageModel::tileSymbol(layout));
    for (Tab tab : WindowSnapPageModel::tabs()) {
        chooseTab(tab);
        if (tab == Tab::customZones) {
            page->zoneEditor()->addButton()->click();
            test::settleEvents();
        }
        if (tab == Tab::workspaces) {
            page->workspacesTab()->saveButton()->click();
            test::settleEvents();
            symbols.insert({"rectangle.3.group.fill", "rectangle.3.group", "trash", "chevron.down"});
        }
        EXPECT_TRUE(test::unnamedControls(*page).empty())
            << static_cast<int>(tab) << ": " << (test::unnamedControls(*page).empty() ? "" : test::unnamedControls(*page)[0]);
        symbols = symbolsShown(symbols);
    }
    for (const std::string& name : symbols) {
        EXPECT_TRUE(inTable(name)) << name;
        EXPECT_TRUE(SymbolIcons::has(name)) << name;
    }
}

TEST_F(WindowSnapPageView, PicturesOfTheThreeTabs) {
    edit([](CVNConfiguration& c) {
        c.focusDimmerConfig.isEnabled = true;
        c.customSnapZones = buildZones(CustomSnapZonePreset::codingStudio, std::nullopt);
        c.customSnapZones.push_back(CustomSnapZone{Uuid::random(), "Wide", std::nullopt, 0.9, 0.1, 1.0, 0.3});
        WorkspaceSnapshot coding;
        coding.id = Uuid::random();
        coding.name = "Coding + Dual Monitor";
        coding.autoRestoreOnDisplayCount = 2;
        coding.windows.resize(3);
        WorkspaceSnapshot writing;
        writing.id = Uuid::random();
        writing.name = "Writing";
        c.workspaceSnapshots = {coding, writing};
    });
    makePage({900, 2300});
    panels.pins->setCount(2);
    settle();
    EXPECT_EQ(pictures("window-snap", "layouts").size(), 4u);

    page->resize(900, 820);
    chooseTab(Tab::customZones);
    page->zoneEditorModel()->click({0.95 * 700, 60}, {700, 240});
    test::settleEvents();
    EXPECT_EQ(pictures("window-snap", "zones").size(), 4u);

    chooseTab(Tab::workspaces);
    EXPECT_EQ(pictures("window-snap", "workspaces").size(), 4u);
}

}  // namespace
}  // namespace cvn
