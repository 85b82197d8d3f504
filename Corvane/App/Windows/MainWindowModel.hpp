#pragma once
// The main window as plain data: its title, identifier and sizes, the lines it shows (the program's name and its
// state: engine, event tap, permissions, the start's notices) in the current language, and its quit action.
// Observers are told whenever a line may have changed: the engine switch or the interface language (the
// configuration), the tap, the permissions, the notices. The window (Corvane/Windows/MainWindowView) draws the lines and keeps nothing of its own.
//
// The program lives in the tray, so closing the window only hides it, except on a desktop without a tray: there
// nothing else would reach the program, so closing the window quits it. The window offers "Quit Corvane" (Ctrl+Q)
// either way.
//
// Threads: the main executor, for every member, as for the state and the store, which announce there.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

class AppState;
class PageValues;
enum class AuthoringPage;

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

    // The rule page of the selected section, when it is one of the three the window shows so far; and that page's
    // values, made anew each time (the page's own state starts again, as when the page is built anew).
    std::optional<AuthoringPage> authoringPage() const;
    std::unique_ptr<PageValues> makePageValues() const;

    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    AppState& state_;
    MainWindowActions actions_;
    ObserverList<> observers_;
    ScopedObserver stateObserver_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn
