#pragma once
// The main window's sidebar as plain data (Corvane/Windows/SidebarView draws it): the header's name and mode badge,
// the rows of the sections the mode offers with the selected one marked, and the permission banner.
//
// The rows are an ObservableList that changes range by range: a mode change inserts or removes the two rows only
// pro mode offers, a language change updates every title, a new selection updates the two rows concerned; so a
// list view keeps its place. A selected section the mode hides marks no row.
//
// The banner shows while a permission is missing and the user has not closed it; closing it hides it until the
// program ends, whatever happens to the permissions.
//
// Threads: the main executor, for every member.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/UserPreferences.hpp"
#include "Corvane/App/ObservableList.hpp"
#include "Corvane/App/SidebarSection.hpp"

namespace cvn {

class AppState;

// The sections a mode lists, in the sidebar's order: all ten in pro mode; simple mode leaves out the floating
// menus and the automations.
std::vector<SidebarSection> visibleSections(UIMode mode);

struct SidebarRow {
    SidebarSection section = SidebarSection::dashboard;
    std::string title;
    std::string symbol;
    bool isSelected = false;
    bool operator==(const SidebarRow&) const = default;
};

class SidebarModel {
public:
    static constexpr int kMinimumWidth = 215, kIdealWidth = 235, kMaximumWidth = 265;
    static constexpr int kLogoSize = 32;
    static constexpr std::string_view kAppName = "Corvane";
    static constexpr std::string_view kBannerSymbol = "exclamationmark.triangle.fill";
    static constexpr std::string_view kBannerCloseSymbol = "xmark";

    // The state must outlive the model.
    explicit SidebarModel(AppState& state);
    ~SidebarModel();
    SidebarModel(const SidebarModel&) = delete;
    SidebarModel& operator=(const SidebarModel&) = delete;

    std::string appName() const { return std::string(kAppName); }
    // "PRO STUDIO" in pro mode, "ESSENTIALS" otherwise.
    std::string modeBadge() const;
    UIMode mode() const;

    ObservableList<SidebarRow>& rows() { return rows_; }
    const ObservableList<SidebarRow>& rows() const { return rows_; }
    // The row of the selected section; none when the mode hides it.
    std::optional<std::size_t> selectedRow() const;
    // Chooses the row's section (the shell then shows its page); a row out of range chooses nothing.
    void select(std::size_t row);

    bool isBannerShown() const;
    // "Permissions Needed".
    std::string bannerTitle() const;
    // What a screen reader says of the banner's close button.
    std::string bannerCloseName() const;
    // The banner's main button: reads the permissions again (starting the tap when one is granted now), and opens
    // the onboarding sheet while one is still missing.
    void clickBanner();
    // The banner's close button.
    void closeBanner();

    // Told after the badge or the banner may have changed; the rows tell their own changes.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    std::vector<SidebarRow> wantedRows() const;
    void followRows();

    AppState& state_;
    ObservableList<SidebarRow> rows_;
    ObserverList<> observers_;
    ScopedObserver stateObserver_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn
