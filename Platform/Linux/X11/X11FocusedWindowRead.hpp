#pragma once
// The active window (_NET_ACTIVE_WINDOW) and its outer frame (the client area widened by _NET_FRAME_EXTENTS, less a
// client-side decorated window's shadow, _GTK_FRAME_EXTENTS), in event space, read in two round trips whose replies
// are waited for no longer than a bound in all. An X server slow to answer costs that bound and no more: the
// replies still out are discarded and the reading fails with cannotComplete.
//
// Threads: the thread that owns the connection. The atoms it names are interned beforehand (internAtoms), so the
// reading itself asks the server nothing it would wait on without the bound.

#include <optional>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

struct ActiveWindowFrame {
    std::optional<XWindow> window;  // none: no window is active
    std::optional<Rect> frame;      // event space; none when the window went meanwhile
    bool operator==(const ActiveWindowFrame&) const = default;
};

namespace X11FocusedWindowRead {

// Interns the atoms the reading names (waiting for the server, once).
void internAtoms(XcbConnection& x);

Result<ActiveWindowFrame> read(XcbConnection& x, const Clock& clock, Duration bound);

}  // namespace X11FocusedWindowRead

}  // namespace cvn::linux_backend
