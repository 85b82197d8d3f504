#include "Corvane/App/Pages/ZoneEditorModel.hpp"

#include <gtest/gtest.h>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Pages/ZoneCanvasGeometry.hpp"

namespace cvn {
namespace {

using Axis = ZoneEditorModel::Axis;
namespace Canvas = ZoneCanvasGeometry;

CustomSnapZone zone(std::string name, double x, double y, double w, double h) {
    return CustomSnapZone{Uuid::random(), std::move(name), std::nullopt, x, y, w, h};
}

struct ZoneEditorTest : test::LaunchedAppStateTest {
    void SetUp() override { makeStore(); }
    std::unique_ptr<ZoneEditorModel> editor;

    ZoneEditorModel& open() {
        if (!delegate) launch();
        editor = std::make_unique<ZoneEditorModel>(*state);
        return *editor;
    }
    const std::vector<CustomSnapZone>& zones() const { return store->configuration().customSnapZones; }
    void TearDown() override {
        editor.reset();
        LaunchedAppStateTest::TearDown();
    }
};

TEST(ZoneEditorCanvas, ZonesAreLaidOverTheStripWithAThirtyPointMinimum) {
    const Size canvas{200, Canvas::kHeight};
    EXPECT_EQ(Canvas::zoneRect(zone("a", 0.2, 0.1, 0.4, 0.8), canvas), (Rect{{40, 24}, {80, 192}}));
    EXPECT_EQ(Canvas::zoneRect(zone("thin", 0.5, 0, 0.1, 0.05), canvas), (Rect{{100, 0}, {30, 30}}));
    // Nothing is clamped: x 0.9 and width 1.0 run from 90% to 190% of the width.
    EXPECT_EQ(Canvas::zoneRect(zone("wide", 0.9, 0, 1.0, 1.0), canvas), (Rect{{180, 0}, {200, 240}}));
}

TEST(ZoneEditorCanvas, AClickGoesToTheLastZoneInListOrderUnderIt) {
    const Size canvas{400, Canvas::kHeight};
    const std::vector<CustomSnapZone> zones{zone("under", 0, 0, 0.6, 1), zone("over", 0.4, 0, 0.6, 1)};
    EXPECT_EQ(Canvas::zoneAt(zones, {200, 100}, canvas), 1u) << "the overlap";
    EXPECT_EQ(Canvas::zoneAt(zones, {100, 100}, canvas), 0u);
    EXPECT_EQ(Canvas::zoneAt(zones, {399, 239}, canvas), 1u);
    EXPECT_EQ(Canvas::zoneAt({zone("small", 0.5, 0.5, 0.1, 0.1)}, {100, 100}, canvas), std::nullopt);
    EXPECT_EQ(Canvas::zoneAt({}, {1, 1}, canvas), std::nullopt);
}

TEST(ZoneEditorCanvas, SizeLabelsTruncateAndTemplatesStayInside) {
    EXPECT_EQ(Canvas::sizeLabel(zone("new", 0.2, 0.1, 0.4, 0.8)), "40% \xC3\x97 80%");
    for (CustomSnapZonePreset preset : ZoneEditorModel::templates())
        for (const CustomSnapZone& z : buildZones(preset, std::nullopt))
            EXPECT_FALSE(Canvas::reachesPastEdge(z)) << z.name;
    const std::vector<CustomSnapZone> columns = buildZones(CustomSnapZonePreset::threeColumns, std::nullopt);
    EXPECT_EQ(Canvas::sizeLabel(columns[2]), "33% \xC3\x97 100%");
    EXPECT_EQ(SnapValueText::percent(columns[2].normalizedX), "66%");
    EXPECT_TRUE(Canvas::reachesPastEdge(zone("past", 0.9, 0, 1.0, 1.0)));
    EXPECT_TRUE(Canvas::reachesPastEdge(zone("low", 0, 0.5, 0.5, 0.6)));
}

TEST_F(ZoneEditorTest, AddingOnAnEmptyListMakesZoneOneSelectedAndAgainZoneTwoOverIt) {
    open();
    EXPECT_FALSE(editor->selectedZone());
    editor->addZone();
    ASSERT_EQ(zones().size(), 1u);
    const CustomSnapZone& first = zones()[0];
    EXPECT_EQ(first.name, "Zone 1");
    EXPECT_EQ((std::array{first.normalizedX, first.normalizedY, first.normalizedWidth, first.normalizedHeight}),
              (std::array{0.2, 0.1, 0.4, 0.8}));
    EXPECT_FALSE(first.displayUUID);
    ASSERT_TRUE(editor->selectedZone());
    EXPECT_EQ(editor->selectedZone()->id, first.id);
    EXPECT_EQ(Canvas::sizeLabel(*editor->selectedZone()), "40% \xC3\x97 80%");
    EXPECT_EQ(editor->valueText(Axis::width), "40%");

    editor->addZone();
    ASSERT_EQ(zones().size(), 2u);
    EXPECT_EQ(zones()[1].name, "Zone 2");
    EXPECT_EQ(editor->selectedZone()->id, zones()[1].id);
    EXPECT_TRUE(editor->click({0.3 * 500, 0.5 * 240}, {500, 240}));
    EXPECT_EQ(editor->selectedID(), zones()[1].id) << "the click on the overlap takes the later zone";
}

TEST_F(ZoneEditorTest, ATemplateReplacesEveryZoneAndLeavesNoCard) {
    edit([](CVNConfiguration& c) {
        for (int i = 0; i < 5; ++i) c.customSnapZones.push_back(zone("z" + std::to_string(i), 0, 0, 0.2, 0.2));
    });
    open();
    ASSERT_TRUE(editor->click({10, 10}, {500, 240}));
    editor->applyTemplate(CustomSnapZonePreset::codingStudio);
    ASSERT_EQ(zones().size(), 3u);
    EXPECT_EQ(zones()[0].name, "Editor Main");
    EXPECT_FALSE(editor->selectedZone()) << "the old id names no zone";
    const Uuid before = zones()[0].id;
    editor->applyTemplate(CustomSnapZonePreset::codingStudio);
    EXPECT_EQ(zones().size(), 3u);
    EXPECT_NE(zones()[0].id, before) << "fresh ids each time";
    EXPECT_EQ(ZoneEditorModel::templateTitle(CustomSnapZonePreset::threeColumns), "3 Equal Columns (Ultrawide)");
}

TEST_F(ZoneEditorTest, ClicksOutsideEveryZoneChangeNothingAndDeleteClearsTheSelection) {
    open();
    editor->addZone();
    const Uuid id = *editor->selectedID();
    EXPECT_FALSE(editor->click({1, 1}, {500, 240}));
    EXPECT_EQ(editor->selectedID(), id);
    ASSERT_TRUE(editor->deleteSelected());
    EXPECT_TRUE(zones().empty());
    EXPECT_FALSE(editor->selectedID());
    EXPECT_FALSE(editor->deleteSelected());

    edit([](CVNConfiguration& c) { c.customSnapZones = {zone("Zone 1", 0, 0, 0.5, 1), zone("Zone 2", 0.5, 0, 0.5, 1)}; });
    ASSERT_TRUE(editor->click({10, 10}, {500, 240}));
    editor->deleteSelected();
    editor->addZone();
    EXPECT_EQ(zones()[0].name, "Zone 2");
    EXPECT_EQ(zones()[1].name, "Zone 2") << "names may repeat";
}

TEST_F(ZoneEditorTest, SlidersKeepTheZoneInsideInWholeTicks) {
    open();
    editor->addZone();
    editor->setValue(Axis::x, 0.9);
    EXPECT_DOUBLE_EQ(editor->selectedZone()->normalizedX, 0.6) << "width 0.4 leaves room up to 0.6";
    editor->setValue(Axis::width, 1.0);
    EXPECT_EQ(editor->selectedZone()->normalizedWidth, 1.0);
    EXPECT_EQ(editor->selectedZone()->normalizedX, 0.0) << "a wider zone moves x to the left";
    editor->setValue(Axis::height, 0.5);
    editor->setValue(Axis::y, 0.7);
    EXPECT_DOUBLE_EQ(editor->selectedZone()->normalizedY, 0.5);
    editor->setValue(Axis::y, 0.25);
    EXPECT_DOUBLE_EQ(editor->selectedZone()->normalizedY, 0.25);
    EXPECT_FALSE(editor->overflowNote());

    // An off-grid template width leaves x where it may stay and pulls it in where it may not.
    const CustomSnapZone column{Uuid::random(), "Column 3", std::nullopt, 0.667, 0, 0.333, 1.0};
    EXPECT_EQ(ZoneEditorModel::placed(column, Axis::y, 0).normalizedX, 0.667);
    EXPECT_DOUBLE_EQ(ZoneEditorModel::placed(column, Axis::x, 0.9).normalizedX, 0.66);
}

TEST_F(ZoneEditorTest, AZoneStoredPastTheEdgeStaysAsStoredAndItsCardSaysSo) {
    const CustomSnapZone past = zone("Past", 0.9, 0, 1.0, 1.0);
    edit([&](CVNConfiguration& c) { c.customSnapZones = {past}; });
    open();
    ASSERT_TRUE(editor->click({0.95 * 400, 100}, {400, 240}));
    EXPECT_EQ(*editor->selectedZone(), past);
    EXPECT_EQ(editor->overflowNote(), "Reaches past the screen edge");
    editor->rename("Renamed");
    EXPECT_EQ(zones()[0].normalizedX, 0.9) << "a rename moves nothing";
    editor->setValue(Axis::y, 0.0);
    EXPECT_EQ(zones()[0].normalizedX, 0.9) << "nor does the other axis";
    editor->setValue(Axis::width, 0.5);
    EXPECT_DOUBLE_EQ(zones()[0].normalizedX, 0.5);
    EXPECT_FALSE(editor->overflowNote());
    EXPECT_EQ(zones()[0].name, "Renamed");
}

TEST_F(ZoneEditorTest, TheEditorCardGoesWhenItsZoneIsGoneElsewhere) {
    open();
    editor->addZone();
    edit([](CVNConfiguration& c) { c.customSnapZones.clear(); });
    EXPECT_FALSE(editor->selectedZone());
    editor->setValue(Axis::x, 0.3);
    editor->rename("nothing");
    EXPECT_TRUE(zones().empty()) << "writes for a zone that is gone change nothing";
}

}  // namespace
}  // namespace cvn
