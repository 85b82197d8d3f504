#pragma once
// The pages of the main window, in the sidebar's order. Never stored in the configuration.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cvn {

class LanguageManager;

enum class SidebarSection {
    dashboard,
    trackpadMouse,
    keyboard,
    windowSnap,
    clipboard,
    floatingMenus,
    automations,
    smartPresets,
    aiEcosystem,
    settings,
};

inline constexpr std::array<SidebarSection, 10> kAllSidebarSections = {
    SidebarSection::dashboard,   SidebarSection::trackpadMouse, SidebarSection::keyboard,
    SidebarSection::windowSnap,  SidebarSection::clipboard,     SidebarSection::floatingMenus,
    SidebarSection::automations, SidebarSection::smartPresets,  SidebarSection::aiEcosystem,
    SidebarSection::settings,
};

// The raw value, which is also the section's id ("dashboard", "trackpadMouse", …).
std::string_view rawValue(SidebarSection section);
// Exact, case-sensitive; any other text names no section.
std::optional<SidebarSection> sidebarSectionFromRawValue(std::string_view raw);
// "nav." followed by the raw value.
std::string titleKey(SidebarSection section);
std::string title(SidebarSection section, const LanguageManager& language);
std::string_view symbolName(SidebarSection section);

}  // namespace cvn
