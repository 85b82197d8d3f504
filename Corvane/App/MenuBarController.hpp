#pragma once
// The tray menu as plain data: the rows with their titles in the current language, check marks and key
// equivalents, the greyed-icon flag, and the actions behind the rows. The menu is a snapshot of the configuration
// and the pinned-reference count taken at each rebuild; whatever draws it (the Qt tray) redraws on every rebuild.
//
// Threads: the main executor, for every member.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

class AppState;

enum class MenuAction {
    toggleEngine,
    toggleReverseScroll,
    toggleEdgeSnap,
    toggleLiveGestureHUD,
    openQuickPalette,
    openClipboard,
    openWatchMe,
    tileNow,
    toggleFocusDimmer,
    triggerVoice,
    openIphoneDeck,
    pinReference,
    closeAllPins,
    openAppWindow,
    quitApp,
};

// The action's name ("toggleEngine", …).
std::string_view actionName(MenuAction action);

struct MenuRow {
    bool isSeparator = false;
    std::string titleKey;
    std::string title;
    std::optional<MenuAction> action;
    // "," and "q" take the Command modifier where a menu shows them; a tray menu on Linux has none.
    std::string keyEquivalent;
    // Set for a row that shows a check mark: whether it is on.
    std::optional<bool> checked;
    bool operator==(const MenuRow&) const = default;
};

struct MenuModel {
    std::vector<MenuRow> rows;
    bool operator==(const MenuModel&) const = default;
    // The first row with this action, or null.
    const MenuRow* row(MenuAction action) const;
};

class MenuBarController : public std::enable_shared_from_this<MenuBarController> {
public:
    // Builds the first menu at once. `openMainWindow` brings the main window forward; `terminate` ends the program.
    MenuBarController(std::shared_ptr<AppState> appState, std::function<void()> openMainWindow,
                      std::function<void()> terminate);
    MenuBarController(const MenuBarController&) = delete;
    MenuBarController& operator=(const MenuBarController&) = delete;

    // A new menu from the configuration and the pins of this moment; changes nothing.
    MenuModel buildMenu() const;
    // Replaces the menu and the icon's look, then tells observers.
    void rebuildMenu();
    // Runs a row's action.
    void perform(MenuAction action);

    const MenuModel& menu() const { return menu_; }
    // Greyed while the engine is paused; the menu stays usable.
    bool iconAppearsDisabled() const { return iconAppearsDisabled_; }
    std::size_t rebuildCount() const { return rebuildCount_; }
    // Told after each rebuild.
    [[nodiscard]] ScopedObserver observeRebuilds(std::function<void()> observer);

    AppState& appState() const { return *appState_; }

private:
    std::shared_ptr<AppState> appState_;
    std::function<void()> openMainWindow_;
    std::function<void()> terminate_;
    MenuModel menu_;
    bool iconAppearsDisabled_ = false;
    std::size_t rebuildCount_ = 0;
    ObserverList<> rebuildObservers_;
};

}  // namespace cvn
