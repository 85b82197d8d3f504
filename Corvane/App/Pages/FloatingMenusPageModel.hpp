#pragma once
// The floating menus page as plain data (Corvane/Windows/FloatingMenusView draws it): the radial menu with its
// shortcut and sectors, the top-edge drawer with its hover delay, the statistics widget and the contextual app bar
// with its profiles. Everything shown is read from the document at each call; every edit is one write of it.
//
// Sector rows carry the sector's id and act on it by that id when the user acts (ListElementEdits), so a list that
// changed since the row was drawn never renames or deletes another sector. The shortcut recorder holds a capture of
// the state while it listens: the tap hands the chord to it alone, and no rule fires meanwhile.
//
// Threads: the main executor, for every member.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "Corvane/App/Pages/ListElementEdits.hpp"

namespace cvn {

class AppState;
class LanguageManager;
class ShortcutRecorderModel;
struct RadialSector;

class FloatingMenusPageModel {
public:
    enum class Toggle { radialMenu, notchDrawer, floatingWidget, contextualBar };

    // The add button stops growing the list past this many sectors; deleting stops at kFewestSectors.
    static constexpr std::size_t kMostSectors = 8;
    static constexpr std::size_t kFewestSectors = 3;
    static constexpr int kDelayFirst = 80, kDelayLast = 600, kDelayStep = 20;
    static constexpr std::string_view kTitlePlaceholder = "Title";
    static constexpr std::string_view kNewSectorTitle = "Maximize";
    static constexpr std::string_view kNewSectorSymbol = "rectangle.inset.filled";
    static constexpr std::string_view kNewSectorAccent = "#6366F1";

    struct SectorRow {
        Uuid id;
        std::string title;
        std::string symbol;
        std::string accentHex;
        std::string summary;  // the action's one-line summary, English in both languages
        bool operator==(const SectorRow&) const = default;
    };
    struct Chip {
        Uuid id;
        std::string title;  // in the interface language
        std::string symbol;
        std::string accentHex;
        bool operator==(const Chip&) const = default;
    };
    struct ProfileRow {
        Uuid id;
        std::string appName;
        std::vector<Chip> chips;
        bool operator==(const ProfileRow&) const = default;
    };

    explicit FloatingMenusPageModel(AppState& state);
    ~FloatingMenusPageModel();
    FloatingMenusPageModel(const FloatingMenusPageModel&) = delete;
    FloatingMenusPageModel& operator=(const FloatingMenusPageModel&) = delete;

    // A text of the string tables in the interface language.
    std::string text(std::string_view key) const;
    // For the guide card's diagram, which follows the language itself.
    LanguageManager& languageManager() const;

    bool isOn(Toggle toggle) const;
    void setOn(Toggle toggle, bool on);

    // The recorder of the radial menu's shortcut; the page's widget draws it and keeps it alive with the page.
    const std::shared_ptr<ShortcutRecorderModel>& recorder() const { return recorder_; }

    // --- sectors ---
    std::vector<SectorRow> sectors() const;
    // "Radial Sectors (6)".
    std::string sectorsHeader() const;
    bool canAddSector() const;
    bool canDeleteSector() const;
    // Appends a "Maximize" sector snapping to Almost Maximize, with a new id; nothing while the list is full.
    void addSector();
    // Writes the title of the sector with the id, an empty one too; false when it is gone or unchanged.
    bool renameSector(const Uuid& id, const std::string& title);
    // Removes the sector with the id; false when it is gone or the list is too short.
    bool deleteSector(const Uuid& id);

    // --- the drawer's hover delay ---
    std::int64_t hoverDelayMs() const;
    // The stored number, a blank and "ms".
    std::string hoverDelayText() const;
    // A value of the slider: stored as its whole milliseconds.
    void setHoverDelay(double milliseconds);

    // --- previews: each calls its panel controller when there is one, whatever the switches say ---
    void previewRadialMenu();
    void previewDrawer();
    void previewAppBar();

    // --- the app bar's profiles, read only, in stored order ---
    std::vector<ProfileRow> profiles() const;

    // Told after anything the page shows may have changed (the document, the recorder).
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    AppState& state_;
    ListElementEdits<RadialSector> sectorEdits_;
    std::shared_ptr<ShortcutRecorderModel> recorder_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
    ScopedObserver recorderObserver_;
};

}  // namespace cvn
