#pragma once
// What the panels know of the screens: their frames and usable frames, the pointer, the main screen, and the one
// conversion from window-system space to the desktop's own coordinates that windows are placed in.
//
// Three spaces meet here. Window-system space has its origin at the primary screen's bottom left, y up: the
// panels' formulas work in it. Event space has its origin at the primary screen's top left, y down: the input tap,
// windows and displays share it. Desktop space is the toolkit's global coordinates (on X11 the root window's), in
// which the primary screen's top left may lie anywhere. Window-system space turns into event space by the flip
// y' = H − y − h (H the primary screen's height), and event space into desktop space by the primary's offset.
//
// Threads: the main executor.
#include <functional>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

struct PanelScreen {
    Rect frame;        // window-system space
    Rect usableFrame;  // without docks and panels; window-system space
    bool primary = false;
    bool operator==(const PanelScreen&) const = default;
};

class ScreenProvider {
public:
    virtual ~ScreenProvider() = default;

    // The screens in the desktop's order; empty when it has none.
    virtual std::vector<PanelScreen> screens() const = 0;
    // The pointer, window-system space.
    virtual Point pointerLocation() const = 0;
    // The screen of the active window, else the primary; nothing without screens.
    virtual std::optional<PanelScreen> mainScreen() const = 0;
    // The primary screen's top left in desktop space.
    virtual Point primaryDesktopOrigin() const = 0;
    // Told, on the main executor, when a screen comes or goes, another becomes the primary or a frame changes (not
    // a usable frame): what a panel that keeps the frames between calls listens to. A provider whose screens never
    // change tells nothing.
    [[nodiscard]] virtual ScopedObserver observeScreens(std::function<void()> observer) const;

    // The primary screen's height (900 without screens).
    double primaryScreenHeight() const;
    // A window-system rectangle in desktop space, where a panel's window is placed.
    Rect toDesktop(const Rect& windowSystem) const;
    // A desktop rectangle back in window-system space.
    Rect fromDesktop(const Rect& desktop) const;
};

}  // namespace cvn
