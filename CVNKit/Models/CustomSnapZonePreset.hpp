#pragma once
// The built-in zone templates: three zones each, for one display or for every display.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/RawValues.hpp"
#include "CVNKit/Models/CustomSnapZone.hpp"

namespace cvn {

enum class CustomSnapZonePreset { threeColumns, codingStudio, ultrawideFocus };

template <>
struct RawValues<CustomSnapZonePreset> {
    static constexpr std::string_view typeName = "CustomSnapZonePreset";
    static constexpr std::array table = {
        std::pair{CustomSnapZonePreset::threeColumns, std::string_view("threeColumns")},
        std::pair{CustomSnapZonePreset::codingStudio, std::string_view("codingStudio")},
        std::pair{CustomSnapZonePreset::ultrawideFocus, std::string_view("ultrawideFocus")},
    };
};

// The English title; templates have no Turkish one.
std::string_view title(CustomSnapZonePreset preset);

// Three new zones with fresh ids, in the template's order.
std::vector<CustomSnapZone> buildZones(CustomSnapZonePreset preset, std::optional<std::string> displayUUID);

}  // namespace cvn
