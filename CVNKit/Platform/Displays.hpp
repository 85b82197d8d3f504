#pragma once
// Port: the connected screens and their changes.
//
// Frames are in window-system space: origin at the bottom left of the primary screen, y up, so the primary screen's
// frame starts at (0, 0) and a screen above it has a positive y. The usable frame leaves out what docks, panels and
// menu bars keep for themselves.
//
// Threads: screens() and primaryScreenHeight() may be called from any thread and answer the arrangement as it is at
// that moment (empty while the desktop has none, for example in the middle of a reconfiguration). Observers run on
// the main executor and may call the port; a removed observer is not called after removal returns on the main
// thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

struct DisplayScreen {
    // The desktop's number for the screen while it is connected; nothing when the desktop gives none.
    std::optional<std::uint32_t> number;
    // An identifier that stays with the monitor across reconnections and restarts (from its EDID on Linux); nothing
    // when the monitor has none.
    std::optional<std::string> stableIdentifier;
    Rect frame;
    Rect visibleFrame;

    bool operator==(const DisplayScreen&) const = default;
};

// One step of a change of the arrangement, for one screen. A change comes as a beginning for each screen it
// touches, then one report per screen saying what happened to it.
struct DisplayReconfiguration {
    std::optional<std::uint32_t> number{};  // the screen's number (the one it had, for a removed screen)
    bool beginning = false;                 // the change is about to happen; the arrangement is not settled yet
    bool added = false;
    bool removed = false;
    bool moved = false;
    bool resized = false;  // its mode (size or resolution) changed
    bool becamePrimary = false;

    bool operator==(const DisplayReconfiguration&) const = default;
};

struct DisplaysCapabilities {
    bool stableIdentifiers = true;  // screens carry stable identifiers where the monitor has one
    bool reconfigurations = true;   // changes are reported; without, observers are never called

    bool operator==(const DisplaysCapabilities&) const = default;
};

class Displays {
public:
    using ReconfigurationHandler = std::function<void(const DisplayReconfiguration&)>;

    virtual ~Displays() = default;

    virtual DisplaysCapabilities capabilities() const = 0;

    // The connected screens in the desktop's order (the primary one first where the desktop orders them so).
    virtual std::vector<DisplayScreen> screens() = 0;
    // The primary screen's height, which flips between window-system and event space; nothing without screens.
    virtual std::optional<double> primaryScreenHeight() = 0;
    // Where the primary screen's top left lies in the desktop's own global coordinates, the ones toolkits place
    // windows and report pointers in (on X11 the root window's, which Qt uses): event space is those less this
    // offset. (0, 0) where the two agree; nothing without screens.
    virtual std::optional<Point> primaryScreenDesktopOrigin() = 0;

    [[nodiscard]] virtual ObserverToken addReconfigurationObserver(ReconfigurationHandler handler) = 0;
    virtual bool removeReconfigurationObserver(ObserverToken token) = 0;
};

}  // namespace cvn
