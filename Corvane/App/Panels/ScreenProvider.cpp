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

}  // namespace cvn
