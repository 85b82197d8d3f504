// The focus dimmer on the simulated desktop and virtual time: its geometry by table, its panels per screen (made
// only when the number of screens changes, moved and reused otherwise), the poll, the focused window read without
// holding the main executor however long the desktop takes, and what it does without a compositor.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/Panels/DimmerGeometry.hpp"
#include "Corvane/App/Panels/DimmerPinsTestSupport.hpp"
#include "Corvane/App/Panels/FocusDimmer.hpp"

namespace cvn::focus_dimmer_tests {
namespace {

using namespace std::chrono_literals;
using Dimmer = ::cvn::FocusDimmer;

// ---- Geometry -------------------------------------------------------------------------------------------------

struct GeometryCase {
    const char* description;
    std::optional<Rect> focused;  // event space
    FocusDimmerConfig config;
    // Per screen, A then B: the alpha, the hole drawn and its corners.
    std::vector<DimmerShape> expected;
};

FocusDimmerConfig dimmer(double opacity, double radius) {
    return {true, opacity, radius};
}

const std::vector<GeometryCase> kGeometry = {
    {"dimOpacity 0.05 dims at 0.12", std::nullopt, dimmer(0.05, 12), {{0.12, {}, 0}, {0.12, {}, 0}}},
    {"dimOpacity 0.95 dims at 0.78", std::nullopt, dimmer(0.95, 12), {{0.78, {}, 0}, {0.78, {}, 0}}},
    {"dimOpacity 0.38 dims at 0.38", std::nullopt, dimmer(0.38, 12), {{0.38, {}, 0}, {0.38, {}, 0}}},
    {"the focused frame (100, 100, 800, 600) on A is the local hole (100, 100, 800, 600)",
     Rect{{100, 100}, {800, 600}},
     dimmer(0.38, 12),
     {{0.38, Rect{{100, 100}, {800, 600}}, 12}, {0.38, {}, 0}}},
    {"radius 40 on a window 60 high gives corners of 30",
     Rect{{100, 100}, {300, 60}},
     dimmer(0.38, 40),
     {{0.38, Rect{{100, 100}, {300, 60}}, 30}, {0.38, {}, 0}}},
    {"a negative radius gives square corners",
     Rect{{100, 100}, {300, 200}},
     dimmer(0.38, -5),
     {{0.38, Rect{{100, 100}, {300, 200}}, 0}, {0.38, {}, 0}}},
    {"a window 8 wide gets no hole", Rect{{100, 100}, {8, 600}}, dimmer(0.38, 12), {{0.38, {}, 0}, {0.38, {}, 0}}},
    {"a window 11 by 11 gets one",
     Rect{{100, 100}, {11, 11}},
     dimmer(0.38, 12),
     {{0.38, Rect{{100, 100}, {11, 11}}, 5.5}, {0.38, {}, 0}}},
    // B starts at (1440, 0) in event space. 140 of the window lie on A, 260 on B: each part rounded by its own
    // size.
    {"a window across A and B gets one clipped hole on each",
     Rect{{1300, 100}, {400, 300}},
     dimmer(0.38, 80),
     {{0.38, Rect{{1300, 100}, {140, 300}}, 70}, {0.38, Rect{{0, 100}, {260, 300}}, 80}}},
    // Its part on A is 4 wide: drawn, as the size test takes the whole window.
    {"the size test takes the whole window, not its part on a screen",
     Rect{{1436, 100}, {400, 300}},
     dimmer(0.38, 12),
     {{0.38, Rect{{1436, 100}, {4, 300}}, 2}, {0.38, Rect{{0, 100}, {396, 300}}, 12}}},
    {"a window on B only, low on it",
     Rect{{2000, 900}, {300, 200}},
     dimmer(0.5, 12),
     {{0.5, {}, 0}, {0.5, Rect{{560, 900}, {300, 180}}, 12}}},
    {"a window off every screen dims both evenly",
     Rect{{-900, 100}, {300, 200}},
     dimmer(0.38, 12),
     {{0.38, {}, 0}, {0.38, {}, 0}}},
};

// The dimmer alone on the simulated desktop (twin()), or through the state (startState()).
struct FocusDimmer : test::PanelStateTest {
    ProcessId editor = 0, mail = 0;
    std::unique_ptr<AXWindowManager> windows;
    std::unique_ptr<Dimmer> own;

    void SetUp() override {
        test::PanelStateTest::SetUp();
        editor = desktop.launch({.identity = {"org.example.editor", "Editor"}});
        desktop.openWindow(editor, {.title = "Draft", .frame = {{100, 100}, {800, 600}}});
        mail = desktop.launch({.identity = {"org.example.mail", "Mail"}});
        desktop.openWindow(mail, {.title = "Inbox", .frame = {{1600, 200}, {900, 500}}});
        desktop.bringToFront(editor);
        time.executor.runUntilIdle();
    }
    void TearDown() override {
        own.reset();
        windows.reset();
        test::PanelStateTest::TearDown();
    }
    Dimmer& twin() {
        if (!own) {
            windows =
                std::make_unique<AXWindowManager>(desktop.accessibility(), desktop.workspace(), desktop.displays());
            own = std::make_unique<Dimmer>(time.executor, screens, windowSystem, *windows);
        }
        return *own;
    }
    // The state's own dimmer, with the services running, on a desktop without a compositor.
    Dimmer& startState() {
        windowSystem.compositing = false;
        makeState();
        state->startServices();
        time.executor.runUntilIdle();
        return *panels.dimmer;
    }
    // What the state does for update(config:).
    void update(FocusDimmerConfig config) {
        Dimmer& dimmer = twin();
        dimmer.setConfig(config);
        if (config.isEnabled) {
            dimmer.ensureOverlays();
            dimmer.refreshCutout();
            dimmer.startPolling();
        } else {
            dimmer.stopAndHide();
        }
    }
    void on() { update({true, 0.38, 12}); }
    std::vector<const DimmerOverlay*> overlays() {
        std::vector<const DimmerOverlay*> list;
        const Dimmer& dimmer = own ? *own : *panels.dimmer;
        for (std::size_t i = 0; i < dimmer.overlays().size(); ++i) list.push_back(&dimmer.overlays().at(i));
        return list;
    }
    std::size_t visiblePanels() {
        std::size_t n = 0;
        for (const DimmerOverlay* o : overlays()) n += o->panel().isVisible() ? 1 : 0;
        return n;
    }
    std::optional<Rect> holeOn(std::size_t screen) { return overlays().at(screen)->shape().hole; }
    std::optional<Rect> holeOnA() { return holeOn(0); }
    std::optional<Rect> holeOnB() { return holeOn(1); }
    const test::HUDShow& lastNotice() const { return panels.hud->shows.back(); }
    const std::string refusal = "Needs a compositing manager; it starts as soon as one runs";
};

TEST_F(FocusDimmer, GeometryTable) {
    for (const GeometryCase& c : kGeometry) {
        SCOPED_TRACE(c.description);
        const std::vector<DimmerShape> shapes = DimmerGeometry::shapes(c.focused, screens.list, 900, c.config);
        ASSERT_EQ(shapes.size(), c.expected.size());
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "A" : "B");
            EXPECT_NEAR(shapes[i].alpha, c.expected[i].alpha, 1e-9);
            ASSERT_EQ(shapes[i].hole.has_value(), c.expected[i].hole.has_value());
            if (shapes[i].hole) test::expectRect(*shapes[i].hole, *c.expected[i].hole);
            EXPECT_NEAR(shapes[i].cornerRadius, c.expected[i].cornerRadius, 1e-9);
        }
    }
    EXPECT_EQ(DimmerGeometry::clampedAlpha(std::numeric_limits<double>::quiet_NaN()), 0.12);
    EXPECT_EQ(DimmerGeometry::cornerRadius(-1), 0);
}

// ---- The twin on the simulated desktop ------------------------------------------------------------------------

TEST_F(FocusDimmer, OnItCoversEachScreenAtItsFullFrameAndCutsTheFocusedWindowOut) {
    Dimmer& dimmer = twin();
    EXPECT_EQ(dimmer.overlays().size(), 0u) << "no panels before it is first on";
    on();
    ASSERT_EQ(dimmer.overlays().size(), 2u);
    time.executor.runUntilIdle();
    EXPECT_EQ(visiblePanels(), 2u);
    EXPECT_EQ(dimmer.overlays().at(0).panel().frame(), (Rect{{0, 0}, {1440, 900}}));
    EXPECT_EQ(dimmer.overlays().at(1).panel().frame(), (Rect{{1440, 0}, {1920, 1080}})) << "desktop space";
    EXPECT_EQ(dimmer.overlays().at(0).panel().level(), PanelLevel::floating);
    ASSERT_TRUE(holeOnA());
    test::expectRect(*holeOnA(), {{100, 100}, {800, 600}});
    EXPECT_FALSE(holeOnB());
    EXPECT_DOUBLE_EQ(dimmer.overlays().at(0).shape().alpha, 0.38);
    EXPECT_TRUE(dimmer.isPolling());

    update({false, 0.38, 12});
    EXPECT_EQ(visiblePanels(), 0u);
    EXPECT_FALSE(dimmer.isPolling());
    // Off, it reads nothing, however long.
    auto readings = [&] {
        std::size_t n = 0;
        for (const sim::DesktopCall& call : desktop.log()) n += call.operation == "readFocusedWindowFrame" ? 1 : 0;
        return n;
    };
    const std::size_t before = readings();
    time.at(2);
    EXPECT_EQ(readings(), before);
}

TEST_F(FocusDimmer, AScreenAddedGetsItsPanelWithinOnePollAndMovedScreensKeepTheirPanels) {
    Dimmer& dimmer = twin();
    screens.list = {test::screenA()};
    on();
    time.executor.runUntilIdle();
    ASSERT_EQ(dimmer.overlays().size(), 1u);
    EXPECT_EQ(dimmer.overlays().builds(), 1u);

    screens.list = {test::screenA(), test::screenB()};
    time.at(0.119);
    EXPECT_EQ(dimmer.overlays().size(), 1u);
    time.at(0.12);
    ASSERT_EQ(dimmer.overlays().size(), 2u) << "a second panel within 0.12 s";
    EXPECT_EQ(visiblePanels(), 2u);
    EXPECT_EQ(dimmer.overlays().builds(), 2u);

    // B moves below A and A grows: the same panels, moved at the next poll.
    const std::vector<const DimmerOverlay*> before = overlays();
    PanelScreen a = test::screenA(), b = test::screenB();
    a.frame = {{0, 0}, {1600, 900}};
    b.frame = {{0, -1080}, {1920, 1080}};
    screens.list = {a, b};
    time.at(0.24);
    EXPECT_EQ(overlays(), before) << "the same objects";
    EXPECT_EQ(dimmer.overlays().builds(), 2u);
    EXPECT_EQ(dimmer.overlays().at(0).panel().frame(), (Rect{{0, 0}, {1600, 900}}));
    EXPECT_EQ(dimmer.overlays().at(1).panel().frame(), (Rect{{0, 900}, {1920, 1080}}));

    // Off and on again: the same panels again.
    update({false, 0.38, 12});
    on();
    time.executor.runUntilIdle();
    EXPECT_EQ(overlays(), before);
    EXPECT_EQ(visiblePanels(), 2u);
    EXPECT_EQ(dimmer.overlays().builds(), 2u);

    // No screens: no panels, and a refresh does nothing.
    screens.list.clear();
    time.at(0.6);
    EXPECT_EQ(dimmer.overlays().size(), 0u);
}

TEST_F(FocusDimmer, TheHoleFollowsTheFocusedWindowAtThePollAndAtOnceOnARefresh) {
    Dimmer& dimmer = twin();
    on();
    time.executor.runUntilIdle();
    test::expectRect(*holeOnA(), {{100, 100}, {800, 600}});

    // The user drags the window: the next poll moves the hole.
    desktop.moveWindow(desktop.windows(editor).front(), {{200, 150}, {800, 600}});
    time.at(0.119);
    test::expectRect(*holeOnA(), {{100, 100}, {800, 600}});
    time.at(0.121);
    test::expectRect(*holeOnA(), {{200, 150}, {800, 600}});

    // Mail comes to the front; the state refreshes at once, before any poll.
    desktop.bringToFront(mail);
    dimmer.refreshCutout();
    time.executor.runUntilIdle();
    ASSERT_TRUE(holeOnB());
    // Inbox (1600, 200, 900, 500): on B from (160, 200); on A nothing (it starts right of A).
    test::expectRect(*holeOnB(), {{160, 200}, {900, 500}});
    EXPECT_FALSE(holeOnA());

    // Its window closes: nothing has the focus, every screen is dimmed evenly.
    desktop.closeWindow(desktop.windows(mail).front());
    time.at(0.5);
    EXPECT_FALSE(holeOnA());
    EXPECT_FALSE(holeOnB());
}

TEST_F(FocusDimmer, AReadThatHangsASecondNeverHoldsTheMainExecutorAndTheHoleFollowsWhenItComes) {
    Dimmer& dimmer = twin();
    on();
    time.executor.runUntilIdle();
    test::expectRect(*holeOnA(), {{100, 100}, {800, 600}});

    desktop.setFocusedWindowReadDelay(1s);
    desktop.bringToFront(mail);
    const auto started = std::chrono::steady_clock::now();
    dimmer.refreshCutout();
    const auto held = std::chrono::steady_clock::now() - started;
    EXPECT_LT(held, 20ms) << "the refresh returned at once";
    EXPECT_EQ(dimmer.readingsOut(), 1);
    // The old hole until the answer comes.
    test::expectRect(*holeOnA(), {{100, 100}, {800, 600}});

    // The polls meanwhile start no second reading and do not wait either.
    for (double at : {0.12, 0.24, 0.36, 0.48, 0.6, 0.72, 0.84, 0.96}) {
        time.at(at);
        EXPECT_EQ(dimmer.readingsOut(), 1) << at;
    }
    time.at(1.0);
    EXPECT_EQ(dimmer.readingsOut(), 0);
    EXPECT_FALSE(holeOnA());
    ASSERT_TRUE(holeOnB());
    // The hole followed when the answer came.
    test::expectRect(*holeOnB(), {{160, 200}, {900, 500}});
}

TEST_F(FocusDimmer, AnAnswerOlderThanOneAppliedIsDropped) {
    Dimmer& dimmer = twin();
    on();
    time.executor.runUntilIdle();

    // A slow reading while Draft is in front, then a quick one once Inbox is.
    desktop.setFocusedWindowReadDelay(1s);
    dimmer.refreshCutout();
    desktop.setFocusedWindowReadDelay(0s);
    desktop.bringToFront(mail);
    dimmer.refreshCutout();
    time.executor.runUntilIdle();
    ASSERT_TRUE(holeOnB());
    test::expectRect(*holeOnB(), {{160, 200}, {900, 500}});

    // The slow one says Draft, late: it is dropped.
    time.at(1.01);
    EXPECT_EQ(dimmer.readingsDropped(), 1u);
    EXPECT_FALSE(holeOnA());
    ASSERT_TRUE(holeOnB());
    test::expectRect(*holeOnB(), {{160, 200}, {900, 500}});
}

TEST_F(FocusDimmer, AnApplicationThatDoesNotAnswerKeepsTheHoleAndOneWithoutWindowsHasNone) {
    on();
    time.executor.runUntilIdle();
    desktop.setResponding(editor, false);
    time.at(0.12);
    ASSERT_TRUE(holeOnA()) << "a reading that timed out keeps the hole where it was";
    test::expectRect(*holeOnA(), {{100, 100}, {800, 600}});

    ProcessId empty = desktop.launch({.identity = {"org.example.empty", "Empty"}});
    desktop.bringToFront(empty);
    time.at(0.24);
    EXPECT_FALSE(holeOnA());
    EXPECT_FALSE(holeOnB());
}

TEST_F(FocusDimmer, ItsSettingsShapeTheNextRefresh) {
    Dimmer& dimmer = twin();
    on();
    time.executor.runUntilIdle();
    dimmer.setConfig({true, 0.95, 40});
    dimmer.refreshCutout();
    time.executor.runUntilIdle();
    EXPECT_DOUBLE_EQ(dimmer.overlays().at(0).shape().alpha, 0.78);
    EXPECT_DOUBLE_EQ(dimmer.overlays().at(0).shape().cornerRadius, 40);
}

TEST_F(FocusDimmer, TheDimmerGoneLeavesLateAnswersAndTicksWithNothingToDo) {
    twin();
    auto other = std::make_unique<Dimmer>(time.executor, screens, windowSystem, *windows);
    desktop.setFocusedWindowReadDelay(1s);
    other->setConfig({true, 0.38, 12});
    other->refreshCutout();
    other->startPolling();
    other.reset();
    time.at(2);
    SUCCEED();
}

// ---- Without a compositor -------------------------------------------------------------------------------------

TEST_F(FocusDimmer, WithoutACompositorSwitchingItOnShowsNoPanelSaysWhyOnceAndKeepsTheSetting) {
    startState();
    struct Way {
        const char* description;
        std::function<void(AppState&, PresetStore&)> switchOn;
        std::vector<std::string> subtitles;  // the notices, in order
    };
    const std::vector<Way> ways = {
        {"by the settings",
         [](AppState&, PresetStore& store) {
             store.modify([](CVNConfiguration& c) { c.focusDimmerConfig.isEnabled = true; });
         },
         {"Needs a compositing manager; it starts as soon as one runs"}},
        {"by the toggle command",
         [](AppState& state, PresetStore&) { state.toggleFocusDimmerNow(std::nullopt); },
         {"ON", "Needs a compositing manager; it starts as soon as one runs"}},
        {"by the URL",
         [](AppState& state, PresetStore&) { state.handleIncomingURL("corvane://dimmer?state=on"); },
         {"ON", "Needs a compositing manager; it starts as soon as one runs"}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.description);
        store->modify([](CVNConfiguration& c) { c.focusDimmerConfig.isEnabled = false; });
        time.executor.runUntilIdle();
        panels.hud->shows.clear();
        logLines.clear();

        way.switchOn(*state, *store);
        time.executor.runUntilIdle();
        EXPECT_EQ(visiblePanels(), 0u) << "no panel: its black would cover the screens";
        std::vector<std::string> subtitles;
        for (const test::HUDShow& show : panels.hud->shows) subtitles.push_back(show.subtitle.value_or(""));
        EXPECT_EQ(subtitles, way.subtitles);
        ASSERT_FALSE(panels.hud->shows.empty());
        EXPECT_EQ(lastNotice().title, "Cinematic Focus Dimmer");
        EXPECT_EQ(lastNotice().subtitle, refusal) << "the refusal stays on the screen, not ON";
        EXPECT_EQ(lastNotice().symbol, "circle.lefthalf.filled.righthalf.striped.horizontal");
        EXPECT_EQ(logCount("dimmer"), 1u);
        EXPECT_TRUE(store->configuration().focusDimmerConfig.isEnabled) << "the setting stays as the user set it";

        // Polls, syncs and refreshes meanwhile say nothing more.
        time.at(time.now() + 1);
        store->modify([](CVNConfiguration& c) { c.focusDimmerConfig.dimOpacity = 0.5; });
        state->syncEngineConfiguration();
        panels.dimmer->refreshCutout();
        time.executor.runUntilIdle();
        EXPECT_EQ(logCount("dimmer"), 1u);
        EXPECT_EQ(panels.hud->shows.size(), way.subtitles.size());
        EXPECT_EQ(visiblePanels(), 0u);
    }
}

TEST_F(FocusDimmer, ACompositorThatAppearsStartsItAndOneThatGoesTakesThePanelsDownAndSaysWhyAgain) {
    startState();
    state->toggleFocusDimmerNow(true);
    time.executor.runUntilIdle();
    ASSERT_EQ(visiblePanels(), 0u);
    // What the snap page's dimmer card reads, switch on or off.
    std::vector<bool> canShow;
    ScopedObserver watch = panels.dimmer->observeCanShow([&](bool can) { canShow.push_back(can); });
    EXPECT_FALSE(panels.dimmer->canShow());

    windowSystem.setCompositing(true);
    time.executor.runUntilIdle();
    EXPECT_TRUE(panels.dimmer->canShow());
    EXPECT_EQ(visiblePanels(), 2u) << "started as the compositor appeared";
    ASSERT_TRUE(panels.dimmer->overlays().at(0).shape().hole);
    EXPECT_TRUE(panels.dimmer->isPolling());

    windowSystem.setCompositing(false);
    time.executor.runUntilIdle();
    EXPECT_EQ(visiblePanels(), 0u);
    EXPECT_EQ(logCount("dimmer"), 2u);
    EXPECT_EQ(lastNotice().subtitle, refusal);

    // Switched off meanwhile, a compositor that comes back starts nothing.
    state->toggleFocusDimmerNow(false);
    windowSystem.setCompositing(true);
    time.at(time.now() + 0.5);
    EXPECT_EQ(visiblePanels(), 0u);
    EXPECT_EQ(canShow, (std::vector<bool>{true, false, true}));
}

TEST_F(FocusDimmer, AnApplicationComingToTheFrontMovesTheHoleWithoutWaitingForThePoll) {
    startState();
    windowSystem.setCompositing(true);
    state->toggleFocusDimmerNow(true);
    time.executor.runUntilIdle();
    ASSERT_TRUE(panels.dimmer->overlays().at(0).shape().hole);
    desktop.bringToFront(mail);
    time.executor.runUntilIdle();  // no time passes: no poll
    EXPECT_FALSE(panels.dimmer->overlays().at(0).shape().hole);
    ASSERT_TRUE(panels.dimmer->overlays().at(1).shape().hole);
    test::expectRect(*panels.dimmer->overlays().at(1).shape().hole, {{160, 200}, {900, 500}});
}

}  // namespace
}  // namespace cvn::focus_dimmer_tests
