#include "CVNKit/Models/CustomSnapZonePreset.hpp"

#include <gtest/gtest.h>

namespace cvn {
namespace {

TEST(CustomSnapZonePreset, TemplatesBuildTheirThreeZones) {
    struct Case {
        CustomSnapZonePreset preset;
        const char* title;
        std::array<const char*, 3> names;
    };
    for (const auto& c : std::vector<Case>{
             {CustomSnapZonePreset::threeColumns, "3 Equal Columns (Ultrawide)", {"Column 1", "Column 2", "Column 3"}},
             {CustomSnapZonePreset::codingStudio, "Coding Studio (Main 60% + 2 Stacked)",
              {"Editor Main", "Preview Top", "Terminal Bottom"}},
             {CustomSnapZonePreset::ultrawideFocus, "Ultrawide Center 50% + Sidebars",
              {"Left Sidebar", "Center Focus", "Right Sidebar"}}}) {
        EXPECT_EQ(title(c.preset), c.title);
        auto zones = buildZones(c.preset, std::nullopt);
        ASSERT_EQ(zones.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(zones[i].name, c.names[i]);
            EXPECT_FALSE(zones[i].displayUUID);
        }
    }
    auto columns = buildZones(CustomSnapZonePreset::threeColumns, std::nullopt);
    EXPECT_DOUBLE_EQ(columns[1].normalizedX, 0.333);
    EXPECT_DOUBLE_EQ(columns[1].normalizedWidth, 0.334);
    EXPECT_DOUBLE_EQ(columns[2].normalizedX, 0.667);
    auto studio = buildZones(CustomSnapZonePreset::codingStudio, std::nullopt);
    EXPECT_EQ(studio[2], (CustomSnapZone{studio[2].id, "Terminal Bottom", std::nullopt, 0.6, 0.5, 0.4, 0.5}));
}

TEST(CustomSnapZonePreset, FreshIdsEachCallAndTheDisplayOnEveryZone) {
    auto a = buildZones(CustomSnapZonePreset::ultrawideFocus, "DISPLAY-1");
    auto b = buildZones(CustomSnapZonePreset::ultrawideFocus, "DISPLAY-1");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(a[i].id, b[i].id);
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].displayUUID, "DISPLAY-1");
    }
    EXPECT_NE(a[0].id, a[1].id);
    EXPECT_EQ(fromRawValue<CustomSnapZonePreset>(std::string_view("codingStudio")), CustomSnapZonePreset::codingStudio);
    EXPECT_FALSE(fromRawValue<CustomSnapZonePreset>(std::string_view("CodingStudio")));
}

}  // namespace
}  // namespace cvn
