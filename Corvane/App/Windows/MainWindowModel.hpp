#pragma once
// The main window as plain data: its title, identifier and sizes, the lines it shows (the program's name and its
// state: engine, event tap, permissions, the start's notices) in the current language, its quit action, the top
// row over the page (the language button, the mode picker, the engine button), which page the detail column shows,
// which sheet it presents, and the desktop's light or dark appearance. The window (Corvane/Windows/MainWindowView)
// draws it and keeps nothing of its own.
//
// Observers of the changes are told whenever a line or the top row may have changed: the configuration (the
// engine switch, the mode, the interface language), the tap, the permissions, the notices. The section and the
// sheets have observers of their own, so a line that changes rebuilds no page and opens no sheet.
//
// Syncing is the state's own: it follows the store after every change. The language button and the mode picker
// only write the document; the engine button also calls the sync at once (so the state's pending job then finds
// nothing new). Nothing here syncs when the window is shown, hidden or rebuilt.
//
// The program lives in the tray, so closing the window only hides it, except on a desktop without a tray: there
// nothing else would reach the program, so closing the window quits it. The window offers "Quit Corvane" (Ctrl+Q)
// either way.
//
// Threads: the main executor, for every member, as for the state and the store, which announce there.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/SidebarSection.hpp"

namespace cvn {

class AppState;
class LanguageManager;

// What the window's model asks of the program's toolkit layer.
struct MainWindowActions {
    // Ends the program (its loop; the save follows).
    std::function<void()> quit;
    // Whether the desktop shows the tray icon now; absent: it does.
    std::function<bool()> isTrayAvailable;
};

class MainWindowModel {
public:
    static constexpr std::string_view kTitle = "Corvane";
    // The object name the open-main-window action also finds the window by.
    static constexpr std::string_view kIdentifier = "main";
    static constexpr int kDefaultWidth = 1080, kDefaultHeight = 700;
    static constexpr int kMinimumWidth = 940, kMinimumHeight = 620;
    // The quit action's chord: the stored ⌘Q, read with the Linux name of its modifier.
    static constexpr std::string_view kQuitShortcut = "Ctrl+Q";

    // The state (with its store and language manager) must outlive the model.
    explicit MainWindowModel(AppState& state, MainWindowActions actions = {});
    ~MainWindowModel();
    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    std::string title() const { return std::string(kTitle); }
    // The large line at the top: the program's name.
    std::string nameLine() const { return std::string(kTitle); }
    // "Engine Active" or "Paused".
    std::string engineLine() const;
    // Whether the event tap runs.
    std::string tapLine() const;
    // Both permissions, granted or required.
    std::string permissionLine() const;
    // What the start told the user, one line each ("title: detail"): an unreadable configuration until the first
    // save keeps it aside, a Wayland session. Empty when there is nothing to say.
    std::vector<std::string> noticeLines() const;

    // "Quit Corvane".
    std::string quitTitle() const;
    void quit();
    // The window is being closed: true when that ends the program (no tray), which is then asked to quit.
    bool windowClosing();

    // --- the top row, right-aligned over the page: language, mode, engine ---
    static constexpr int kTopRowHeight = 52;
    static constexpr int kTopRowInset = 16;  // from the column's right edge
    static constexpr int kTopRowSpacing = 8;
    // Fixed widths, so a change of text never moves the controls beside it.
    static constexpr int kLanguageButtonWidth = 40;
    static constexpr int kModePickerWidth = 145;
    static constexpr int kEngineButtonWidth = 140;
    static constexpr std::string_view kLanguageToolTip = "Türkçe / English";
    static constexpr std::string_view kModePickerName = "Mode";

    // "TR" while the interface is Turkish, "EN" otherwise.
    std::string languageLabel() const;
    // What a screen reader says of the language button.
    std::string languageButtonName() const;
    // Turkish becomes English, anything else Turkish: one write of the document.
    void toggleLanguage();
    // "Simple" and "Pro", in that order.
    std::vector<std::string> modeTitles() const;
    // 0 in simple mode, 1 in pro mode.
    int modeIndex() const;
    // Writes the mode of the segment (0 simple, 1 pro); another index writes nothing.
    void chooseMode(int index);
    bool isEngineEnabled() const;
    // Flips the engine switch in the document, then syncs at once.
    void toggleEngine();

    // --- the page ---
    SidebarSection selectedSection() const;
    // The object name of the section's page ("DashboardView" …), which the stand-in of a page yet to come wears too.
    static std::string_view pageName(SidebarSection section);
    std::string sectionTitle(SidebarSection section) const;

    // --- the sheets ---
    enum class Sheet { none, onboarding, macroRecorder };
    // The sheet the window presents while it is shown: onboarding before Watch Me when both are raised.
    Sheet raisedSheet() const;
    bool isSheetRaised(Sheet sheet) const;
    // Every way a sheet closes ends here: its flag goes down.
    void sheetClosed(Sheet sheet);

    // --- appearance ---
    // The desktop's light or dark appearance now; none when it does not say.
    std::optional<bool> isDarkAppearance() const;

    // The one state and its language, for the pages the router builds (each page's twin takes the state).
    AppState& state() const { return state_; }
    LanguageManager& language() const;

    // The lines and the top row.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);
    // The selected section.
    [[nodiscard]] ScopedObserver observeSection(std::function<void()> observer);
    // Either sheet's flag.
    [[nodiscard]] ScopedObserver observeSheets(std::function<void()> observer);

private:
    AppState& state_;
    MainWindowActions actions_;
    ObserverList<> observers_;
    ObserverList<> sectionObservers_;
    ObserverList<> sheetObservers_;
    ScopedObserver stateObserver_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn
