#include "Corvane/App/Panels/PaletteGeometry.hpp"

#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn::PaletteGeometry {

Rect usableFrameByPoint(const ScreenProvider& screens, Point point) {
    for (const PanelScreen& screen : screens.screens())
        if (PanelPlacement::contains(screen.frame, point)) return screen.usableFrame;
    if (auto main = screens.mainScreen()) return main->usableFrame;
    return {{0, 0}, kFallbackScreen};
}

Rect frameIn(const Rect& usableFrame) {
    const double midX = usableFrame.minX() + usableFrame.width() / 2;
    const double midY = usableFrame.minY() + usableFrame.height() / 2;
    return {{midX - kSize.width / 2, midY - kSize.height / 2 + kRaise}, kSize};
}

Rect frame(const ScreenProvider& screens) {
    return frameIn(usableFrameByPoint(screens, screens.pointerLocation()));
}

}  // namespace cvn::PaletteGeometry
