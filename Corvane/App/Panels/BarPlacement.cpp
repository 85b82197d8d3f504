#include "Corvane/App/Panels/BarPlacement.hpp"

#include <algorithm>

#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn::BarPlacement {

Rect usableFrameByPoint(const std::vector<PanelScreen>& screens, Point point,
                        const std::function<std::optional<PanelScreen>()>& main, Size fallback) {
    for (const PanelScreen& screen : screens)
        if (PanelPlacement::contains(screen.frame, point)) return screen.usableFrame;
    if (main)
        if (std::optional<PanelScreen> found = main()) return found->usableFrame;
    return {{0, 0}, fallback};
}

Size size(Size fitting, const Rect& usableFrame) {
    const Size wanted{std::max(fitting.width + 8, kMinimumWidth), std::max(fitting.height + 4, kMinimumHeight)};
    return PanelPlacement::capToScreen(wanted, usableFrame);
}

Rect frame(Point pointer, Size size, const Rect& visible) {
    double x = pointer.x - size.width / 2;
    x = std::max(x, visible.minX() + kSideInset);
    x = std::min(x, visible.maxX() - size.width - kSideInset);
    double y = pointer.y + kAbovePointer;
    if (y + size.height > visible.maxY() - kTopRoom)
        y = std::max(pointer.y - size.height - kBelowPointer, visible.minY() + kSideInset);
    return {{x, y}, size};
}

}  // namespace cvn::BarPlacement
