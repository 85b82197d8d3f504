// The floating menus page drawn offscreen over its twin: sector rows and their buttons, a title typed into a field
// that keeps its focus, the delay slider, the recorder leaving with the window, the previews, names and pictures.
#include "Corvane/Windows/FloatingMenusView.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/Authoring/ShortcutRecorderModel.hpp"
#include "Corvane/App/Pages/FloatingMenusPageModel.hpp"
#include "Corvane/Authoring/ShortcutRecorderView.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/SteppedSlider.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/PageTestSupport.hpp"

namespace cvn {
namespace {

std::vector<RadialSector> sectors(std::size_t count) {
    std::vector<RadialSector> made;
    for (std::size_t i = 0; i < count; ++i)
        made.push_back({Uuid::random(), "S" + std::to_string(i), "doc.on.clipboard", "#10B981",
                        ActionKind::snapWindow(SnapLayout::leftHalf)});
    return made;
}

struct FloatingMenusPageView : test::PageFixture<FloatingMenusPageModel, FloatingMenusView> {
    void withSectors(std::size_t count) {
        edit([count](CVNConfiguration& c) { c.floatingMenuConfig.radialSectors = sectors(count); });
        executor.runUntilIdle();
    }
    void settle() {
        executor.runUntilIdle();
        test::settleEvents();
    }
    std::size_t rows() const { return page->sectorRows().size(); }
    bool anyTrashEnabled() const {
        for (SectorRowView* row : page->sectorRows())
            if (row->deleteButton()->isEnabled()) return true;
        return false;
    }
};

TEST_F(FloatingMenusPageView, SectorRowsFollowTheListAndItsLimits) {
    struct Row {
        const char* name;
        std::size_t before;
        bool add, remove;
        std::size_t after;
        bool addEnabled, trashEnabled;
    };
    const Row table[] = {
        {"seven, Add", 7, true, false, 8, false, true},
        {"nine from a file", 9, false, false, 9, false, true},
        {"four, delete", 4, false, true, 3, true, false},
        {"two", 2, false, false, 2, true, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        page.reset();
        withSectors(row.before);
        makePage();
        ASSERT_EQ(rows(), row.before);
        if (row.add) page->addSectorButton()->click();
        if (row.remove) page->sectorRows().front()->deleteButton()->click();
        settle();
        EXPECT_EQ(rows(), row.after);
        EXPECT_EQ(store->configuration().floatingMenuConfig.radialSectors.size(), row.after);
        EXPECT_EQ(page->sectorsHeader()->text(), QString("Radial Sectors (%1)").arg(row.after));
        EXPECT_EQ(page->addSectorButton()->isEnabled(), row.addEnabled);
        EXPECT_EQ(anyTrashEnabled(), row.trashEnabled);
    }
}

TEST_F(FloatingMenusPageView, AddOnAnEmptyListShowsTheNewSector) {
    withSectors(0);
    makePage();
    EXPECT_EQ(page->sectorsHeader()->text(), "Radial Sectors (0)");
    page->addSectorButton()->click();
    settle();
    EXPECT_EQ(page->sectorsHeader()->text(), "Radial Sectors (1)");
    ASSERT_EQ(rows(), 1u);
    SectorRowView* row = page->sectorRows().front();
    EXPECT_EQ(row->dotColor(), QColor("#6366F1"));
    EXPECT_EQ(row->symbol(), "rectangle.inset.filled");
    EXPECT_EQ(row->titleField()->text(), "Maximize");
    EXPECT_EQ(row->summary()->text(), "Snap: Almost Maximize");
    EXPECT_EQ(row->titleField()->placeholderText(), "Title");
}

TEST_F(FloatingMenusPageView, TypingATitleKeepsTheFieldItsFocusAndItsCursor) {
    withSectors(4);
    makePage();
    page->activateWindow();
    SectorRowView* row = page->sectorRows()[1];
    QLineEdit* field = row->titleField();
    field->setFocus();
    settle();
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(store->configuration().floatingMenuConfig.radialSectors[1].title, "") << "clearing stores an empty title";
    const int before = page->refreshCount();
    const QString typed = "Abc";
    for (int i = 0; i < typed.size(); ++i) {
        QTest::keyClicks(field, typed.mid(i, 1));
        settle();
        EXPECT_EQ(page->sectorRows()[1], row) << "the row was not rebuilt";
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->cursorPosition(), i + 1);
        EXPECT_EQ(field->text(), typed.left(i + 1));
    }
    EXPECT_GE(page->refreshCount() - before, 3) << "each letter was one write and one refresh";
    EXPECT_EQ(store->configuration().floatingMenuConfig.radialSectors[1].title, "Abc");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(store->configuration().floatingMenuConfig.radialSectors[1].title, "");
}

TEST_F(FloatingMenusPageView, TheDelaySliderStoresItsEndsAndShowsTheStoredValue) {
    makePage();
    EXPECT_EQ(page->delayText()->text(), "220 ms");
    page->delaySlider()->setFocus();
    QTest::keyClick(page->delaySlider(), Qt::Key_End);
    settle();
    EXPECT_EQ(store->configuration().floatingMenuConfig.notchHoverDelayMs, 600);
    EXPECT_EQ(page->delayText()->text(), "600 ms");
    QTest::keyClick(page->delaySlider(), Qt::Key_Home);
    settle();
    EXPECT_EQ(store->configuration().floatingMenuConfig.notchHoverDelayMs, 80);
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.notchHoverDelayMs = 230; });
    settle();
    EXPECT_EQ(page->delayText()->text(), "230 ms");
}

TEST_F(FloatingMenusPageView, TheRecorderStopsWhenTheWindowClosesOrThePageGoes) {
    makePage();
    EXPECT_EQ(page->recorder()->model().text(), page->recorder()->model().shortcut().displayString());
    for (const char* exit : {"window closed", "page left"}) {
        SCOPED_TRACE(exit);
        if (!page) makePage();
        QTest::mouseClick(page->recorder(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(page->recorder()->model().isRecording());
        EXPECT_TRUE(tapRecords());
        if (exit == std::string("window closed")) {
            page->hide();
            settle();
            EXPECT_FALSE(page->recorder()->model().isRecording());
        } else {
            page.reset();
            twin.reset();
            settle();
        }
        EXPECT_FALSE(tapRecords());
        EXPECT_FALSE(state->shortcutCaptures().isCapturing());
        page.reset();
    }
}

TEST_F(FloatingMenusPageView, PreviewButtonsReachTheirPanels) {
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.radialMenuEnabled = false; });
    makePage();
    page->radialPreview()->click();
    EXPECT_TRUE(panels.radial->isPanelVisible());
    page->drawerPreview()->click();
    EXPECT_TRUE(panels.notch->isDrawerOpen());
    const int before = panels.contextualBar->toggles;
    page->appBarPreview()->click();
    EXPECT_EQ(panels.contextualBar->toggles, before + 1);
}

TEST_F(FloatingMenusPageView, EveryControlIsNamedAndEverySymbolIsKnown) {
    makePage({840, 1600});
    EXPECT_EQ(test::unnamedControls(*page), std::vector<std::string>{});
    for (auto* symbol : page->findChildren<SymbolView*>()) EXPECT_TRUE(SymbolIcons::has(symbol->name())) << symbol->name();
    for (SectorRowView* row : page->sectorRows()) EXPECT_TRUE(SymbolIcons::has(row->symbol())) << row->symbol();
    for (const char* named : {"trash", "circle.grid.cross.fill", "circle.grid.cross", "menubar.rectangle", "macwindow",
                              "cpu", "dock.arrow.up.rectangle", "sparkles.rectangle.stack", "keyboard",
                              "record.circle.fill", "rectangle.inset.filled"})
        EXPECT_TRUE(SymbolIcons::has(named)) << named;
    EXPECT_EQ(page->toggleRow(0)->toggle()->accessibleName(), "Enable Cursor Radial Menu");
    EXPECT_EQ(page->sectorRows().front()->deleteButton()->accessibleName(), "Delete Sector");
    EXPECT_EQ(page->delaySlider()->accessibleName(), "Hover Delay");
    setLanguage(AppLanguage::tr);
    EXPECT_EQ(test::unnamedControls(*page), std::vector<std::string>{});
    EXPECT_EQ(page->sectorRows().front()->deleteButton()->accessibleName(), QString::fromUtf8("Sektörü Sil"));
}

TEST_F(FloatingMenusPageView, ALongProfileNameEndsInAnEllipsisAndStaysWholeInItsTooltip) {
    makePage({840, 1600});
    bool sawLong = false;
    for (auto* name : page->findChildren<KitLabel*>("profileName")) {
        const QString whole = name->toolTip();
        EXPECT_EQ(name->accessibleName(), whole);
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width()) << whole.toStdString();
        if (name->text() != whole) {
            sawLong = true;
            EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
        }
    }
    EXPECT_TRUE(sawLong) << "the built-in browser profile's name is longer than its column";
}

TEST_F(FloatingMenusPageView, Pictures) {
    makePage({860, 1650});
    EXPECT_EQ(pictures("floating-menus", "page").size(), 4u);
}

}  // namespace
}  // namespace cvn
