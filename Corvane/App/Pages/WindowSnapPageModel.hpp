#pragma once
// The window snap page as plain data: its three tabs, and the Layouts & Settings tab (the snapping switches and
// gaps, automatic tiling with its tile-now button, the focus dimmer, pinned screen references and the quick snap
// tiles). The workspaces tab is WorkspacesTabModel, which the page holds for its whole life; the custom zones tab
// is a ZoneEditorModel the page makes afresh each time that tab is chosen. The page (Corvane/Pages/WindowSnapView)
// draws them and keeps nothing of its own.
//
// Switches, sliders and the mode picker write the document; the state syncs the engines. The rows shown only under
// a condition (the ratio, the darkness, the pin badge and buttons) keep their fields when hidden. The modifier
// suffixes of the move and resize titles name the chords the configuration holds, in Linux key names.
//
// Threads: the main executor, for every member.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "CVNKit/Models/SnapLayout.hpp"
#include "Corvane/App/Pages/SnapValueText.hpp"

namespace cvn {

class AppState;
class LanguageManager;
class WorkspacesTabModel;
class ZoneEditorModel;

class WindowSnapPageModel {
public:
    enum class Tab { layouts, customZones, workspaces };
    enum class Toggle { edgeSnapping, modifierMove, modifierResize, magneticResize, autoTiling, focusDimmer };
    enum class Slider { innerGap, outerMargin, masterRatio, dimOpacity };

    static constexpr int kTabPickerWidth = 420;
    static constexpr int kTileMinimumWidth = 155;
    static constexpr int kTileSpacing = 12;

    explicit WindowSnapPageModel(AppState& state);
    ~WindowSnapPageModel();
    WindowSnapPageModel(const WindowSnapPageModel&) = delete;
    WindowSnapPageModel& operator=(const WindowSnapPageModel&) = delete;

    // Any text of the string tables in the current language (headings, button labels).
    std::string text(std::string_view key) const;
    // The interface language (a page rebuilds its fixed texts when it changes), and its manager for the diagrams.
    AppLanguage language() const;
    LanguageManager& languageManager() const;

    // --- tabs ---
    static std::vector<Tab> tabs() { return {Tab::layouts, Tab::customZones, Tab::workspaces}; }
    std::string tabTitle(Tab tab) const;
    Tab tab() const { return tab_; }
    // Every choice builds the tab afresh, the same one again too; the workspace name stays.
    void chooseTab(Tab tab);
    // Counts the choices, so a page knows to build the tab again.
    int tabGeneration() const { return tabGeneration_; }

    // --- switches ---
    std::string toggleTitle(Toggle toggle) const;
    std::string toggleDescription(Toggle toggle) const;
    bool isOn(Toggle toggle) const;
    void setOn(Toggle toggle, bool on);
    // " (Super+Alt)": the chord of the move or resize flags; empty for no modifier.
    static std::string chordSuffix(CVNModifierFlags flags);

    // --- sliders ---
    static SliderStops stops(Slider slider);
    std::string sliderLabel(Slider slider) const;
    // The gaps' descriptions; empty for the ratio and the darkness.
    std::string sliderDescription(Slider slider) const;
    // As stored, whatever it is.
    double value(Slider slider) const;
    // "8 px", "55%", "—".
    std::string valueText(Slider slider) const;
    // A value the user moved to (a stop of the slider).
    void setValue(Slider slider, double value);

    // --- tiling ---
    std::vector<std::string> tilingModeTitles() const;
    int tilingModeIndex() const;
    void chooseTilingMode(int index);
    // While the mode is master and stack.
    bool showsRatioRow() const;
    // Tiles the display of the focused window now, whether or not automatic tiling is on.
    void tileNow();

    // --- focus dimmer ---
    bool showsDarknessRow() const;
    // Why the dimmer cannot show (no compositor); none while it can.
    std::optional<std::string> dimmerUnavailableLine() const;

    // --- pinned references ---
    int pinCount() const;
    // "2 active pinned overlays"; none without a pin.
    std::optional<std::string> pinBadge() const;
    // Unlock and Close All show only while a pin is open.
    bool showsPinButtons() const { return pinCount() > 0; }
    void capturePin();
    void unlockPins();
    void closePins();

    // --- quick snap tiles ---
    // Every layout, in the model's order.
    static std::vector<SnapLayout> tileLayouts();
    // The model's English name, in both languages.
    static std::string tileTitle(SnapLayout layout);
    static std::string tileSymbol(SnapLayout layout);
    // Snaps the focused window (normally the main window itself); false when nothing moved. Shows nothing.
    bool snap(SnapLayout layout);

    // --- the workspaces tab ---
    const std::string& workspaceName() const { return workspaceName_; }
    void setWorkspaceName(std::string name);
    // Saves the windows now under the typed name (trimmed; empty: "Workspace n") and clears the field.
    void saveWorkspace();
    WorkspacesTabModel& workspaces() { return *workspaces_; }
    // The custom zones tab's twin, new each time.
    std::unique_ptr<ZoneEditorModel> makeZoneEditor() const;

    // Any text or value of the page (the document, the pins, the dimmer's compositor, the tab).
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    AppState& state_;
    Tab tab_ = Tab::layouts;
    int tabGeneration_ = 0;
    std::string workspaceName_;
    std::unique_ptr<WorkspacesTabModel> workspaces_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
    ScopedObserver pinsObserver_;
    ScopedObserver dimmerObserver_;
};

}  // namespace cvn
