#pragma once
// The Displays port over XRandR monitors. A screen's frame is its monitor; its usable frame is the work area the
// window manager publishes for it on the current desktop (GNOME's _GTK_WORKAREAS_D<n>, one per monitor, or
// _NET_WORKAREA with one monitor), else the monitor less the struts of the docks and panels that reach it
// (_NET_WM_STRUT_PARTIAL), which _NET_WORKAREA cannot say per monitor. Frames are in window-system space, so the
// primary monitor (RandR's primary, else the one at the root's origin, else the first) starts at (0, 0) and comes
// first, wherever it is on the root window. A screen's stable identifier is a UUID made from its EDID, else its
// monitor's name ("DP-1", or a name given with xrandr --setmonitor); its number is the name's atom, which holds
// while the server runs. Without a name it has neither, and the screen list calls it by its place.
//
// Changes come from RRScreenChangeNotify (and RandR's output and CRTC notifications): the arrangement is read
// again and compared with the last, and each screen that was added, removed, moved, resized or became primary gets
// a beginning and then its report.
//
// The X connection lives on a worker thread of its own; queries wait for it, observers run on the main executor.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Platform/Displays.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "Platform/Linux/X11/XcbWorker.hpp"

struct xcb_randr_get_monitors_reply_t;

namespace cvn::linux_backend {

// One RandR monitor, root-window coordinates.
struct RandrMonitor {
    XAtom name = 0;
    std::string nameText;
    bool primary = false;
    Rect frame;
    std::vector<std::uint32_t> outputs;
};

// The active monitors as RandR lists them, the primary first; empty without RandR or monitors.
std::vector<RandrMonitor> readRandrMonitors(XcbConnection& x);
// The same on a bare connection, without the names' text.
std::vector<RandrMonitor> readRandrMonitors(xcb_connection_t* connection, XWindow root);
// The same from a reply already there (none: no monitors), without the names' text.
std::vector<RandrMonitor> randrMonitorsOf(const xcb_randr_get_monitors_reply_t* reply);
// The root-window origin of the primary monitor (the first of readRandrMonitors), else the root's own: event space,
// which the tap, the windows and the displays share, starts there.
Point primaryMonitorOrigin(const std::vector<RandrMonitor>& monitors);

// The screens as described, with their monitors in root coordinates, in the same order.
struct DisplayArrangement {
    std::vector<DisplayScreen> screens;
    std::vector<Rect> rootFrames;
};
// What happened between two arrangements: a beginning for each screen touched, then one report for each (added,
// removed, moved, resized, became primary). Screens are known by their number, one without by its place; the
// primary is the first.
std::vector<DisplayReconfiguration> displayChanges(const DisplayArrangement& before, const DisplayArrangement& after);

class X11Displays final : public Displays {
public:
    static Result<std::unique_ptr<X11Displays>> open(Executor& mainExecutor, const Environment& environment);
    ~X11Displays() override;
    X11Displays(const X11Displays&) = delete;
    X11Displays& operator=(const X11Displays&) = delete;

    DisplaysCapabilities capabilities() const override;
    std::vector<DisplayScreen> screens() override;
    std::optional<double> primaryScreenHeight() override;
    // The primary monitor's top left in root coordinates, which Qt's global positions are in.
    std::optional<Point> primaryScreenDesktopOrigin() override;
    ObserverToken addReconfigurationObserver(ReconfigurationHandler handler) override;
    bool removeReconfigurationObserver(ObserverToken token) override;

private:
    explicit X11Displays(Executor& mainExecutor);

    // Worker only.
    using Arranged = DisplayArrangement;
    Status setUp(XcbConnection& x);
    Arranged arrange(XcbConnection& x);
    void handle(XcbConnection& x, const XcbWorker::Events& events);
    void changed(XcbConnection& x);

    using List = ObserverList<DisplayReconfiguration>;
    Executor& mainExecutor_;
    std::shared_ptr<List> observers_ = std::make_shared<List>();
    struct WorkerState {
        std::uint8_t randrEventBase = 0;
        Arranged last;
    };
    WorkerState worker;
    XcbWorker worker_;  // last: its thread stops before the rest goes
};

}  // namespace cvn::linux_backend
