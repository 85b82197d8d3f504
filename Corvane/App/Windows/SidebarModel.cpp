#include "Corvane/App/Windows/SidebarModel.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {

std::vector<SidebarSection> visibleSections(UIMode mode) {
    std::vector<SidebarSection> sections(kAllSidebarSections.begin(), kAllSidebarSections.end());
    if (mode == UIMode::simple)
        std::erase_if(sections, [](SidebarSection section) {
            return section == SidebarSection::floatingMenus || section == SidebarSection::automations;
        });
    return sections;
}

SidebarModel::SidebarModel(AppState& state) : state_(state), rows_(wantedRows()) {
    stateObserver_ = state_.observe([this](AppStateField field) {
        if (field == AppStateField::selectedSection) followRows();
        if (field == AppStateField::permissionStatus || field == AppStateField::dismissedPermissionBanner)
            observers_.notify();
    });
    // The mode and the language live in the configuration.
    storeObserver_ = state_.store().addScopedObserver([this] {
        followRows();
        observers_.notify();
    });
}

SidebarModel::~SidebarModel() = default;

UIMode SidebarModel::mode() const {
    return state_.store().configuration().preferences.uiMode;
}

std::string SidebarModel::modeBadge() const {
    return state_.language().t(mode() == UIMode::pro ? "mode.proBadge" : "mode.simpleBadge");
}

std::vector<SidebarRow> SidebarModel::wantedRows() const {
    std::vector<SidebarRow> rows;
    for (SidebarSection section : visibleSections(mode()))
        rows.push_back({section, title(section, state_.language()), std::string(symbolName(section)),
                        section == state_.selectedSection()});
    return rows;
}

// Rows whose section the mode no longer offers go, offered ones that are missing come in their places, then the
// rest change where they differ: the list's changes stay as small as the change itself.
void SidebarModel::followRows() {
    const std::vector<SidebarRow> wanted = wantedRows();
    auto offered = [&](SidebarSection section) {
        return std::any_of(wanted.begin(), wanted.end(), [&](const SidebarRow& row) { return row.section == section; });
    };
    for (std::size_t i = rows_.size(); i-- > 0;)
        if (!offered(rows_[i].section)) rows_.remove(i);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (i >= rows_.size() || rows_[i].section != wanted[i].section) rows_.insert(i, {wanted[i]});
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!(rows_[i] == wanted[i])) rows_.set(i, wanted[i]);
}

std::optional<std::size_t> SidebarModel::selectedRow() const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].isSelected) return i;
    return std::nullopt;
}

void SidebarModel::select(std::size_t row) {
    if (row >= rows_.size()) return;
    state_.setSelectedSection(rows_[row].section);
}

bool SidebarModel::isBannerShown() const {
    return !state_.permissionStatus().allGranted() && !state_.dismissedPermissionBanner();
}

std::string SidebarModel::bannerTitle() const {
    return state_.language().t("status.permissionsNeeded");
}

std::string SidebarModel::bannerCloseName() const {
    return state_.language().t("status.hideBanner");
}

void SidebarModel::clickBanner() {
    state_.refreshPermissionsAndRestartTapIfReady();
    if (state_.permissionStatus().allGranted()) return;
    state_.setShowOnboardingSheet(true);
}

void SidebarModel::closeBanner() {
    state_.setDismissedPermissionBanner(true);
}

ScopedObserver SidebarModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
