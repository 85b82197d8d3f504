#pragma once
// The pure arithmetic of EWMH windows and RandR monitors: outer frames from client geometry and frame extents, the
// sizes a window's WM_NORMAL_HINTS allow, the window kinds behind roles and subroles, the _NET_MOVERESIZE_WINDOW
// request, the part of a monitor that docks' struts leave free, and identifiers made from EDID bytes. Nothing here
// talks to the X server.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"

namespace cvn::linux_backend {

// What the window manager's frame adds on each side (_NET_FRAME_EXTENTS); negative where the client area is larger
// than the window's visible frame (a client-side decorated window's shadow).
struct FrameExtents {
    double left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

// The sizes of its client area a window takes (WM_NORMAL_HINTS): at least the minimum, at most the maximum, and a
// whole number of increments above the base (a terminal's character cells).
struct SizeHints {
    Size minimum{0, 0};
    std::optional<Size> maximum;
    Size increment{0, 0};  // 0: any size
    Size base{0, 0};
    bool operator==(const SizeHints&) const = default;
};

// The window types of _NET_WM_WINDOW_TYPE that decide a window's role, subrole and whether it can be moved.
enum class EwmhWindowKind { normal, dialog, utility, dock, desktop, splash, menu, notification, other };

// A space reserved by a dock or panel (_NET_WM_STRUT_PARTIAL), in root-window coordinates: each side's depth from
// that edge of the root window and the span along the edge it covers (inclusive ends).
struct Strut {
    double left = 0, right = 0, top = 0, bottom = 0;
    double leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    double topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
    bool operator==(const Strut&) const = default;
};

namespace X11Geometry {

// The client area placed in the root window, widened by the frame.
Rect outerFrame(const Rect& client, const FrameExtents& extents);
// The client area that gives that outer frame; never narrower or lower than 1.
Rect clientFrame(const Rect& outer, const FrameExtents& extents);
// _NET_FRAME_EXTENTS' four cardinals (left, right, top, bottom); none or too few is no frame.
FrameExtents frameExtents(const std::vector<std::uint32_t>& cardinals);
// What the visible frame adds to the client area: the window manager's frame less the invisible border that a
// client-side decorated window keeps inside its client area (_GTK_FRAME_EXTENTS, in the same order).
FrameExtents visibleExtents(const FrameExtents& windowManager, const FrameExtents& clientShadow);

// WM_NORMAL_HINTS' words (ICCCM: a base size not given is the minimum, a minimum not given is the base); too few
// words allow any size.
SizeHints sizeHints(const std::vector<std::uint32_t>& words);
// The client size the window takes when asked for `wanted`, as window managers apply the hints: kept within the
// minimum and maximum, then rounded down to whole increments above the base; never below 1.
Size allowedClientSize(Size wanted, const SizeHints& hints);

// The first type of the list this backend knows (the list is in order of preference); with none, a window that is
// transient for another is a dialog and any other a normal window, as EWMH says.
EwmhWindowKind windowKind(const std::vector<std::string>& typeNames, bool transient);
// "AXStandardWindow", "AXDialog", "AXFloatingWindow", "AXSystemDialog" or "AXUnknown".
std::string_view subrole(EwmhWindowKind kind);
// Docks, panels and the desktop stay where they are.
bool isMovableKind(EwmhWindowKind kind);

// The data words of a _NET_MOVERESIZE_WINDOW request: north-west gravity (the origin is the top left of the window
// manager's frame, whatever border the client had before it was framed: xterm's would shift it), the client area's
// size, all four values, from a pager-like source.
std::array<std::uint32_t, 5> moveResizeRequest(Point frameOrigin, Size clientSize);

// _NET_WM_STRUT_PARTIAL's twelve cardinals, or _NET_WM_STRUT's four (which span whole edges of a root window of the
// given size); anything else is no strut.
std::optional<Strut> strut(const std::vector<std::uint32_t>& cardinals, Size rootSize);
// The monitor (root coordinates) without what the struts that reach it take from its sides; a monitor a strut
// covers whole keeps nothing on that axis (a zero extent).
Rect usableArea(const Rect& monitor, Size rootSize, const std::vector<Strut>& struts);

// The rectangles of a work-area property (_NET_WORKAREA, _GTK_WORKAREAS_D<n>): x, y, width and height each; a
// trailing part of a rectangle is left out.
std::vector<Rect> rectangles(const std::vector<std::uint32_t>& cardinals);
// The window manager's work area on a monitor: of `areas`, the one that covers most of the monitor, clipped to it;
// nothing when none overlaps it.
std::optional<Rect> workAreaOf(const Rect& monitor, const std::vector<Rect>& areas);

// A monitor's identifier from its EDID: a UUID (version 8, RFC 9562) made of the SHA-256 digest of the bytes, upper
// case; nothing for a block shorter than EDID's 128 bytes or without its header.
std::optional<std::string> edidIdentifier(std::string_view edid);

}  // namespace X11Geometry

}  // namespace cvn::linux_backend
