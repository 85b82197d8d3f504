#include "CVNKit/Models/CustomSnapZonePreset.hpp"

namespace cvn {

std::string_view title(CustomSnapZonePreset preset) {
    switch (preset) {
        case CustomSnapZonePreset::threeColumns: return "3 Equal Columns (Ultrawide)";
        case CustomSnapZonePreset::codingStudio: return "Coding Studio (Main 60% + 2 Stacked)";
        case CustomSnapZonePreset::ultrawideFocus: return "Ultrawide Center 50% + Sidebars";
    }
    return {};
}

std::vector<CustomSnapZone> buildZones(CustomSnapZonePreset preset, std::optional<std::string> displayUUID) {
    struct Shape {
        const char* name;
        double x, y, width, height;
    };
    std::array<Shape, 3> shapes{};
    switch (preset) {
        case CustomSnapZonePreset::threeColumns:
            // Fixed fractions that add up to 1, not computed thirds.
            shapes = {{{"Column 1", 0, 0, 0.333, 1.0}, {"Column 2", 0.333, 0, 0.334, 1.0}, {"Column 3", 0.667, 0, 0.333, 1.0}}};
            break;
        case CustomSnapZonePreset::codingStudio:
            shapes = {{{"Editor Main", 0, 0, 0.6, 1.0},
                       {"Preview Top", 0.6, 0, 0.4, 0.5},
                       {"Terminal Bottom", 0.6, 0.5, 0.4, 0.5}}};
            break;
        case CustomSnapZonePreset::ultrawideFocus:
            shapes = {{{"Left Sidebar", 0, 0, 0.25, 1.0},
                       {"Center Focus", 0.25, 0, 0.5, 1.0},
                       {"Right Sidebar", 0.75, 0, 0.25, 1.0}}};
            break;
    }
    std::vector<CustomSnapZone> zones;
    for (const auto& s : shapes) zones.push_back({Uuid::random(), s.name, displayUUID, s.x, s.y, s.width, s.height});
    return zones;
}

}  // namespace cvn
