#include "Corvane/App/Panels/ScreenProvider.hpp"

#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn {

double ScreenProvider::primaryScreenHeight() const {
    return PanelPlacement::primaryScreenHeight(screens());
}

ScopedObserver ScreenProvider::observeScreens(std::function<void()>) const {
    return {};
}

Rect ScreenProvider::toDesktop(const Rect& windowSystem) const {
    const Rect event = PanelPlacement::flip(windowSystem, primaryScreenHeight());
    const Point origin = primaryDesktopOrigin();
    return {{event.minX() + origin.x, event.minY() + origin.y}, event.size};
}

Rect ScreenProvider::fromDesktop(const Rect& desktop) const {
    const Point origin = primaryDesktopOrigin();
    const Rect event{{desktop.minX() - origin.x, desktop.minY() - origin.y}, desktop.size};
    return PanelPlacement::flip(event, primaryScreenHeight());
}

}  // namespace cvn
