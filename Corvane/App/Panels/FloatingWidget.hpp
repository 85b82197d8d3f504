#pragma once
// The floating statistics widget's controller and twin: a 228 × 158 card at the floating level that the user
// drags anywhere, showing the processor load and the memory in use, refreshed once a second, with buttons for
// volume down and up, play/pause and the radial menu, and a close button. Its widget is
// Corvane/Panels/FloatingWidgetView.
//
// The configuration's switch shows and hides it at every sync. A show places the card only when it is not out
// already, so a card the user dragged stays where it was put through any later sync: at the saved origin brought
// onto a screen attached now, or in the top-right corner of the main screen's usable frame. Each show restarts
// the refresh: one sample at once, then one a second on the continuous clock. Where a drag ends is stored at
// once, and a hide stores where the card was.
//
// The close button only clears the switch; the next sync hides the card, with or without the main window.
//
// Threads: the main executor.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Models/SystemCommand.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/PanelTwin.hpp"
#include "Corvane/App/Panels/WidgetPlacement.hpp"

namespace cvn {

class AppState;
class SystemStatsProvider;

// What the card shows: the last sample of the processor and the memory.
struct WidgetStats {
    double cpuPercent = 0;
    double memoryUsedGB = 0;
    double memoryTotalGB = 16;
    bool operator==(const WidgetStats&) const = default;
};

class FloatingWidget final : public FloatingWidgetController, public PanelTwin {
public:
    static constexpr Duration kRefreshInterval = std::chrono::seconds(1);
    // A drag is over once the card has not moved for this long.
    static constexpr Duration kDragSettle = std::chrono::milliseconds(300);

    // What the card reads, in the current language; "CPU", "RAM" and the title are the same in every language.
    struct Texts {
        std::string title;
        std::string panelName;
        std::string closeName;
        std::string volumeDownName;
        std::string volumeUpName;
        std::string playPauseName;
        std::string radialName;
        bool operator==(const Texts&) const = default;
    };

    enum class Button { volumeDown, volumeUp, playPause, radialMenu };

    // The executor and the screens must outlive the widget.
    FloatingWidget(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState);
    ~FloatingWidget() override;

    void show() override;
    void hide() override;

    // Until the first sample: 0 %, 0.0 of 16 GB.
    const WidgetStats& stats() const { return stats_; }
    // "37%" and "9.4 / 16 GB"; the memory bar's share, 0 to 1.
    std::string cpuText() const;
    std::string memoryText() const;
    double memoryRatio() const;
    // Samples taken so far.
    std::uint64_t samples() const { return samples_; }
    bool isRefreshing() const { return loop_ && !loop_.isCancelled() && !loop_.isFinished(); }

    void press(Button button);
    // The close button: clears the switch, nothing more.
    void close();
    // The window was moved by the user (desktop space): the model follows at once; the origin is stored when the
    // drag is over.
    void userMoved(const Rect& desktopFrame);

    Texts texts() const;

    // Told of each new sample that differs from the last.
    [[nodiscard]] ScopedObserver observe(std::function<void()> observer);

    // The refresh loop's step; public for the loop's coroutine.
    void sample();

private:
    Point origin(AppState& state) const;
    void storeOrigin();
    void runCommand(SystemCommand command);

    std::weak_ptr<AppState> appState_;
    std::unique_ptr<SystemStatsProvider> provider_;
    WidgetStats stats_;
    std::uint64_t samples_ = 0;
    TaskHandle loop_;
    ScopedCancellable settle_;
    ObserverList<> observers_;
    // The loop holds it weakly: one that outlives the widget does nothing.
    std::shared_ptr<FloatingWidget*> self_ = std::make_shared<FloatingWidget*>(this);
};

}  // namespace cvn
