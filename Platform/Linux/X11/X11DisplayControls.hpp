#pragma once
// The controls of the X display itself: putting the monitors to sleep through the DPMS extension, and showing
// the desktop through the window manager's _NET_SHOWING_DESKTOP (which it switches back on the next request).
//
// Threads: any thread; each request opens its own connection to the display.

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Error.hpp"

namespace cvn::linux_backend {

class X11DisplayControls {
public:
    // The display named by the environment's DISPLAY, which is copied.
    explicit X11DisplayControls(const Environment& environment);

    // Whether a display answered when this was made, and whether it has DPMS.
    bool hasDisplay() const { return hasDisplay_; }
    bool hasDpms() const { return hasDpms_; }

    // Fail with the system controls' unavailable without a display, DPMS or a window manager that shows the
    // desktop; failed when the server refuses.
    Status sleepDisplays() const;
    Status toggleShowingDesktop() const;

private:
    MapEnvironment environment_;
    bool hasDisplay_ = false;
    bool hasDpms_ = false;
};

}  // namespace cvn::linux_backend
