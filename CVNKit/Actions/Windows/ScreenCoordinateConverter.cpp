#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"

namespace cvn::ScreenCoordinateConverter {

namespace {

Rect flip(const Rect& rect, double height) {
    return {{rect.minX(), height - rect.minY() - rect.height()}, rect.size};
}

Point flip(Point point, double height) {
    return {point.x, height - point.y};
}

}  // namespace

std::vector<ScreenDescriptor> currentScreens(Displays& displays) {
    return describeScreens(displays.screens());
}

std::vector<ScreenDescriptor> describeScreens(const std::vector<DisplayScreen>& screens) {
    std::vector<ScreenDescriptor> described;
    if (screens.empty()) return described;
    Point primaryOrigin = screens.front().frame.origin;
    for (const auto& screen : screens) {
        if (screen.frame.origin == Point{0, 0}) {
            primaryOrigin = screen.frame.origin;
            break;
        }
    }
    described.reserve(screens.size());
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const DisplayScreen& screen = screens[i];
        described.push_back({displayUUID(screen).value_or("display-" + std::to_string(i)), screen.frame,
                             screen.visibleFrame, screen.frame.origin == primaryOrigin});
    }
    return described;
}

std::optional<std::string> displayUUID(const DisplayScreen& screen) {
    if (screen.stableIdentifier && !screen.stableIdentifier->empty()) return screen.stableIdentifier;
    if (screen.number) return std::to_string(*screen.number);
    return std::nullopt;
}

const ScreenDescriptor* primaryScreen(const std::vector<ScreenDescriptor>& screens) {
    for (const auto& screen : screens)
        if (screen.isPrimary) return &screen;
    return screens.empty() ? nullptr : &screens.front();
}

double primaryScreenHeight(const std::vector<ScreenDescriptor>& screens) {
    const ScreenDescriptor* primary = primaryScreen(screens);
    return primary ? primary->frame.height() : kFallbackPrimaryScreenHeight;
}

double primaryScreenHeight(Displays& displays) {
    return primaryScreenHeight(currentScreens(displays));
}

bool contains(const Rect& frame, Point point) {
    return point.x >= frame.minX() && point.x < frame.maxX() && point.y >= frame.minY() && point.y < frame.maxY();
}

Point centre(const Rect& rect) {
    return {rect.minX() + rect.width() / 2, rect.minY() + rect.height() / 2};
}

const ScreenDescriptor* screenHoldingCentre(const std::vector<ScreenDescriptor>& screens, const Rect& appKitFrame) {
    const Point middle = centre(appKitFrame);
    for (const auto& screen : screens)
        if (contains(screen.frame, middle)) return &screen;
    return nullptr;
}

Rect appKitToAX(const Rect& rect, double primaryScreenHeight) {
    return flip(rect, primaryScreenHeight);
}
Rect axToAppKit(const Rect& rect, double primaryScreenHeight) {
    return flip(rect, primaryScreenHeight);
}
Point appKitPointToCG(Point point, double primaryScreenHeight) {
    return flip(point, primaryScreenHeight);
}
Point cgPointToAppKit(Point point, double primaryScreenHeight) {
    return flip(point, primaryScreenHeight);
}

}  // namespace cvn::ScreenCoordinateConverter
