#include "Corvane/App/SidebarSection.hpp"

#include "CVNKit/Configuration/Localization.hpp"

namespace cvn {
namespace {

struct SectionRow {
    std::string_view raw;
    std::string_view symbol;
};

constexpr std::array<SectionRow, 10> kRows = {{
    {"dashboard", "sparkles"},
    {"trackpadMouse", "computermouse.fill"},
    {"keyboard", "keyboard.fill"},
    {"windowSnap", "macwindow.on.rectangle"},
    {"clipboard", "doc.on.clipboard.fill"},
    {"floatingMenus", "circle.grid.cross.fill"},
    {"automations", "bolt.badge.clock.fill"},
    {"smartPresets", "wand.and.stars"},
    {"aiEcosystem", "iphone.and.arrow.forward"},
    {"settings", "gearshape.fill"},
}};

const SectionRow& row(SidebarSection section) {
    return kRows[static_cast<std::size_t>(section)];
}

}  // namespace

std::string_view rawValue(SidebarSection section) {
    return row(section).raw;
}

std::optional<SidebarSection> sidebarSectionFromRawValue(std::string_view raw) {
    for (SidebarSection section : kAllSidebarSections)
        if (row(section).raw == raw) return section;
    return std::nullopt;
}

std::string titleKey(SidebarSection section) {
    return "nav." + std::string(row(section).raw);
}

std::string title(SidebarSection section, const LanguageManager& language) {
    return language.t(titleKey(section));
}

std::string_view symbolName(SidebarSection section) {
    return row(section).symbol;
}

}  // namespace cvn
