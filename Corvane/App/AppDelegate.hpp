#pragma once
// The launch sequence around the one application state: the open-main-window callback, the tray menu, the
// rebuild after every sync, then the services; and the URLs the program is asked to open. The program's toolkit
// layer gives it the window action and the way to end the process.
//
// Threads: the main executor, for every member.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Corvane/App/MenuBarController.hpp"

namespace cvn {

class AppState;

class AppDelegate {
public:
    explicit AppDelegate(std::shared_ptr<AppState> appState);

    // In this order: the state's open-main-window callback, the menu (built at once), the rebuild after every
    // sync, and the services, whose first sync rebuilds the menu (a paused engine greys the icon from the start).
    void applicationDidFinishLaunching(std::function<void()> openMainWindow, std::function<void()> terminate);
    // Each URL in the order given, unfiltered; the router decides what it means. Before launching has finished
    // the engines are as the construction left them.
    void openURLs(const std::vector<std::string>& urls);

    AppState& appState() const { return *appState_; }
    // Null until launching has finished.
    MenuBarController* menuBarController() const { return menuBarController_.get(); }

private:
    std::shared_ptr<AppState> appState_;
    std::shared_ptr<MenuBarController> menuBarController_;
};

}  // namespace cvn
