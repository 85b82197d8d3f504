#pragma once
// Screens and the two coordinate spaces everything that places windows works in.
//
// Window-system space: origin at the bottom left of the primary screen, y up (screen frames, snap and tiling
// geometry, saved workspace frames, preview rectangles). Event space: origin at the top left of the primary screen,
// y down (pointer positions, window positions and sizes, hit testing). Both share the x axis, so a flip needs only
// the primary screen's height.

#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Platform/Displays.hpp"

namespace cvn {

// One display as the whole system passes it around.
struct ScreenDescriptor {
    std::string displayUUID;  // stable identifier, and the record's identity
    Rect frame;               // window-system space
    Rect visibleFrame;        // window-system space, without docks, panels and menu bars
    bool isPrimary = false;

    const std::string& id() const { return displayUUID; }
    bool operator==(const ScreenDescriptor&) const = default;
};

namespace ScreenCoordinateConverter {

// The height flips use when there is no screen at all.
inline constexpr double kFallbackPrimaryScreenHeight = 900;

// The connected screens in the desktop's order.
std::vector<ScreenDescriptor> currentScreens(Displays& displays);
// The same description of a list the desktop gave: the primary screens are those whose frame starts where the first
// screen starting at (0, 0) does (or, with none there, where the first screen does).
std::vector<ScreenDescriptor> describeScreens(const std::vector<DisplayScreen>& screens);
// A screen's identifier: its stable identifier, else its number in decimal; nothing without either.
std::optional<std::string> displayUUID(const DisplayScreen& screen);

// The height of the first primary screen's frame (of the first screen when none is marked); 900 without screens.
double primaryScreenHeight(const std::vector<ScreenDescriptor>& screens);
double primaryScreenHeight(Displays& displays);
// The first screen marked primary, else the first screen; null for an empty list.
const ScreenDescriptor* primaryScreen(const std::vector<ScreenDescriptor>& screens);

// Whether a window-system point lies in a frame: its left and bottom borders belong to it, its right and top
// borders do not.
bool contains(const Rect& frame, Point point);
// The middle of a rectangle.
Point centre(const Rect& rect);
// The first screen whose frame holds the centre of a window-system frame; null when none does.
const ScreenDescriptor* screenHoldingCentre(const std::vector<ScreenDescriptor>& screens, const Rect& appKitFrame);

// The flips; each is its own inverse.
Rect appKitToAX(const Rect& rect, double primaryScreenHeight);
Rect axToAppKit(const Rect& rect, double primaryScreenHeight);
Point appKitPointToCG(Point point, double primaryScreenHeight);
Point cgPointToAppKit(Point point, double primaryScreenHeight);

}  // namespace ScreenCoordinateConverter

}  // namespace cvn
