#pragma once
// An application state on the simulated desktop and virtual time, with panels that record what they are asked.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppDelegate.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/QuietPanels.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

struct HUDShow {
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<std::string> symbol;
    bool operator==(const HUDShow&) const = default;
};

inline void PrintTo(const HUDShow& show, std::ostream* os) {
    *os << "{" << show.title << " / " << show.subtitle.value_or("-") << " / " << show.symbol.value_or("-") << "}";
}

class RecordingHUD final : public HUDController {
public:
    void show(const std::string& title, const std::optional<std::string>& subtitle,
              const std::optional<std::string>& symbol, bool) override {
        shows.push_back({title, subtitle, symbol});
        if (onShow) onShow(shows.back());
    }
    void dismissNow() override { ++dismissals; }
    std::vector<HUDShow> shows;
    int dismissals = 0;
    // Told of each notice as it shows, for what a test checks at that moment.
    std::function<void(const HUDShow&)> onShow;
};

class RecordingSnapOverlay final : public SnapOverlayPresenting {
public:
    void showPreview(const Rect& rect, const std::string& title) override { previews.push_back({rect, title}); }
    void hidePreview() override { ++hides; }
    std::vector<std::pair<Rect, std::string>> previews;
    int hides = 0;
};

class RecordingFocusDimmer final : public FocusDimmerController {
public:
    explicit RecordingFocusDimmer(const FocusDimmerConfig& config) : config_(config) {}
    const FocusDimmerConfig& config() const override { return config_; }
    void setConfig(const FocusDimmerConfig& config) override { config_ = config; }
    void ensureOverlays() override { calls.push_back("ensureOverlays"); }
    void refreshCutout() override { calls.push_back("refreshCutout"); }
    void startPolling() override { calls.push_back("startPolling"); }
    void stopAndHide() override { calls.push_back("stopAndHide"); }
    ScopedObserver observeRefusals(std::function<void()> observer) override {
        return refusals.addScoped(std::move(observer));
    }
    bool canShow() const override { return compositing; }
    ScopedObserver observeCanShow(std::function<void(bool)> observer) override {
        return canShowObservers.addScoped(std::move(observer));
    }
    // As a compositor coming or going tells it.
    void setCompositing(bool on) {
        compositing = on;
        canShowObservers.notify(on);
    }
    std::vector<std::string> calls;
    ObserverList<> refusals;
    bool compositing = true;
    ObserverList<bool> canShowObservers;

private:
    FocusDimmerConfig config_;
};

class RecordingPins final : public PinnedReferenceController {
public:
    int activeCount() const override { return count; }
    ScopedObserver observeActiveCount(std::function<void(int)> observer) override {
        return counts.addScoped(std::move(observer));
    }
    void unlockAll() override { ++unlocks; }
    void captureAndPinInteractive(std::function<void(bool)> onComplete) override {
        if (pinSucceeds) setCount(count + 1);
        onComplete(pinSucceeds);
    }
    void closeAll() override { setCount(0); }
    // As pins opening or closing tell it.
    void setCount(int n) {
        count = n;
        counts.notify(n);
    }
    bool pinSucceeds = true;
    int count = 0;
    int unlocks = 0;
    ObserverList<int> counts;
};

class RecordingNotch final : public QuietNotchDrawer {
public:
    void openForTest() { open_ = true; }
    void hide() override {
        ++hides;
        QuietNotchDrawer::hide();
    }
    void setEnabled(bool enabled) override {
        enabledWrites.push_back(enabled);
        QuietNotchDrawer::setEnabled(enabled);
    }
    int hides = 0;
    std::vector<bool> enabledWrites;
};

class RecordingFloatingWidget final : public FloatingWidgetController {
public:
    void show() override { calls.push_back("show"); }
    void hide() override {
        calls.push_back("hide");
        if (onHide) onHide();
    }
    std::vector<std::string> calls;
    // What the widget does as it hides (the real one keeps its place in the store).
    std::function<void()> onHide;
};

class RecordingContextualAppBar final : public ContextualAppBarController {
public:
    void update(const ContextSnapshot& context, const ContextualBarConfig& config) override {
        updates.push_back({context, config});
    }
    void togglePreview() override { ++toggles; }
    int toggles = 0;
    std::vector<std::pair<ContextSnapshot, ContextualBarConfig>> updates;
};

class RecordingSelectionBar final : public SelectionActionBarController {
public:
    void handleMouseDown(Point) override { ++downs; }
    void handleMouseUp(Point) override { ++ups; }
    void hide() override { ++hides; }
    int downs = 0, ups = 0, hides = 0;
};

// Hands out recording panels and keeps a pointer to each for the test.
class RecordingPanelFactory final : public PanelFactory {
public:
    std::unique_ptr<HUDController> makeHUD() override { return own(hud); }
    std::unique_ptr<SnapOverlayPresenting> makeSnapOverlay() override { return own(snapOverlay); }
    std::unique_ptr<FocusDimmerController> makeFocusDimmer(AXWindowManager&) override {
        return own(focusDimmer, FocusDimmerConfig{});
    }
    std::unique_ptr<PinnedReferenceController> makePinnedReferences(ScreenCapture&) override { return own(pins); }
    std::unique_ptr<DrawingOverlayController> makeDrawingOverlay() override { return own(drawing); }
    std::unique_ptr<QuickPaletteController> makeQuickPalette(std::weak_ptr<AppState> state) override {
        if (paletteMaker) return paletteMaker(std::move(state));
        return own(palette);
    }
    std::unique_ptr<RadialMenuController> makeRadialMenu(std::weak_ptr<AppState> state) override {
        if (radialMaker) return radialMaker(std::move(state));
        return own(radial);
    }
    std::unique_ptr<NotchDrawerController> makeNotchDrawer(std::weak_ptr<AppState> appState) override {
        if (makeDrawer) return makeDrawer(std::move(appState));
        return own(notch);
    }
    std::unique_ptr<FloatingWidgetController> makeFloatingWidget(std::weak_ptr<AppState> state) override {
        if (widgetMaker) return widgetMaker(std::move(state));
        return own(floatingWidget);
    }
    std::unique_ptr<SelectionActionBarController> makeSelectionActionBar(std::weak_ptr<AppState>) override {
        return own(selectionBar);
    }
    std::unique_ptr<ContextualAppBarController> makeContextualAppBar(std::weak_ptr<AppState> state) override {
        if (contextualBarMaker) return contextualBarMaker(std::move(state));
        return own(contextualBar);
    }
    std::unique_ptr<AIResultPanelController> makeAIResultPanel(std::weak_ptr<AppState> state) override {
        if (aiPanelMaker) return aiPanelMaker(std::move(state));
        return std::make_unique<QuietAIResultPanel>();
    }
    std::function<std::unique_ptr<AIResultPanelController>(std::weak_ptr<AppState>)> aiPanelMaker;
    std::function<std::unique_ptr<ContextualAppBarController>(std::weak_ptr<AppState>)> contextualBarMaker;

    // Makes the palette instead of the quiet one, when set before the state is made.
    std::function<std::unique_ptr<QuickPaletteController>(std::weak_ptr<AppState>)> paletteMaker;
    // The same for the radial menu and the statistics widget.
    std::function<std::unique_ptr<RadialMenuController>(std::weak_ptr<AppState>)> radialMaker;
    std::function<std::unique_ptr<FloatingWidgetController>(std::weak_ptr<AppState>)> widgetMaker;
    // A drawer of the test's own instead of the recording one (which then stays null).
    std::function<std::unique_ptr<NotchDrawerController>(std::weak_ptr<AppState>)> makeDrawer;

    RecordingHUD* hud = nullptr;
    RecordingSnapOverlay* snapOverlay = nullptr;
    RecordingFocusDimmer* focusDimmer = nullptr;
    RecordingPins* pins = nullptr;
    QuietDrawingOverlay* drawing = nullptr;
    QuietQuickPalette* palette = nullptr;
    QuietRadialMenu* radial = nullptr;
    RecordingNotch* notch = nullptr;
    RecordingFloatingWidget* floatingWidget = nullptr;
    RecordingSelectionBar* selectionBar = nullptr;
    RecordingContextualAppBar* contextualBar = nullptr;

private:
    template <class T, class... Args>
    std::unique_ptr<T> own(T*& keep, Args&&... args) {
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        keep = made.get();
        return made;
    }
};

struct AppStateTest : ::testing::Test {
    TemporaryFolder folder;
    ManualExecutor executor;
    sim::SimulatedDesktop desktop{executor};
    LanguageManager language{AppLanguage::en};
    MapEnvironment environment{
        {"HOME", (folder / "home").string()}, {"XDG_DATA_HOME", (folder / "data").string()}, {"LANG", "en_US.UTF-8"}};
    std::unique_ptr<PresetStore> store;
    RecordingPanelFactory panels;
    std::shared_ptr<AppState> state;
    // Off: the state takes the sync folder from the local settings, as the program does.
    bool useOwnCloudFolder = true;

    // The state goes before the desktop whose ports it observes.
    void TearDown() override {
        state.reset();
        executor.runUntilIdle();
    }
    void makeStore() {
        store = std::make_unique<PresetStore>(executor, desktop.credentialStore(), environment,
                                              PresetStoreOptions{folder / "config", true, &language});
    }
    std::shared_ptr<AppState> makeState(AppStateOptions options = {}) {
        if (!store) makeStore();
        if (!options.dataFolder) options.dataFolder = folder / "data" / "Corvane";
        // The sync folder is the user's and never made by the program: the test makes its own.
        if (!options.cloudFolder && useOwnCloudFolder) {
            std::filesystem::create_directories(folder / "cloud");
            options.cloudFolder = folder / "cloud";
        }
        state = AppState::create(*store, desktop.ports(), executor, panels, language, std::move(options), environment,
                                 executor.clock());
        return state;
    }
    void edit(const std::function<void(CVNConfiguration&)>& change) { store->modify(change); }
    // What the tap holds: the whole keyboard exactly while it records.
    bool tapRecords() const {
        auto interest = state->eventTapManager().currentInterest();
        return std::find(interest.begin(), interest.end(), InterestItem::wholeKeyboard()) != interest.end();
    }
    // A key typed on the simulated desktop with these modifiers held, and what it set off run.
    void press(std::uint16_t key, CVNModifierFlags modifiers = {}) {
        desktop.input().holdModifiers(modifiers);
        desktop.input().typeKey(key);
        desktop.input().holdModifiers(CVNModifierFlags());
        desktop.input().settle();
        executor.runUntilIdle();
    }
    // What the desktop grants from now on: window control, and whether the input tap may be made (without window
    // control, input watching is the tap's own say).
    void setPermissions(bool accessibility, bool tapPermitted) {
        auto permissions = desktop.permissions().state();
        permissions.accessibilityTrusted = accessibility;
        permissions.listenEventAccess = false;
        desktop.permissions().set(permissions);
        desktop.input().setTapPermitted(tapPermitted);
    }
};

// The state after the launch sequence, with the window action and the quit counted.
struct LaunchedAppStateTest : AppStateTest {
    std::unique_ptr<AppDelegate> delegate;
    int opens = 0;
    int terminations = 0;

    MenuBarController& launch() {
        if (!state) makeState();
        delegate = std::make_unique<AppDelegate>(state);
        delegate->applicationDidFinishLaunching([this] { ++opens; }, [this] { ++terminations; });
        executor.runUntilIdle();
        return *delegate->menuBarController();
    }
    MenuBarController& menu() { return *delegate->menuBarController(); }
    void TearDown() override {
        delegate.reset();
        AppStateTest::TearDown();
    }
};

}  // namespace cvn::test
