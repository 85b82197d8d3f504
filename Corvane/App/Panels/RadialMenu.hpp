#pragma once
// The radial menu's controller and twin: a 340 × 340 panel centred on the pointer, at the pop-up menu's level,
// holding a ring of the configured sectors around a centre button. Its widget is Corvane/Panels/RadialMenuView.
//
// A show reads the sectors (none: nothing at all), puts the square on the pointer without fitting it to any
// screen, clears the hover, fades in over 0.14 s from transparent and installs the dismiss watchers as one set.
// A second show while open does the same again at the new pointer.
//
// The menu closes, always by removing the watchers and then the panel, on: Escape while the key reaches this
// program; a left or right press outside the square, in any window; a click on a sector (whose action then runs
// through the action executor, after the panel is gone); a click on the centre button; the toggle. A press inside
// the square but on no wedge keeps it open. The panel never takes the focus, so the window that was active stays
// active and a sector's keystroke or snap acts on it.
//
// Threads: the main executor.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Models/FloatingMenuConfig.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/DismissWatch.hpp"
#include "Corvane/App/Panels/PanelTwin.hpp"
#include "Corvane/App/Panels/RadialGeometry.hpp"

namespace cvn {

class AppState;

enum class RadialChange {
    shown,  // new sectors, hover cleared
    hover,  // the hovered sector
};

class RadialMenu final : public RadialMenuController, public PanelTwin {
public:
    static constexpr Duration kFadeIn = std::chrono::milliseconds(140);

    // The keyed texts, in the current language.
    struct Texts {
        std::string menuName;   // the panel's accessible name
        std::string closeName;  // the centre button's
        bool operator==(const Texts&) const = default;
    };

    // The executor and the screens must outlive the menu.
    RadialMenu(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState);
    ~RadialMenu() override;

    void showAtCursor() override;
    bool isPanelVisible() const override { return panel_.isVisible(); }
    void removeDismissMonitors() override;
    void orderOut() override;

    // The widget's Escape and presses; none: the tap's presses only.
    void setLocalEvents(LocalDismissEvents* local) { local_ = local; }

    // The sectors of the last show, in configuration order.
    const std::vector<RadialSector>& sectors() const { return sectors_; }
    std::optional<std::size_t> hoveredIndex() const { return hover_.hovered(); }

    // The pointer over the square, in its own coordinates (mouse tracking): the wedge under it becomes the
    // hovered one, and the one it left stops being so.
    void pointerMoved(Point point);
    void pointerLeft();
    // What a point of the square holds now, the hovered wedge at its larger radius.
    RadialGeometry::Hit hitTest(Point point) const;
    // A desktop-space point, for the tests and the input shape's checks.
    RadialGeometry::Hit hitTestDesktop(Point point) const;
    // A single click at a point of the square: a sector runs, the centre button closes, anything else is nothing.
    void click(Point point);
    // Runs the sector: the menu closes, then its action starts on the main executor.
    void select(std::size_t index);
    // The centre button.
    void cancel();

    Texts texts() const;
    const DismissWatch& dismissWatch() const { return watch_; }

    [[nodiscard]] ScopedObserver observe(std::function<void(RadialChange)> observer);

private:
    void close();
    void installDismissMonitors();
    void dismissed(DismissCause cause);
    void setHover(bool changed);

    std::weak_ptr<AppState> appState_;
    LocalDismissEvents* local_ = nullptr;
    std::vector<RadialSector> sectors_;
    HoverState hover_;
    DismissWatch watch_;
    ObserverList<RadialChange> observers_;
};

}  // namespace cvn
