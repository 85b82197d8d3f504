#pragma once
// The panels' window system on X11, over Qt's own connection so each request keeps its order with Qt's (the hints
// before Qt's map, a raise after it): EWMH hints set before mapping (_NET_WM_WINDOW_TYPE NOTIFICATION or UTILITY,
// _NET_WM_STATE_ABOVE, _NET_WM_DESKTOP 0xFFFFFFFF for every desktop and _NET_WM_STATE_STICKY for the window
// managers that know it), input shapes through SHAPE, raising by a configure request, and the compositor from a
// CompositorWatch. A window manager's frame around a panel gets the panel's input shape too, since openbox does
// not copy it and its frame would take the clicks the panel lets through. It also reads the active window, by
// which the panels choose the main screen.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/Panels/PanelWindowSystem.hpp"
#include "Corvane/Qt/CompositorWatch.hpp"

namespace cvn {

class Environment;

class X11PanelWindowSystem final : public PanelWindowSystem, public QAbstractNativeEventFilter {
public:
    // Nothing unless the program runs on Qt's X11 platform.
    static std::unique_ptr<X11PanelWindowSystem> create(const Environment& environment);
    ~X11PanelWindowSystem() override;

    void prepare(PanelWindowId window, const PanelWindowHints& hints) override;
    void setInputShape(PanelWindowId window, const std::optional<std::vector<Rect>>& area) override;
    void raise(PanelWindowId window) override;
    bool isCompositing() const override;
    ScopedObserver observeCompositing(std::function<void(bool)> observer) override;

    // The centre of the active window (_NET_ACTIVE_WINDOW) in root coordinates; nothing when none is active.
    std::optional<Point> activeWindowCentre() const;

    // Qt's X events pass here: a panel that a window manager puts into a frame gives the frame its input shape.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11PanelWindowSystem(xcb_connection_t* connection, std::uint32_t root, std::unique_ptr<CompositorWatch> watch);
    std::uint32_t atom(const std::string& name) const;
    // The panel's input shape on the panel or on its frame, at the panel's place in it.
    void applyInputShape(std::uint32_t panel, std::uint32_t target, std::int16_t x, std::int16_t y);

    xcb_connection_t* connection_;
    std::uint32_t root_;
    std::unique_ptr<CompositorWatch> watch_;
    ObserverList<bool> noWatch_;
    mutable std::map<std::string, std::uint32_t> atoms_;
    // The panels' input shapes; a panel missing takes clicks everywhere.
    std::map<std::uint32_t, std::vector<xcb_rectangle_t>> inputAreas_;
};

}  // namespace cvn
