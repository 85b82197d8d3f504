#pragma once
// The watchers of a panel that closes at the user's next move elsewhere (the quick palette; the selection bar, AI
// card and radial menu after it), installed as one set when it shows and removed together when it closes, so they
// never pile up: installing replaces the set, closing removes all of it.
//
// Two sources report: the input tap, which sees every press in every window (Corvane/App/PressWatchers), and the
// toolkit, which sees the program's own windows: Escape (taken there, so no view receives it), a press in one of
// them outside the panel, and the panel no longer being the active window. The panel's widget gives the toolkit's
// side; without one (the unit tier) only the tap's is watched.
//
// Threads: the main executor.
#include <cstddef>
#include <functional>
#include <memory>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

class FloatingPanelModel;
class PressWatchers;
class ScreenProvider;

enum class DismissCause {
    escape,          // Escape while the panel is shown
    pressOutside,    // a left or right press in one of the program's own windows, outside the panel
    pressElsewhere,  // a left or right press outside the panel, as the input tap saw it
    resign,          // the panel stopped being the active window
};

// The toolkit's side, given by the panel's widget.
class LocalDismissEvents {
public:
    virtual ~LocalDismissEvents() = default;
    // Reports each event until the result goes; removing it from inside the handler is safe.
    [[nodiscard]] virtual ScopedObserver watchLocal(std::function<void(DismissCause)> handler) = 0;
};

class DismissWatch {
public:
    struct Sources {
        PressWatchers* presses = nullptr;     // none: the tap's presses are not watched
        LocalDismissEvents* local = nullptr;  // none: the toolkit's events are not watched
        // Whether a press at the point (event space) falls on the panel, which it leaves open.
        std::function<bool(Point point)> holds;
    };
    using Handler = std::function<void(DismissCause)>;

    DismissWatch() = default;
    DismissWatch(const DismissWatch&) = delete;
    DismissWatch& operator=(const DismissWatch&) = delete;

    // Replaces whatever is installed. The handler may remove the set.
    void install(Sources sources, Handler handler);
    // The same for a panel that a press anywhere on its frame leaves open; both must outlive the set.
    void install(PressWatchers* presses, LocalDismissEvents* local, const FloatingPanelModel& panel,
                 const ScreenProvider& screens, Handler handler);
    void removeAll();
    bool isInstalled() const { return installed_; }
    // The registrations held now: one per source watched.
    std::size_t watcherCount() const;

private:
    bool installed_ = false;
    ScopedObserver presses_;
    ScopedObserver local_;
};

}  // namespace cvn
