#include "Platform/Linux/X11/X11Geometry.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CVNKit/Foundation/Hashing.hpp"
#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn::linux_backend::X11Geometry {

Rect outerFrame(const Rect& client, const FrameExtents& e) {
    return {{client.minX() - e.left, client.minY() - e.top},
            {client.width() + e.left + e.right, client.height() + e.top + e.bottom}};
}

Rect clientFrame(const Rect& outer, const FrameExtents& e) {
    return {{outer.minX() + e.left, outer.minY() + e.top},
            {std::max(1.0, outer.width() - e.left - e.right), std::max(1.0, outer.height() - e.top - e.bottom)}};
}

FrameExtents frameExtents(const std::vector<std::uint32_t>& c) {
    if (c.size() < 4) return {};
    return {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2]), static_cast<double>(c[3])};
}

FrameExtents visibleExtents(const FrameExtents& wm, const FrameExtents& shadow) {
    return {wm.left - shadow.left, wm.right - shadow.right, wm.top - shadow.top, wm.bottom - shadow.bottom};
}

SizeHints sizeHints(const std::vector<std::uint32_t>& w) {
    // Flags of the first word, and the words of each field (ICCCM 4.1.2.3).
    constexpr std::uint32_t minSize = 16, maxSize = 32, resizeIncrements = 64, baseSize = 256;
    SizeHints hints;
    if (w.size() < 9) return hints;
    auto size = [&](std::size_t i) { return Size{static_cast<double>(w[i]), static_cast<double>(w[i + 1])}; };
    const std::uint32_t flags = w[0];
    const bool hasMinimum = flags & minSize, hasBase = (flags & baseSize) && w.size() >= 17;
    if (hasMinimum) hints.minimum = size(5);
    if (flags & maxSize) hints.maximum = size(7);
    if ((flags & resizeIncrements) && w.size() >= 11) hints.increment = size(9);
    if (hasBase) hints.base = size(15);
    if (!hasBase) hints.base = hints.minimum;
    if (!hasMinimum) hints.minimum = hints.base;
    return hints;
}

Size allowedClientSize(Size wanted, const SizeHints& hints) {
    auto axis = [](double v, double minimum, std::optional<double> maximum, double increment, double base) {
        if (maximum && *maximum > 0) v = std::min(v, *maximum);
        v = std::max(v, minimum);
        if (increment > 0 && v > base) v = base + std::floor((v - base) / increment) * increment;
        return std::max(v, 1.0);
    };
    return {axis(wanted.width, hints.minimum.width,
                 hints.maximum ? std::optional(hints.maximum->width) : std::nullopt, hints.increment.width,
                 hints.base.width),
            axis(wanted.height, hints.minimum.height,
                 hints.maximum ? std::optional(hints.maximum->height) : std::nullopt, hints.increment.height,
                 hints.base.height)};
}

EwmhWindowKind windowKind(const std::vector<std::string>& typeNames, bool transient) {
    static const std::pair<std::string_view, EwmhWindowKind> known[] = {
        {"_NET_WM_WINDOW_TYPE_NORMAL", EwmhWindowKind::normal},
        {"_NET_WM_WINDOW_TYPE_DIALOG", EwmhWindowKind::dialog},
        {"_NET_WM_WINDOW_TYPE_UTILITY", EwmhWindowKind::utility},
        {"_NET_WM_WINDOW_TYPE_TOOLBAR", EwmhWindowKind::utility},
        {"_NET_WM_WINDOW_TYPE_DOCK", EwmhWindowKind::dock},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", EwmhWindowKind::desktop},
        {"_NET_WM_WINDOW_TYPE_SPLASH", EwmhWindowKind::splash},
        {"_NET_WM_WINDOW_TYPE_MENU", EwmhWindowKind::menu},
        {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", EwmhWindowKind::menu},
        {"_NET_WM_WINDOW_TYPE_POPUP_MENU", EwmhWindowKind::menu},
        {"_NET_WM_WINDOW_TYPE_TOOLTIP", EwmhWindowKind::menu},
        {"_NET_WM_WINDOW_TYPE_COMBO", EwmhWindowKind::menu},
        {"_NET_WM_WINDOW_TYPE_NOTIFICATION", EwmhWindowKind::notification},
        {"_NET_WM_WINDOW_TYPE_DND", EwmhWindowKind::other},
    };
    for (const auto& name : typeNames)
        for (const auto& [typeName, kind] : known)
            if (name == typeName) return kind;
    return transient ? EwmhWindowKind::dialog : EwmhWindowKind::normal;
}

std::string_view subrole(EwmhWindowKind kind) {
    switch (kind) {
        case EwmhWindowKind::normal:
            return "AXStandardWindow";
        case EwmhWindowKind::dialog:
            return "AXDialog";
        case EwmhWindowKind::utility:
            return "AXFloatingWindow";
        case EwmhWindowKind::notification:
            return "AXSystemDialog";
        case EwmhWindowKind::dock:
        case EwmhWindowKind::desktop:
        case EwmhWindowKind::splash:
        case EwmhWindowKind::menu:
        case EwmhWindowKind::other:
            break;
    }
    return "AXUnknown";
}

bool isMovableKind(EwmhWindowKind kind) {
    return kind != EwmhWindowKind::dock && kind != EwmhWindowKind::desktop;
}

std::array<std::uint32_t, 5> moveResizeRequest(Point frameOrigin, Size clientSize) {
    constexpr std::uint32_t northWestGravity = 1, allFour = 0xF00, pagerSource = 2u << 12;
    auto word = [](double v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)); };
    return {northWestGravity | allFour | pagerSource, word(frameOrigin.x), word(frameOrigin.y),
            word(std::max(1.0, clientSize.width)), word(std::max(1.0, clientSize.height))};
}

std::optional<Strut> strut(const std::vector<std::uint32_t>& c, Size root) {
    auto d = [&](std::size_t i) { return static_cast<double>(c[i]); };
    if (c.size() >= 12) return Strut{d(0), d(1), d(2), d(3), d(4), d(5), d(6), d(7), d(8), d(9), d(10), d(11)};
    if (c.size() == 4) {
        double lastX = root.width - 1, lastY = root.height - 1;
        return Strut{d(0), d(1), d(2), d(3), 0, lastY, 0, lastY, 0, lastX, 0, lastX};
    }
    return std::nullopt;
}

Rect usableArea(const Rect& monitor, Size root, const std::vector<Strut>& struts) {
    double minX = monitor.minX(), maxX = monitor.maxX(), minY = monitor.minY(), maxY = monitor.maxY();
    // Spans are inclusive pixel ranges; a monitor covers [min, max).
    auto spansY = [&](double start, double end) { return start < monitor.maxY() && end >= monitor.minY(); };
    auto spansX = [&](double start, double end) { return start < monitor.maxX() && end >= monitor.minX(); };
    for (const Strut& s : struts) {
        if (s.left > 0 && monitor.minX() < s.left && spansY(s.leftStartY, s.leftEndY)) minX = std::max(minX, s.left);
        if (s.right > 0 && monitor.maxX() > root.width - s.right && spansY(s.rightStartY, s.rightEndY))
            maxX = std::min(maxX, root.width - s.right);
        if (s.top > 0 && monitor.minY() < s.top && spansX(s.topStartX, s.topEndX)) minY = std::max(minY, s.top);
        if (s.bottom > 0 && monitor.maxY() > root.height - s.bottom && spansX(s.bottomStartX, s.bottomEndX))
            maxY = std::min(maxY, root.height - s.bottom);
    }
    maxX = std::max(maxX, minX);
    maxY = std::max(maxY, minY);
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

std::vector<Rect> rectangles(const std::vector<std::uint32_t>& c) {
    std::vector<Rect> result;
    for (std::size_t i = 0; i + 3 < c.size(); i += 4)
        result.push_back({{static_cast<double>(static_cast<std::int32_t>(c[i])),
                           static_cast<double>(static_cast<std::int32_t>(c[i + 1]))},
                          {static_cast<double>(c[i + 2]), static_cast<double>(c[i + 3])}});
    return result;
}

std::optional<Rect> workAreaOf(const Rect& monitor, const std::vector<Rect>& areas) {
    std::optional<Rect> best;
    double bestArea = 0;
    for (const Rect& area : areas) {
        const double minX = std::max(monitor.minX(), area.minX()), maxX = std::min(monitor.maxX(), area.maxX());
        const double minY = std::max(monitor.minY(), area.minY()), maxY = std::min(monitor.maxY(), area.maxY());
        if (maxX <= minX || maxY <= minY) continue;
        const double covered = (maxX - minX) * (maxY - minY);
        if (covered > bestArea) {
            bestArea = covered;
            best = Rect{{minX, minY}, {maxX - minX, maxY - minY}};
        }
    }
    return best;
}

std::optional<std::string> edidIdentifier(std::string_view edid) {
    static constexpr unsigned char header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (edid.size() < 128 || !std::equal(std::begin(header), std::end(header), edid.begin(),
                                         [](unsigned char h, char b) { return h == static_cast<unsigned char>(b); }))
        return std::nullopt;
    std::string hex = sha256Hex(edid);
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x80);  // version 8
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC variant
    return Uuid(bytes).string();
}

}  // namespace cvn::linux_backend::X11Geometry
