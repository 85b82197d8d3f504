#include "Corvane/App/Panels/CardPlacement.hpp"

#include <algorithm>

#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn::CardPlacement {

namespace {

Rect usableOfMain(const std::optional<PanelScreen>& main, const std::vector<PanelScreen>& screens) {
    if (main) return main->usableFrame;
    if (!screens.empty()) return screens.front().usableFrame;
    return {{0, 0}, kFallbackScreen};
}

}  // namespace

Rect frame(const std::vector<PanelScreen>& screens, const std::optional<PanelScreen>& main,
           std::optional<Point> anchor) {
    Rect visible = usableOfMain(main, screens);
    if (anchor) {
        for (const PanelScreen& screen : screens)
            if (PanelPlacement::contains(screen.frame, *anchor)) {
                visible = screen.usableFrame;
                break;
            }
    }
    const Point at =
        anchor.value_or(Point{visible.minX() + visible.width() / 2, visible.minY() + visible.height() / 2});
    double x = std::max(at.x - kCardSize.width / 2, visible.minX() + kInset);
    x = std::min(x, visible.maxX() - kCardSize.width - kInset);
    double y = std::max(at.y + kAboveAnchor, visible.minY() + kInset);
    y = std::min(y, visible.maxY() - kCardSize.height - kInset);
    return {{x, y}, kCardSize};
}

}  // namespace cvn::CardPlacement
