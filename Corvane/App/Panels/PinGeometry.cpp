#include "Corvane/App/Panels/PinGeometry.hpp"

#include <algorithm>

namespace cvn {

namespace PinSizing {

Size pictureArea(Size picture) {
    const double w = std::max(picture.width, kSmallestSides.width), h = std::max(picture.height, kSmallestSides.height);
    const double scale = std::min(kLargestPicture.width / w, kLargestPicture.height / h);
    if (scale < 1) return {std::max(w * scale, kSmallestPicture.width), std::max(h * scale, kSmallestPicture.height)};
    return {std::max(w, kSmallestPicture.width), std::max(h, kSmallestPicture.height)};
}

Size panelSize(Size picture) {
    const Size area = pictureArea(picture);
    return {area.width, area.height + kControlRowHeight};
}

}  // namespace PinSizing

namespace PinPlacement {

Rect usableFrame(const std::optional<PanelScreen>& main, const std::vector<PanelScreen>& screens) {
    if (main) return main->usableFrame;
    if (!screens.empty()) return screens.front().usableFrame;
    return kFallbackFrame;
}

Rect frame(const Rect& usableFrame, Size panel, int openPins) {
    const double shift = kStep * openPins;
    return {{usableFrame.maxX() - panel.width - kInset - shift, usableFrame.maxY() - panel.height - kInset - shift},
            panel};
}

}  // namespace PinPlacement

}  // namespace cvn
