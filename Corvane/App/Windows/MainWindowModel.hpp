#pragma once
// The main window as plain data: its title, identifier and sizes, and the lines it shows (the program's name and its
// state: engine, event tap, permissions) in the current language. Observers are told whenever a line may have
// changed: the engine switch or the interface language (the configuration), the tap, the permissions. The window
// (Corvane/Windows/MainWindowView) draws the lines and keeps nothing of its own.
//
// Threads: the main executor, for every member, as for the state and the store, which announce there.
#include <functional>
#include <string>
#include <string_view>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

class AppState;

class MainWindowModel {
public:
    static constexpr std::string_view kTitle = "Corvane";
    // The object name the open-main-window action also finds the window by.
    static constexpr std::string_view kIdentifier = "main";
    static constexpr int kDefaultWidth = 1080, kDefaultHeight = 700;
    static constexpr int kMinimumWidth = 940, kMinimumHeight = 620;

    // The state (with its store and language manager) must outlive the model.
    explicit MainWindowModel(AppState& state);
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

    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    AppState& state_;
    ObserverList<> observers_;
    ScopedObserver stateObserver_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn
