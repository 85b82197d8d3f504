#pragma once
// What a floating panel asks of the window system beyond its toolkit: the hints a window manager reads before
// mapping (type, above the others, on every desktop), where clicks land, raising, and whether a compositor blends
// translucent windows. On X11 these are EWMH properties, the SHAPE extension and the `_NET_WM_CM_S0` selection
// (Corvane/Qt/X11PanelWindowSystem); the ui tier fakes it.
//
// Threads: the main executor.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

// The window system's own id of a panel's window (an X11 window id).
using PanelWindowId = std::uint64_t;

enum class PanelWindowType {
    utility,
    notification,  // the transient notice
};

struct PanelWindowHints {
    PanelWindowType type = PanelWindowType::utility;
    bool aboveOthers = true;
    bool allDesktops = true;
    bool operator==(const PanelWindowHints&) const = default;
};

class PanelWindowSystem {
public:
    virtual ~PanelWindowSystem() = default;

    // Before every mapping: a window manager reads the hints then, and drops some when a window is withdrawn.
    virtual void prepare(PanelWindowId window, const PanelWindowHints& hints) = 0;
    // Clicks land only on these rectangles (window coordinates; none: nowhere) and pass through elsewhere; nothing:
    // everywhere.
    virtual void setInputShape(PanelWindowId window, const std::optional<std::vector<Rect>>& area) = 0;
    // Above every other window of its layer.
    virtual void raise(PanelWindowId window) = 0;

    // Whether a compositor blends translucent windows over what lies below; without one, transparent pixels
    // show black.
    virtual bool isCompositing() const = 0;
    // Told of every change, on the main executor.
    [[nodiscard]] virtual ScopedObserver observeCompositing(std::function<void(bool)> observer) = 0;
};

}  // namespace cvn
