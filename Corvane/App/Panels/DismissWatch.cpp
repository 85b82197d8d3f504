#include "Corvane/App/Panels/DismissWatch.hpp"

#include <utility>

#include "Corvane/App/PressWatchers.hpp"
#include "Corvane/App/Panels/FloatingPanelModel.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn {

void DismissWatch::install(Sources sources, Handler handler) {
    removeAll();
    auto shared = std::make_shared<Handler>(std::move(handler));
    if (sources.presses)
        presses_ = sources.presses->add([shared, holds = std::move(sources.holds)](Point point, PressButton) {
            if (holds && holds(point)) return;
            // The handler may remove this registration, and with it this closure: it runs from its own copy.
            auto keep = shared;
            (*keep)(DismissCause::pressElsewhere);
        });
    if (sources.local)
        local_ = sources.local->watchLocal([shared](DismissCause cause) {
            auto keep = shared;
            (*keep)(cause);
        });
    installed_ = true;
}

void DismissWatch::install(PressWatchers* presses, LocalDismissEvents* local, const FloatingPanelModel& panel,
                           const ScreenProvider& screens, Handler handler) {
    Sources sources;
    sources.presses = presses;
    sources.local = local;
    // The tap's points are in event space; the panel's frame in the desktop's.
    sources.holds = [&panel, &screens](Point point) {
        const Point origin = screens.primaryDesktopOrigin();
        const Point desktop{point.x + origin.x, point.y + origin.y};
        const Rect frame = panel.frame();
        return desktop.x >= frame.minX() && desktop.x < frame.maxX() && desktop.y >= frame.minY() &&
               desktop.y < frame.maxY();
    };
    install(std::move(sources), std::move(handler));
}

void DismissWatch::removeAll() {
    installed_ = false;
    presses_.reset();
    local_.reset();
}

std::size_t DismissWatch::watcherCount() const {
    return (presses_ ? 1u : 0u) + (local_ ? 1u : 0u);
}

}  // namespace cvn
