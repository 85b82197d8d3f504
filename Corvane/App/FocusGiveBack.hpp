#pragma once
// Focus given back by a panel that takes the keyboard. Such a panel becomes the active window itself, so whatever
// it then does to "the window in front" (snapping it, pasting into it) would reach the panel. At show it remembers
// the window that was active (the Accessibility port's focused application's focused window: _NET_ACTIVE_WINDOW on
// X11). Before an item acts, and when the panel is dismissed from the keyboard, it raises that window, brings its
// application forward, and waits, at most 0.5 s on the executor's clock, until the port reports the window active
// again (its application in front, it the main window), checking at every activation the workspace reports and
// every 10 ms; then it says how it ended. The quick palette, the selection bar and the AI card share it.
//
// Threads: the main executor.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Platform/Accessibility.hpp"

namespace cvn {

class Workspace;

class FocusGiveBack {
public:
    enum class Outcome {
        nothingRemembered,  // no window was active at the show
        active,             // the window is active again
        gone,               // the window has closed
        timedOut,           // it is still there, but not reported active within the wait
    };
    static constexpr Duration kLongestWait = std::chrono::milliseconds(500);
    static constexpr Duration kCheckInterval = std::chrono::milliseconds(10);

    // The ports and the executor must outlive the helper.
    FocusGiveBack(Accessibility& accessibility, Workspace& workspace, Executor& executor);
    ~FocusGiveBack();
    FocusGiveBack(const FocusGiveBack&) = delete;
    FocusGiveBack& operator=(const FocusGiveBack&) = delete;

    // Remembers the window active now (the null element when none is).
    void rememberActiveWindow();
    // Remembers a window another panel found active (the selection bar's, for the AI card).
    void remember(const AccessibilityElement& window) { remembered_ = window; }
    void forget();
    const AccessibilityElement& remembered() const { return remembered_; }

    // Gives the focus back to the remembered window and calls `then` once with how it ended: at once when there
    // is nothing to wait for (nothing remembered, the window gone or already active), else from the executor. The
    // remembered window stays remembered. Waits started earlier go on by themselves.
    void giveBack(std::function<void(Outcome)> then = {});
    // Waits not yet ended.
    std::size_t pendingCount() const { return waits_.size(); }

private:
    enum class State { active, notYet, gone };
    struct Wait;
    State stateOf(const AccessibilityElement& window);
    void check(Wait* wait, bool last);
    void finish(Wait* wait, Outcome outcome);

    Accessibility& accessibility_;
    Workspace& workspace_;
    Executor& executor_;
    AccessibilityElement remembered_;
    std::vector<std::unique_ptr<Wait>> waits_;
    std::uint64_t nextWaitId_ = 0;
};

}  // namespace cvn
