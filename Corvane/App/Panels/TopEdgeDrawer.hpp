#pragma once
// The top-edge drawer's controller and twin: a dark panel 480 × 186 that drops from the top centre of a screen,
// its top edge 6 below the screen's, when the pointer rests at the top centre (TopEdgeHoverMachine says when). It
// shows live processor and memory figures, six quick buttons and the file shelf (ShelfStore).
//
// A show places it on its screen, fades it in over 0.18 s and samples the statistics at once and then every
// second on the continuous clock, with a sampler of its own; a hide takes it away at once and stops the sampling.
// The panel takes clicks (level 25, the status level) but never the focus, so the window the user works in keeps
// it. The quick buttons run through the action executor: previous, play or pause and next track, text recognition
// and the clipboard history (both close the drawer first, so it is not in the picture and not over the window),
// and the light or dark appearance. Nothing of the drawer is kept: the shelf lasts as long as the program.
//
// The drawer does nothing once the application state is gone.
//
// Threads: the main executor.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/PanelTwin.hpp"
#include "Corvane/App/Panels/ShelfStore.hpp"
#include "Corvane/App/Panels/TopEdgeHoverMachine.hpp"

namespace cvn {

class AppState;
class HostStatistics;
class LanguageManager;
class SystemStatsProvider;

enum class DrawerAction { previousTrack, playPause, nextTrack, recognizeText, clipboardHistory, toggleAppearance };

struct DrawerQuickButton {
    DrawerAction action;
    std::string_view symbol;
    std::string_view captionKey;  // the short caption under the symbol
    std::string_view nameKey;     // what the button is called for assistive technology
};

class TopEdgeDrawer final : public NotchDrawerController, public PanelTwin {
public:
    static constexpr Duration kFadeIn = std::chrono::milliseconds(180);
    static constexpr Duration kStatsInterval = std::chrono::seconds(1);
    // In their row's order; a divider stands between the third and the fourth.
    static constexpr std::array<DrawerQuickButton, 6> kQuickButtons{{
        {DrawerAction::previousTrack, "backward.fill", "drawer.prev", "drawer.prevName"},
        {DrawerAction::playPause, "playpause.fill", "drawer.play", "drawer.playName"},
        {DrawerAction::nextTrack, "forward.fill", "drawer.next", "drawer.nextName"},
        {DrawerAction::recognizeText, "text.viewfinder", "drawer.ocr", "drawer.ocrName"},
        {DrawerAction::clipboardHistory, "doc.on.clipboard", "drawer.clips", "drawer.clipsName"},
        {DrawerAction::toggleAppearance, "circle.lefthalf.filled", "drawer.theme", "drawer.themeName"},
    }};

    // The executor, the screens, the host counters and the language outlive the drawer; the state is held weakly.
    TopEdgeDrawer(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState,
                  HostStatistics& host, const LanguageManager& language);
    ~TopEdgeDrawer() override;

    // --- NotchDrawerController ---
    void handleCursorMoved(Point point) override;
    void handleLeftMouseDragged(Point point, bool movingWindow) override;
    // On the main screen, else the first; nothing without a screen.
    void toggleOnMainScreen() override;
    void hide() override;
    bool isEnabled() const override { return hover_.isEnabled(); }
    void setEnabled(bool enabled) override { hover_.setEnabled(enabled); }
    std::int64_t hoverDelayMs() const override { return hover_.delayMs(); }
    void setHoverDelayMs(std::int64_t milliseconds) override { hover_.setDelayMs(milliseconds); }
    bool isDrawerOpen() const override { return open_; }

    // Opens on the screen of that frame (window-system space).
    void show(const Rect& screenFrame);

    // --- what the widget draws and forwards ---
    ShelfStore& shelf() { return shelf_; }
    const ShelfStore& shelf() const { return shelf_; }
    const LanguageManager& language() const { return language_; }
    void press(DrawerAction action);
    // A drag that carries files is over the shelf, or no longer: the shelf lights up, and no move closes the drawer.
    void setFileDragOver(bool over);
    bool isFileDragOver() const { return hover_.isFileDragOver(); }
    const TopEdgeHoverMachine& hover() const { return hover_; }
    // How many statistics samples were taken.
    std::uint64_t samples() const { return samples_; }

private:
    void sample();

    std::weak_ptr<AppState> appState_;
    const LanguageManager& language_;
    std::unique_ptr<SystemStatsProvider> statsProvider_;
    ShelfStore shelf_;
    TopEdgeHoverMachine hover_;
    bool open_ = false;
    std::uint64_t samples_ = 0;
    ScopedCancellable statsTimer_;
    ScopedObserver statsObserver_;
};

}  // namespace cvn
