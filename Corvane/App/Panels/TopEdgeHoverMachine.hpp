#pragma once
// When the pointer opens and closes the top-edge drawer: idle, pending (the pointer rests in the hot zone while
// the dwell runs) and open.
//
// The hot zone lies at the top centre of the pointer's screen (the first whose frame holds it in event space, where
// the top row of pixels is the screen's, else the main screen): 300 wide, the screen's top 12 and the 4 above it, half-open like every containment test of the panels.
// The dwell counts from the first move into the zone however often the pointer moves inside it; a move out cancels
// it and the next entry starts afresh. The configured delay is held as given and bounded to 0-10 s where it
// becomes the wait. An open drawer closes on the first plain move that lands 36 or more outside its frame (the
// frame grown by 36 on every side, half-open, holds the pointer); moves inside that margin change nothing.
//
// Left-button drags count as moves into the zone, so a file carried to the top edge opens the drawer; a drag with
// which the snap engine moves a window never does, and cancels a pending open. Drags never close it: it stays
// while a chip is dragged out of it or a file carried onto it, until a plain move after the release, and no move
// closes it while a file drag is over its shelf. Turning the switch off drops a pending open at once, and an
// ending dwell looks at the switch again before it opens anything.
//
// Every pointer move of the desktop runs through here: the screens' frames are kept between calls (read again
// when the provider tells of a change), and a move costs a flip, one pass over them and one or two rectangle
// tests; only an entry into the zone schedules anything.
//
// Threads: the main executor.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn {

class TopEdgeHoverMachine {
public:
    enum class Phase { idle, pending, open };

    static constexpr double kZoneWidth = 300;
    static constexpr double kZoneDepth = 12;  // below the screen's top edge
    static constexpr double kZoneAbove = 4;   // above it
    static constexpr Size kDrawerSize{480, 186};
    static constexpr double kDrawerTopGap = 6;  // between the screen's top edge and the drawer's
    static constexpr double kCloseMargin = 36;
    static constexpr std::int64_t kDefaultDelayMs = 220;
    static constexpr std::int64_t kLongestDelayMs = 10'000;

    // The dwell ended on that screen (its frame, window-system space): the drawer should open there.
    using Open = std::function<void(const Rect& screenFrame)>;
    using Close = std::function<void()>;

    // The executor and the screens must outlive the machine.
    TopEdgeHoverMachine(Executor& executor, const ScreenProvider& screens, Open open, Close close);
    TopEdgeHoverMachine(const TopEdgeHoverMachine&) = delete;
    TopEdgeHoverMachine& operator=(const TopEdgeHoverMachine&) = delete;

    // Window-system space: the zone on a screen, and the drawer's frame there.
    static Rect hotZone(const Rect& screenFrame);
    static Rect drawerFrame(const Rect& screenFrame);
    // The wait for a configured delay: below 0 none, above 10 s 10 s.
    static Duration dwell(std::int64_t delayMs);

    // Event space.
    void pointerMoved(Point point);
    void leftDragged(Point point, bool movingWindow);
    void setFileDragOver(bool over);
    bool isFileDragOver() const { return fileDragOver_; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::int64_t delayMs() const { return delayMs_; }
    void setDelayMs(std::int64_t delayMs) { delayMs_ = delayMs; }

    // The drawer came out at that frame (window-system space), by the dwell or otherwise: a pending open goes.
    void opened(const Rect& drawerFrame);
    void closed();

    Phase phase() const { return phase_; }

private:
    // `plain`: a move without a button, the only kind that closes.
    void moved(Point point, bool plain);
    void arm(const Rect& screenFrame);
    void cancelPending();
    void dwellEnded(const Rect& screenFrame);
    void refreshScreens();

    Executor& executor_;
    const ScreenProvider& screens_;
    Open open_;
    Close close_;
    bool enabled_ = true;
    std::int64_t delayMs_ = kDefaultDelayMs;
    Phase phase_ = Phase::idle;
    bool fileDragOver_ = false;
    Rect closeArea_;
    // The frames as last read, in both spaces, and the primary's height they flip with.
    std::vector<PanelScreen> screenList_;
    std::vector<Rect> eventFrames_;
    double primaryHeight_ = 0;
    bool screensStale_ = true;
    ScopedObserver screensObserver_;
    ScopedCancellable pending_;
};

}  // namespace cvn
