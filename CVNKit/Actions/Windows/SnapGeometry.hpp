#pragma once
// The pure geometry of snapping, in window-system space: which hot zone lies under the pointer while a window is
// dragged, and which rectangle each layout and each custom zone stands for on a display. Nothing is read from the
// desktop and nothing is kept.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Models/CustomSnapZone.hpp"
#include "CVNKit/Models/SnapLayout.hpp"
#include "CVNKit/Models/WindowSnapConfig.hpp"

namespace cvn {

// The zone found under the pointer: an edge or corner standing for a layout, or a custom zone, on one display.
class SnapPreviewTarget {
public:
    struct Layout {
        SnapLayout layout = SnapLayout::leftHalf;
        ScreenDescriptor display;
        bool operator==(const Layout&) const = default;
    };
    struct CustomZone {
        CustomSnapZone zone;
        ScreenDescriptor display;
        bool operator==(const CustomZone&) const = default;
    };
    using Value = std::variant<Layout, CustomZone>;

    static SnapPreviewTarget layout(SnapLayout layout, ScreenDescriptor display) {
        return SnapPreviewTarget(Layout{layout, std::move(display)});
    }
    static SnapPreviewTarget customZone(CustomSnapZone zone, ScreenDescriptor display) {
        return SnapPreviewTarget(CustomZone{std::move(zone), std::move(display)});
    }

    const Value& value() const { return value_; }
    template <class Case>
    const Case* as() const {
        return std::get_if<Case>(&value_);
    }
    // The layout's title, or the zone's name.
    std::string title() const;
    const ScreenDescriptor& display() const;

    bool operator==(const SnapPreviewTarget&) const = default;

private:
    explicit SnapPreviewTarget(Value value) : value_(std::move(value)) {}
    Value value_;
};

namespace SnapGeometry {

// Custom zone rectangles never get smaller than this in either direction.
inline constexpr double kMinimumZoneSide = 80;
// A window moved to another display never gets smaller than this.
inline constexpr double kMinimumMovedWidth = 200;
inline constexpr double kMinimumMovedHeight = 150;

// The hot zone under a window-system point: custom zones (when active) first, then corners, then edges; nothing
// with edge snapping off or off every display.
std::optional<SnapPreviewTarget> detectSnapTarget(Point appKitPoint, const std::vector<ScreenDescriptor>& screens,
                                                  const WindowSnapConfig& config,
                                                  const std::vector<CustomSnapZone>& customZones,
                                                  bool activateCustomZones);

// The display that judges a window-system point: the first whose frame holds it; else the first whose top border it
// lies on, so a pointer pressed against the top of the desktop still reaches the top zone.
const ScreenDescriptor* displayForPoint(Point appKitPoint, const std::vector<ScreenDescriptor>& screens);

// A layout's rectangle on a display; nothing for restorePrevious and for a display move that has nowhere to go.
// The display moves keep a current frame's relative place and size.
std::optional<Rect> targetAppKitRect(SnapLayout layout, const ScreenDescriptor& display, const WindowSnapConfig& config,
                                     std::optional<Rect> currentAppKitFrame,
                                     const std::vector<ScreenDescriptor>& allScreens);

// A custom zone's rectangle, which is also its hit area: fractions of the padded usable frame from its top left,
// at least 80 each way, growing right and up from its bottom-left corner.
Rect targetAppKitRect(const CustomSnapZone& zone, const ScreenDescriptor& display, const WindowSnapConfig& config);

// The usable frame inset on all sides by the outer padding.
Rect paddedArea(const ScreenDescriptor& display, const WindowSnapConfig& config);

}  // namespace SnapGeometry

}  // namespace cvn
