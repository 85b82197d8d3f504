#include "Corvane/App/AppDelegate.hpp"

#include "Corvane/App/AppState.hpp"

namespace cvn {

AppDelegate::AppDelegate(std::shared_ptr<AppState> appState) : appState_(std::move(appState)) {}

void AppDelegate::applicationDidFinishLaunching(std::function<void()> openMainWindow, std::function<void()> terminate) {
    appState_->setOnOpenMainWindow(openMainWindow);
    menuBarController_ =
        std::make_shared<MenuBarController>(appState_, std::move(openMainWindow), std::move(terminate));
    appState_->setOnConfigurationDidSync([weak = std::weak_ptr<MenuBarController>(menuBarController_)] {
        if (auto menu = weak.lock()) menu->rebuildMenu();
    });
    appState_->startServices();
}

void AppDelegate::openURLs(const std::vector<std::string>& urls) {
    for (const std::string& url : urls) appState_->handleIncomingURL(url);
}

}  // namespace cvn
