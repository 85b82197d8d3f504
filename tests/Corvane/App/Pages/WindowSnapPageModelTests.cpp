#include "Corvane/App/Pages/WindowSnapPageModel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Pages/SnapValueText.hpp"
#include "Corvane/App/Pages/WorkspacesTabModel.hpp"
#include "Corvane/App/Pages/ZoneEditorModel.hpp"

namespace cvn {
namespace {

using Slider = WindowSnapPageModel::Slider;
using Tab = WindowSnapPageModel::Tab;
using Toggle = WindowSnapPageModel::Toggle;

struct WindowSnapPageTest : test::LaunchedAppStateTest {
    void SetUp() override { makeStore(); }
    std::unique_ptr<WindowSnapPageModel> model;
    int changes = 0;
    ScopedObserver watch;

    void open() {
        if (!delegate) launch();
        model = std::make_unique<WindowSnapPageModel>(*state);
        watch = model->observeChanges([this] { ++changes; });
    }
    void TearDown() override {
        watch = {};
        model.reset();
        LaunchedAppStateTest::TearDown();
    }
};

TEST(WindowSnapPageValues, TextsTruncateAfterRoundingAwayTheBinaryError) {
    struct Case {
        double value;
        const char* pixels;
        const char* percent;
    };
    const Case cases[] = {
        {8, "8 px", "800%"},         {7.5, "7 px", "750%"},     {0.55, "0 px", "55%"},
        {0.57, "0 px", "57%"},       {0.29, "0 px", "29%"},     {0.667, "0 px", "66%"},
        {0.45, "0 px", "45%"},       {-7.5, "-7 px", "-750%"},  {1e300, "\xE2\x80\x94", "\xE2\x80\x94"},
        {-1e300, "\xE2\x80\x94", "\xE2\x80\x94"},
        {std::numeric_limits<double>::quiet_NaN(), "\xE2\x80\x94", "\xE2\x80\x94"},
        {std::numeric_limits<double>::infinity(), "\xE2\x80\x94", "\xE2\x80\x94"},
        {1e9, "1000000000 px", "\xE2\x80\x94"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SnapValueText::pixels(c.value), c.pixels) << c.value;
        EXPECT_EQ(SnapValueText::percent(c.value), c.percent) << c.value;
    }
}

TEST(WindowSnapPageValues, EveryRatioAndDarknessStopReadsItsOwnPercent) {
    for (Slider slider : {Slider::masterRatio, Slider::dimOpacity}) {
        const SliderStops stops = WindowSnapPageModel::stops(slider);
        for (int tick = stops.firstTick; tick <= stops.lastTick; tick += stops.stepTicks) {
            // Built as a slider that adds steps to its minimum would build it, and as the kit's tick ÷ scale.
            const double added = stops.firstTick / stops.scale + ((tick - stops.firstTick) / stops.stepTicks) * 0.05;
            EXPECT_EQ(SnapValueText::percent(added), std::to_string(tick) + "%") << added;
            EXPECT_EQ(SnapValueText::percent(tick / stops.scale), std::to_string(tick) + "%");
        }
    }
    EXPECT_EQ(WindowSnapPageModel::stops(Slider::innerGap), (SliderStops{0, 32, 2, 1}));
    EXPECT_EQ(WindowSnapPageModel::stops(Slider::masterRatio), (SliderStops{35, 75, 5, 100}));
    EXPECT_EQ(WindowSnapPageModel::stops(Slider::dimOpacity), (SliderStops{15, 75, 5, 100}));
}

TEST_F(WindowSnapPageTest, SlidersShowTheStoredValuesAndAHugeOneAsADash) {
    edit([](CVNConfiguration& c) {
        c.windowSnapConfig.gapPadding = 8;
        c.windowSnapConfig.outerPadding = 7.5;
        c.autoTilingConfig.masterRatio = 0.55;
        c.focusDimmerConfig.dimOpacity = 0.38;
    });
    open();
    EXPECT_EQ(model->valueText(Slider::innerGap), "8 px");
    EXPECT_EQ(model->valueText(Slider::outerMargin), "7 px");
    EXPECT_EQ(model->valueText(Slider::masterRatio), "55%");
    EXPECT_EQ(model->valueText(Slider::dimOpacity), "38%");
    edit([](CVNConfiguration& c) { c.windowSnapConfig.gapPadding = 1e300; });
    EXPECT_EQ(model->valueText(Slider::innerGap), "\xE2\x80\x94");
    EXPECT_EQ(model->value(Slider::innerGap), 1e300) << "kept until the slider moves";
    model->setValue(Slider::innerGap, 12);
    EXPECT_EQ(store->configuration().windowSnapConfig.gapPadding, 12);
    EXPECT_EQ(model->valueText(Slider::innerGap), "12 px");
}

TEST_F(WindowSnapPageTest, ConditionalRowsHideWithoutLosingTheirValues) {
    open();
    model->setValue(Slider::masterRatio, 0.65);
    EXPECT_TRUE(model->showsRatioRow());
    model->chooseTilingMode(1);
    EXPECT_EQ(store->configuration().autoTilingConfig.mode, TilingLayoutMode::equalColumns);
    EXPECT_FALSE(model->showsRatioRow());
    EXPECT_EQ(store->configuration().autoTilingConfig.masterRatio, 0.65);
    model->chooseTilingMode(0);
    EXPECT_TRUE(model->showsRatioRow());
    EXPECT_EQ(model->valueText(Slider::masterRatio), "65%");
    model->chooseTilingMode(7);
    EXPECT_EQ(store->configuration().autoTilingConfig.mode, TilingLayoutMode::masterStack);

    model->setOn(Toggle::focusDimmer, true);
    model->setValue(Slider::dimOpacity, 0.5);
    EXPECT_TRUE(model->showsDarknessRow());
    model->setOn(Toggle::focusDimmer, false);
    EXPECT_FALSE(model->showsDarknessRow());
    EXPECT_EQ(store->configuration().focusDimmerConfig.dimOpacity, 0.5);
}

TEST_F(WindowSnapPageTest, SwitchesWriteTheirSections) {
    open();
    for (Toggle t : {Toggle::edgeSnapping, Toggle::modifierMove, Toggle::modifierResize, Toggle::magneticResize,
                     Toggle::autoTiling, Toggle::focusDimmer}) {
        const bool before = model->isOn(t);
        model->setOn(t, !before);
        EXPECT_EQ(model->isOn(t), !before);
    }
    const CVNConfiguration& c = store->configuration();
    EXPECT_FALSE(c.windowSnapConfig.edgeSnappingEnabled);
    EXPECT_FALSE(c.windowSnapConfig.modifierMoveEnabled);
    EXPECT_FALSE(c.windowSnapConfig.modifierResizeEnabled);
    EXPECT_FALSE(c.windowSnapConfig.magneticSiblingResizeEnabled);
    EXPECT_TRUE(c.autoTilingConfig.isEnabled);
    EXPECT_TRUE(c.focusDimmerConfig.isEnabled);
}

TEST_F(WindowSnapPageTest, ModifierSuffixesNameTheStoredChords) {
    open();
    EXPECT_EQ(model->toggleTitle(Toggle::modifierMove), "Modifier + Drag Anywhere to Move Window (Super+Alt)");
    EXPECT_EQ(model->toggleTitle(Toggle::modifierResize), "Modifier + Drag to Resize Window (Super+Alt+Shift)");
    EXPECT_EQ(model->toggleDescription(Toggle::modifierMove),
              "Hold Super+Alt and move the cursor anywhere over a window to drag it.");
    edit([](CVNConfiguration& c) {
        c.windowSnapConfig.modifierMoveFlags = CVNModifierFlags::command | CVNModifierFlags::shift;
        c.windowSnapConfig.modifierResizeFlags = CVNModifierFlags();
    });
    EXPECT_EQ(model->toggleTitle(Toggle::modifierMove), "Modifier + Drag Anywhere to Move Window (Ctrl+Shift)");
    EXPECT_EQ(model->toggleTitle(Toggle::modifierResize), "Modifier + Drag to Resize Window");
}

TEST_F(WindowSnapPageTest, TurkishKeepsTheModesTurkishAndTheTilesEnglish) {
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    open();
    EXPECT_EQ(model->tilingModeTitles(),
              (std::vector<std::string>{"Ana + Y\xC4\xB1\xC4\x9F\xC4\xB1n (Master-Stack)", "E\xC5\x9Fit S\xC3\xBCtunlar",
                                        "2\xC3\x97" "2 Izgara (Grid)"}));
    EXPECT_EQ(model->tabTitle(Tab::layouts), language.t("snap.tabLayouts"));
    EXPECT_NE(model->tabTitle(Tab::layouts), "Layouts & Settings");
    EXPECT_EQ(WindowSnapPageModel::tileTitle(SnapLayout::leftHalf), "Left Half");
    EXPECT_TRUE(model->toggleTitle(Toggle::modifierMove).ends_with(" (Super+Alt)"));
}

TEST_F(WindowSnapPageTest, NineteenTilesInTheModelsOrder) {
    const std::vector<SnapLayout> tiles = WindowSnapPageModel::tileLayouts();
    ASSERT_EQ(tiles.size(), 19u);
    EXPECT_EQ(WindowSnapPageModel::tileTitle(tiles.front()), "Left Half");
    EXPECT_EQ(WindowSnapPageModel::tileTitle(tiles.back()), "Restore Window Size");
    EXPECT_EQ(WindowSnapPageModel::tileSymbol(tiles[16]), "display.2");
}

TEST_F(WindowSnapPageTest, ATileSnapsTheFocusedWindowAndShowsNothing) {
    setPermissions(true, true);
    open();
    const ProcessId editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
    desktop.bringToFront(editor);
    const AccessibilityElement window = desktop.openWindow(editor, {"Notes", {{300, 200}, {600, 400}}});
    executor.runUntilIdle();
    const std::size_t shown = panels.hud->shows.size();
    const CVNConfiguration before = store->configuration();
    ASSERT_TRUE(model->snap(SnapLayout::leftHalf));
    const Rect frame = *desktop.windowFrame(window);
    EXPECT_LT(frame.origin.x, 300);
    EXPECT_LT(frame.width(), 1440 / 2.0 + 1);
    EXPECT_EQ(panels.hud->shows.size(), shown);
    EXPECT_EQ(store->configuration(), before);
    EXPECT_TRUE(model->snap(SnapLayout::restorePrevious));
    EXPECT_EQ(*desktop.windowFrame(window), (Rect{{300, 200}, {600, 400}}));
    EXPECT_FALSE(model->snap(SnapLayout::restorePrevious)) << "nothing saved any more";
}

TEST_F(WindowSnapPageTest, TileNowWorksWithAutomaticTilingOff) {
    setPermissions(true, true);
    open();
    ASSERT_FALSE(model->isOn(Toggle::autoTiling));
    const ProcessId editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
    desktop.bringToFront(editor);
    const AccessibilityElement a = desktop.openWindow(editor, {"A", {{300, 200}, {600, 400}}});
    const AccessibilityElement b = desktop.openWindow(editor, {"B", {{350, 250}, {600, 400}}});
    executor.runUntilIdle();
    model->tileNow();
    EXPECT_NE(*desktop.windowFrame(a), (Rect{{300, 200}, {600, 400}}));
    EXPECT_NE(*desktop.windowFrame(b), (Rect{{350, 250}, {600, 400}}));
    ASSERT_FALSE(panels.hud->shows.empty());
    EXPECT_EQ(panels.hud->shows.back().title, "Display Tiled");
}

TEST_F(WindowSnapPageTest, PinsShowTheirCountAndButtonsAndCloseAllTakesThemAway) {
    open();
    EXPECT_FALSE(model->pinBadge());
    EXPECT_FALSE(model->showsPinButtons());
    changes = 0;
    panels.pins->setCount(2);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(model->pinBadge(), "2 active pinned overlays");
    EXPECT_TRUE(model->showsPinButtons());
    model->unlockPins();
    EXPECT_EQ(panels.pins->unlocks, 1);
    EXPECT_EQ(model->pinCount(), 2) << "unlocking closes nothing";
    model->closePins();
    EXPECT_EQ(model->pinCount(), 0);
    EXPECT_FALSE(model->pinBadge());
    EXPECT_FALSE(model->showsPinButtons());
}

TEST_F(WindowSnapPageTest, ACancelledCaptureCountsNothingAndRebuildsNoMenu) {
    open();
    int rebuilds = 0;
    state->setOnConfigurationDidSync([&] { ++rebuilds; });
    const auto uses = state->usageAnalyticsStore().snapshot().totalActions;
    panels.pins->pinSucceeds = false;
    model->capturePin();
    executor.runUntilIdle();
    EXPECT_EQ(state->usageAnalyticsStore().snapshot().totalActions, uses);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_FALSE(model->pinBadge());

    panels.pins->pinSucceeds = true;
    model->capturePin();
    executor.runUntilIdle();
    EXPECT_EQ(state->usageAnalyticsStore().snapshot().totalActions, uses + 1);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(model->pinBadge(), "1 active pinned overlays");
}

TEST_F(WindowSnapPageTest, WithoutACompositorTheDimmerCardSaysItCannotShow) {
    open();
    EXPECT_FALSE(model->dimmerUnavailableLine());
    changes = 0;
    panels.focusDimmer->setCompositing(false);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(model->dimmerUnavailableLine(), language.t("notice.dimmerNeedsCompositor"));
    panels.focusDimmer->setCompositing(true);
    EXPECT_FALSE(model->dimmerUnavailableLine());
}

TEST_F(WindowSnapPageTest, TabsRebuildAndTheWorkspaceNameOutlivesThem) {
    open();
    EXPECT_EQ(model->tab(), Tab::layouts);
    model->setWorkspaceName("Coding");
    const int generation = model->tabGeneration();
    model->chooseTab(Tab::customZones);
    model->chooseTab(Tab::workspaces);
    model->chooseTab(Tab::workspaces);
    EXPECT_EQ(model->tabGeneration(), generation + 3) << "choosing the same tab again builds it again";
    EXPECT_EQ(model->workspaceName(), "Coding");

    auto first = model->makeZoneEditor();
    first->addZone();
    EXPECT_TRUE(first->selectedID());
    EXPECT_FALSE(model->makeZoneEditor()->selectedID()) << "a new editor selects nothing";
}

}  // namespace
}  // namespace cvn
