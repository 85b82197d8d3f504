// The smart presets page drawn offscreen over its twin: the pack cards and their switches, the file buttons with
// an injected chooser, the banner's two looks, names and pictures.
#include "Corvane/Windows/SmartPresetsView.hpp"

#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/SmartPresets.hpp"
#include "Corvane/App/Pages/SmartPresetsPageModel.hpp"
#include "Corvane/Kit/AdaptiveGridLayout.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/StatusLine.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/PageTestSupport.hpp"

namespace cvn {
namespace {

struct SmartPresetsPageView : test::PageFixture<SmartPresetsPageModel, SmartPresetsView> {
    std::optional<std::filesystem::path> chosen;
    int asked = 0;

    SmartPresetsView& make(QSize size = {840, 640}) {
        makePage(size);
        page->setFileChooser([this](QWidget*, SmartPresetsView::FileDialog) {
            ++asked;
            return chosen;
        });
        return *page;
    }
    void settle() {
        executor.runUntilIdle();
        test::settleEvents();
    }
};

TEST_F(SmartPresetsPageView, CardsFollowTheCatalogueAndTheirSwitchesApplyAndRemove) {
    make();
    const auto& packs = SmartPresetCatalog::allPacks();
    ASSERT_EQ(page->packCards().size(), packs.size());
    for (std::size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(page->packCards()[i]->id(), packs[i].id);
        EXPECT_EQ(page->packCards()[i]->countLabel()->text(),
                  QString("%1 curated rules").arg(packs[i].rules.size()));
        EXPECT_FALSE(page->packCards()[i]->card()->highlightBorder());
    }
    EXPECT_EQ(page->grid()->minimumColumnWidth(), 320);
    PackCardView* first = page->packCards().front();
    panels.hud->shows.clear();
    first->toggle()->click();
    settle();
    EXPECT_TRUE(SmartPresetCatalog::isPackActive(packs[0].id, store->configuration()));
    EXPECT_TRUE(first->card()->highlightBorder());
    ASSERT_EQ(panels.hud->shows.size(), 1u);
    EXPECT_EQ(panels.hud->shows[0].subtitle, "Preset Activated");
    first->toggle()->click();
    settle();
    EXPECT_FALSE(SmartPresetCatalog::isPackActive(packs[0].id, store->configuration()));
    EXPECT_FALSE(first->card()->highlightBorder());
    EXPECT_EQ(panels.hud->shows.size(), 1u);
    EXPECT_FALSE(page->bannerCard()->isVisible()) << "the switches write no banner";
}

TEST_F(SmartPresetsPageView, TheBannerIsACheckForSuccessAndAnAmberWarningForFailure) {
    make();
    EXPECT_FALSE(page->bannerCard()->isVisible());
    chosen = folder / "Out.cvnpreset";
    page->exportButton()->click();
    settle();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(page->bannerCard()->isVisible());
    EXPECT_TRUE(page->bannerCard()->highlightBorder());
    EXPECT_EQ(page->banner()->label()->text(), "Exported preset to Out.cvnpreset");
    EXPECT_EQ(page->banner()->symbol()->name(), StatusLine::kSuccessSymbol);
    EXPECT_EQ(page->banner()->symbol()->color(), CVNTheme::emerald());

    // A cancelled dialog leaves it as it was.
    chosen.reset();
    page->importButton()->click();
    settle();
    EXPECT_EQ(page->banner()->label()->text(), "Exported preset to Out.cvnpreset");

    std::ofstream(folder / "empty.cvnpreset").flush();
    chosen = folder / "empty.cvnpreset";
    page->importButton()->click();
    settle();
    EXPECT_EQ(page->banner()->label()->text(), "Import failed: Invalid .cvnpreset file");
    EXPECT_EQ(page->banner()->symbol()->name(), StatusLine::kFailureSymbol);
    EXPECT_EQ(page->banner()->symbol()->color(), CVNTheme::amber());
}

TEST_F(SmartPresetsPageView, EveryControlIsNamedAndEverySymbolIsKnown) {
    make({840, 1400});
    chosen = folder / "Out.cvnpreset";
    page->exportButton()->click();
    settle();
    EXPECT_EQ(test::unnamedControls(*page), std::vector<std::string>{});
    for (auto* symbol : page->findChildren<SymbolView*>()) EXPECT_TRUE(SymbolIcons::has(symbol->name())) << symbol->name();
    for (const char* named : {"square.and.arrow.up", "square.and.arrow.down", StatusLine::kSuccessSymbol,
                              StatusLine::kFailureSymbol})
        EXPECT_TRUE(SymbolIcons::has(named)) << named;
    for (const auto& pack : SmartPresetCatalog::allPacks()) EXPECT_TRUE(SymbolIcons::has(pack.sfSymbol)) << pack.sfSymbol;
    EXPECT_EQ(page->packCards().front()->toggle()->accessibleName().toStdString(),
              SmartPresetCatalog::allPacks().front().title);
}

TEST_F(SmartPresetsPageView, Pictures) {
    make({860, 1350});
    edit([](CVNConfiguration& c) { SmartPresetCatalog::apply("developer-pro", c); });
    chosen = folder / "Out.cvnpreset";
    page->exportButton()->click();
    settle();
    EXPECT_EQ(pictures("smart-presets", "exported").size(), 4u);
    std::filesystem::create_directories(folder / "Taken.cvnpreset");
    chosen = folder / "Taken.cvnpreset";
    page->exportButton()->click();
    settle();
    EXPECT_EQ(pictures("smart-presets", "export-failed").size(), 4u);
}

}  // namespace
}  // namespace cvn
