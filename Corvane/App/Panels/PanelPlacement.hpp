#pragma once
// The panels' geometry as pure functions: the flip between window-system and event space, choosing a panel's
// screen, the notice's place, keeping a panel inside its screen, and a trail point inside its panel.
#include <functional>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn::PanelPlacement {

// The primary screen's height where there is no screen.
inline constexpr double kFallbackPrimaryHeight = 900;
// The notice's top edge below its screen's top edge.
inline constexpr double kNoticeTopMargin = 4;

// The frame height of the first screen marked primary, else of the first screen, else 900.
double primaryScreenHeight(const std::vector<PanelScreen>& screens);

// Between window-system and event space, either way: y' = H − y for a point, y' = H − y − h for a rectangle.
Point flip(Point point, double primaryHeight);
Rect flip(const Rect& rect, double primaryHeight);

// Left and bottom edges inside, right and top edges outside.
bool contains(const Rect& rect, Point point);

// The full frame of the first screen holding the point, else of the main screen (asked only then), else the
// fallback rectangle at the origin. Window-system space.
Rect frameByPoint(const std::vector<PanelScreen>& screens, Point point,
                  const std::function<std::optional<PanelScreen>()>& main, Size fallback);
// The full frame of the main screen, else of the first screen, else the fallback rectangle at the origin.
Rect frameOfMain(const std::optional<PanelScreen>& main, const std::vector<PanelScreen>& screens, Size fallback);

// The frame of the screen that shares the most area with the rectangle; nothing when it meets none.
std::optional<Rect> screenMostCovered(const std::vector<PanelScreen>& screens, const Rect& rect);

// The notice centred at the top of its screen, its top edge 4 below the screen's.
Rect noticeFrame(const Rect& screenFrame, Size size);

// A size no larger than the screen's: X11 cannot map a window past 16-bit sizes, and a panel wider than its
// screen shows nothing more.
Size capToScreen(Size size, const Rect& screenFrame);
// A rectangle no larger than the screen, unchanged; a larger one cut to the screen's size and moved back inside
// the screen where it then sticks out.
Rect keepInside(const Rect& rect, const Rect& screenFrame);

// An event-space point in the content of a panel that covers the screen frame (window-system space): from the
// panel's left and top edges.
Point pointInPanel(Point eventPoint, const Rect& panelFrame, double primaryHeight);

}  // namespace cvn::PanelPlacement
