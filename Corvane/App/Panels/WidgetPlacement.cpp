#include "Corvane/App/Panels/WidgetPlacement.hpp"

#include <algorithm>

namespace cvn::WidgetPlacement {

namespace {

const PanelScreen* mainOrFirst(const std::optional<PanelScreen>& main, const std::vector<PanelScreen>& screens) {
    if (main) return &*main;
    return screens.empty() ? nullptr : &screens.front();
}

double overlap(const Rect& a, const Rect& b) {
    const double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

Point defaultOrigin(const std::optional<PanelScreen>& main, const std::vector<PanelScreen>& screens) {
    const PanelScreen* screen = mainOrFirst(main, screens);
    if (!screen) return kFallbackOrigin;
    const Rect& usable = screen->usableFrame;
    return {usable.maxX() - kSize.width - kCornerInset, usable.maxY() - kSize.height - kCornerInset};
}

Point clampedOrigin(Point saved, const std::optional<PanelScreen>& main, const std::vector<PanelScreen>& screens) {
    const Rect card{saved, kSize};
    const Rect* target = nullptr;
    double best = 0;
    for (const PanelScreen& screen : screens) {
        const double shared = overlap(card, screen.usableFrame);
        if (shared > best) {
            best = shared;
            target = &screen.usableFrame;
        }
    }
    if (!target) {
        const PanelScreen* fallback = mainOrFirst(main, screens);
        if (!fallback) return saved;
        target = &fallback->usableFrame;
    }
    // Too small for the card: its top left corner stays in view (the top edge is the one with the close button).
    const double x = kSize.width >= target->width()
                         ? target->minX()
                         : std::clamp(saved.x, target->minX(), target->maxX() - kSize.width);
    const double y = kSize.height >= target->height()
                         ? target->maxY() - kSize.height
                         : std::clamp(saved.y, target->minY(), target->maxY() - kSize.height);
    return {x, y};
}

}  // namespace cvn::WidgetPlacement
