#include "Corvane/App/Panels/PanelPlacement.hpp"

#include <algorithm>

namespace cvn::PanelPlacement {

double primaryScreenHeight(const std::vector<PanelScreen>& screens) {
    for (const PanelScreen& screen : screens)
        if (screen.primary) return screen.frame.height();
    return screens.empty() ? kFallbackPrimaryHeight : screens.front().frame.height();
}

Point flip(Point point, double primaryHeight) {
    return {point.x, primaryHeight - point.y};
}

Rect flip(const Rect& rect, double primaryHeight) {
    return {{rect.minX(), primaryHeight - rect.minY() - rect.height()}, rect.size};
}

bool contains(const Rect& rect, Point point) {
    return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() && point.y < rect.maxY();
}

Rect frameByPoint(const std::vector<PanelScreen>& screens, Point point,
                  const std::function<std::optional<PanelScreen>()>& main, Size fallback) {
    for (const PanelScreen& screen : screens)
        if (contains(screen.frame, point)) return screen.frame;
    if (main)
        if (std::optional<PanelScreen> screen = main()) return screen->frame;
    return {{0, 0}, fallback};
}

Rect frameOfMain(const std::optional<PanelScreen>& main, const std::vector<PanelScreen>& screens, Size fallback) {
    if (main) return main->frame;
    if (!screens.empty()) return screens.front().frame;
    return {{0, 0}, fallback};
}

std::optional<Rect> screenMostCovered(const std::vector<PanelScreen>& screens, const Rect& rect) {
    std::optional<Rect> best;
    double bestArea = 0;
    for (const PanelScreen& screen : screens) {
        const double width = std::min(rect.maxX(), screen.frame.maxX()) - std::max(rect.minX(), screen.frame.minX());
        const double height = std::min(rect.maxY(), screen.frame.maxY()) - std::max(rect.minY(), screen.frame.minY());
        if (width > 0 && height > 0 && width * height > bestArea) {
            bestArea = width * height;
            best = screen.frame;
        }
    }
    return best;
}

Rect noticeFrame(const Rect& screenFrame, Size size) {
    const double midX = screenFrame.minX() + screenFrame.width() * 0.5;
    return {{midX - size.width * 0.5, screenFrame.maxY() - size.height - kNoticeTopMargin}, size};
}

Size capToScreen(Size size, const Rect& screenFrame) {
    return {std::min(size.width, screenFrame.width()), std::min(size.height, screenFrame.height())};
}

Rect keepInside(const Rect& rect, const Rect& screenFrame) {
    Rect kept{rect.origin, capToScreen(rect.size, screenFrame)};
    if (kept.width() < rect.width() || kept.height() < rect.height()) {
        kept.origin.x = std::clamp(kept.minX(), screenFrame.minX(), screenFrame.maxX() - kept.width());
        kept.origin.y = std::clamp(kept.minY(), screenFrame.minY(), screenFrame.maxY() - kept.height());
    }
    return kept;
}

Point pointInPanel(Point eventPoint, const Rect& panelFrame, double primaryHeight) {
    return {eventPoint.x - panelFrame.minX(), panelFrame.maxY() - (primaryHeight - eventPoint.y)};
}

}  // namespace cvn::PanelPlacement
