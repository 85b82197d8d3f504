#pragma once
// The panels' screens from Qt: the frames of Qt's screens, the usable frames from the Displays port (with two
// monitors Qt's available geometry leaves docks in), the pointer from QCursor, and the main screen as the one
// holding the active window's centre, else the primary. Qt's global coordinates are the desktop's (the root
// window's on X11): the primary screen is the one the Displays port says begins where its own coordinates do, and
// every conversion goes through that offset here. The arrangement is read once per turn of the event loop, so a
// panel's placement, which asks several times, costs one reading of the port. Screens coming, going, changing
// their geometry or the primary are told through Qt's screen signals.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Corvane/App/Panels/ScreenProvider.hpp"

class QObject;
class QScreen;

namespace cvn {

class Displays;

class QtScreenProvider final : public ScreenProvider {
public:
    // The active window's centre in desktop space; nothing when none is active or it cannot be known.
    using ActiveWindowCentre = std::function<std::optional<Point>()>;

    // The port must outlive the provider.
    explicit QtScreenProvider(Displays& displays, ActiveWindowCentre activeWindowCentre = {});
    ~QtScreenProvider() override;

    // The primary first.
    std::vector<PanelScreen> screens() const override;
    Point pointerLocation() const override;
    std::optional<PanelScreen> mainScreen() const override;
    Point primaryDesktopOrigin() const override;
    ScopedObserver observeScreens(std::function<void()> observer) const override;

private:
    struct Arrangement {
        std::vector<PanelScreen> screens;
        Point origin;
        double primaryHeight = 0;
        // Desktop space to window-system space.
        Point toWindowSystem(Point desktop) const;
    };
    const Arrangement& arrange() const;
    Arrangement read() const;

    void followScreens() const;
    void follow(QScreen* screen) const;
    void screensChanged() const;

    Displays& displays_;
    ActiveWindowCentre activeWindowCentre_;
    mutable ObserverList<> screenObservers_;
    // The signals' receiver, made at the first observer.
    mutable std::unique_ptr<QObject> signals_;
    mutable std::optional<Arrangement> current_;
    // Held by the job that forgets the reading, which does nothing once the provider has gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace cvn
