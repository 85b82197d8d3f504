// The top-edge drawer on virtual time and two screens (A 1440 × 900 at the origin, the primary; B 1920 × 1080 to its
// right): the hot zone, the dwell, closing past the margin, the screen it opens on, bounded delays, the switch,
// left-button drags and window drags through the state's own tap callbacks, the statistics loop and the quick
// buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Panels/PanelTestSupport.hpp"
#include "Corvane/App/Panels/TopEdgeDrawer.hpp"
#include "Corvane/App/Panels/TopEdgeHoverMachine.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using Phase = TopEdgeHoverMachine::Phase;

constexpr std::int64_t kLeftButton = 0;

struct TopEdgeHover : test::AppStateTest {
    test::FakeScreens screens = test::twoScreens();
    TopEdgeDrawer* drawer = nullptr;
    Duration start{};

    void SetUp() override {
        panels.makeDrawer = [this](std::weak_ptr<AppState> weak) -> std::unique_ptr<NotchDrawerController> {
            auto made =
                std::make_unique<TopEdgeDrawer>(executor, screens, weak, desktop.hostStatistics(), language);
            drawer = made.get();
            return made;
        };
        makeState();
        ASSERT_NE(drawer, nullptr);
        start = executor.clock().now(ClockKind::continuous);
    }
    // Runs everything due up to that many seconds after the test began.
    void at(double seconds) {
        executor.advance(start + secondsDuration(seconds) - executor.clock().now(ClockKind::continuous));
    }
    Rect frame() const { return drawer->panel().frame(); }
    bool out() const { return drawer->isDrawerOpen() && drawer->panel().isVisible(); }
};

// A machine of its own, on the fixture's executor and screens, that records what it asks for.
struct Machine {
    explicit Machine(TopEdgeHover& t)
        : machine(
              t.executor, t.screens, [this](const Rect& screen) { opens.push_back(screen); }, [this] { ++closes; }) {}
    std::vector<Rect> opens;
    int closes = 0;
    TopEdgeHoverMachine machine;
};

TEST_F(TopEdgeHover, TheZoneIsThreeHundredWideAtTheTopCentreAndHalfOpen) {
    struct Case {
        const char* what;
        Point point;
        bool arms;
    };
    const Case cases[] = {
        {"A's top centre", {720, 5}, true},
        {"its left edge is in", {570, 5}, true},
        {"just left of it", {569.5, 5}, false},
        {"150 right of the centre: the right edge is out", {870, 5}, false},
        {"just inside the right edge", {869.5, 5}, true},
        {"12 below the top", {720, 12}, true},
        {"13 below the top", {720, 13}, false},
        {"at the top edge", {720, 0}, true},
        {"3 above the top, on no screen: the main screen's zone", {720, -3}, true},
        {"4 above the top: the zone's top edge is out", {720, -4}, false},
        {"B's top centre", {2400, 5}, true},
        {"A's centre line, far down", {720, 450}, false},
        {"B's top, off its centre", {2000, 5}, false},
    };
    screens.main = test::screenA();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m(*this);
        m.machine.pointerMoved(c.point);
        EXPECT_EQ(m.machine.phase(), c.arms ? Phase::pending : Phase::idle);
    }
}

TEST_F(TopEdgeHover, HeldInTheZoneForTheDelayItOpensBelowTheTopCentreHoweverItMoves) {
    drawer->handleCursorMoved({720, 5});
    at(0.1);
    // Moves inside the zone neither restart nor add to the dwell.
    drawer->handleCursorMoved({800, 3});
    at(0.2);
    drawer->handleCursorMoved({650, 11});
    at(0.219);
    EXPECT_FALSE(drawer->isDrawerOpen());
    at(0.220);
    ASSERT_TRUE(out());
    test::expectRect(frame(), {{480, 6}, {480, 186}});
    EXPECT_EQ(drawer->panel().level(), PanelLevel::status);
    EXPECT_EQ(drawer->hover().phase(), Phase::open);
    // It fades in over 0.18 s.
    EXPECT_NEAR(drawer->panel().alpha(), 0, 1e-9);
    at(0.310);
    EXPECT_NEAR(drawer->panel().alpha(), 0.5, 1e-6);
    at(0.4);
    EXPECT_NEAR(drawer->panel().alpha(), 1, 1e-9);
}

TEST_F(TopEdgeHover, LeavingBeforeTheDelayCancelsAndEnteringAgainStartsAfresh) {
    drawer->handleCursorMoved({720, 5});
    at(0.1);
    drawer->handleCursorMoved({720, 40});
    EXPECT_EQ(drawer->hover().phase(), Phase::idle);
    at(0.15);
    drawer->handleCursorMoved({720, 5});
    at(0.369);
    EXPECT_FALSE(drawer->isDrawerOpen()) << "the first entry's dwell counts for nothing";
    at(0.370);
    EXPECT_TRUE(out());
}

TEST_F(TopEdgeHover, AnOpenDrawerClosesOnlyOnAMoveThirtySixOrMoreOutsideItsFrame) {
    // The frame is (480, 6, 480, 186) in event space: its bottom edge at 192, its right edge at 960.
    struct Case {
        const char* what;
        Point point;
        bool closes;
    };
    const Case cases[] = {
        {"36 below the frame", {720, 228}, false},
        {"37 below the frame", {720, 229}, true},
        {"36 left of it", {444, 100}, false},
        {"37 left of it", {443, 100}, true},
        {"35 right of it", {995, 100}, false},
        {"36 right of it: the grown frame's right edge is out", {996, 100}, true},
        {"inside it", {600, 100}, false},
        {"on the other screen", {2400, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawer->hide();
        drawer->toggleOnMainScreen();
        ASSERT_TRUE(out());
        const Rect before = frame();
        drawer->handleCursorMoved({720, 5});
        drawer->handleCursorMoved(c.point);
        EXPECT_EQ(out(), !c.closes);
        if (!c.closes) {
            test::expectRect(frame(), before);
            EXPECT_EQ(drawer->hover().phase(), Phase::open) << "a move inside the margin arms nothing";
        }
    }
}

TEST_F(TopEdgeHover, OnTheSecondScreenItOpensCentredOnThatScreen) {
    drawer->handleCursorMoved({2400, 5});
    at(0.22);
    ASSERT_TRUE(out());
    test::expectRect(frame(), {{2160, 6}, {480, 186}});
    // With B the primary at the desktop's origin and A to its left, the frames follow the screens.
    drawer->hide();
    screens.list = {{{{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1080}}, true},
                    {{{-1440, 180}, {1440, 900}}, {{-1440, 180}, {1440, 900}}, false}};
    screens.changed();
    drawer->handleCursorMoved({-720, 5});
    at(0.5);
    ASSERT_TRUE(out());
    test::expectRect(frame(), {{-960, 6}, {480, 186}});
}

TEST_F(TopEdgeHover, APointerPushedAgainstTheTopEdgeOpensOnItsOwnScreenNotTheMainOne) {
    // The top row of pixels flips onto the frame's top edge, which the half-open test leaves out: chosen there,
    // the screen would be the main one whatever the pointer's.
    struct Case {
        const char* what;
        Point point;
        PanelScreen main;
        Rect opens;
    };
    const Case cases[] = {
        {"B's top row while A is the main screen", {2400, 0}, test::screenA(), {{2160, 6}, {480, 186}}},
        {"A's top row while B is the main screen", {720, 0}, test::screenB(), {{480, 6}, {480, 186}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawer->hide();
        start = executor.clock().now(ClockKind::continuous);
        screens.main = c.main;
        drawer->handleCursorMoved(c.point);
        at(0.22);
        ASSERT_TRUE(out());
        test::expectRect(frame(), c.opens);
    }
}

TEST_F(TopEdgeHover, TheDelayIsBoundedToTenSecondsWhereItBecomesAWait) {
    struct Case {
        const char* what;
        std::int64_t delayMs;
        double opensAt;
    };
    const Case cases[] = {
        {"the default", 220, 0.22},
        {"none", 0, 0},
        {"below none", -5, 0},
        {"the lowest there is", std::numeric_limits<std::int64_t>::min(), 0},
        {"ten seconds", 10'000, 10},
        {"a billion milliseconds", 1'000'000'000, 10},
        {"the highest there is", std::numeric_limits<std::int64_t>::max(), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawer->hide();
        start = executor.clock().now(ClockKind::continuous);
        drawer->setHoverDelayMs(c.delayMs);
        EXPECT_EQ(drawer->hoverDelayMs(), c.delayMs) << "kept as the configuration holds it";
        drawer->handleCursorMoved({720, 5});
        if (c.opensAt > 0) {
            at(c.opensAt - 0.001);
            EXPECT_FALSE(drawer->isDrawerOpen());
        }
        at(c.opensAt);
        EXPECT_TRUE(out());
        drawer->handleCursorMoved({720, 800});
    }
}

TEST_F(TopEdgeHover, SwitchedOffDuringTheWaitItNeverOpens) {
    drawer->handleCursorMoved({720, 5});
    at(0.1);
    drawer->setEnabled(false);
    EXPECT_EQ(drawer->hover().phase(), Phase::idle);
    at(1);
    EXPECT_FALSE(drawer->isDrawerOpen());
    // Moves are ignored while it is off; once on again, an entry starts afresh.
    drawer->handleCursorMoved({720, 5});
    at(1.5);
    EXPECT_FALSE(drawer->isDrawerOpen());
    drawer->setEnabled(true);
    drawer->handleCursorMoved({720, 5});
    at(1.72);
    EXPECT_TRUE(out());
}

TEST_F(TopEdgeHover, SwitchedOffInTheConfigurationDuringTheWaitItNeverOpens) {
    state->startServices();
    executor.runUntilIdle();
    start = executor.clock().now(ClockKind::continuous);
    drawer->handleCursorMoved({720, 5});
    at(0.1);
    // The store's change reaches the drawer in that turn's sync, before the dwell ends.
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.notchDrawerEnabled = false; });
    executor.runUntilIdle();
    EXPECT_FALSE(drawer->isEnabled());
    at(2);
    EXPECT_FALSE(drawer->isDrawerOpen());
    // A huge delay from the configuration: bounded where it waits.
    edit([](CVNConfiguration& c) {
        c.floatingMenuConfig.notchDrawerEnabled = true;
        c.floatingMenuConfig.notchHoverDelayMs = 1'000'000'000'000;
    });
    executor.runUntilIdle();
    EXPECT_EQ(drawer->hoverDelayMs(), 1'000'000'000'000);
    start = executor.clock().now(ClockKind::continuous);
    drawer->handleCursorMoved({720, 5});
    at(9.999);
    EXPECT_FALSE(drawer->isDrawerOpen());
    at(10);
    EXPECT_TRUE(out());
}

TEST_F(TopEdgeHover, OffAndOnAgainDuringTheWaitTheDwellIsGoneUntilTheNextEntry) {
    Machine m(*this);
    m.machine.pointerMoved({720, 5});
    m.machine.setEnabled(false);
    m.machine.setEnabled(true);
    at(1);
    EXPECT_TRUE(m.opens.empty()) << "the switch's going off dropped the dwell";
    m.machine.pointerMoved({721, 5});
    at(1.22);
    EXPECT_EQ(m.opens.size(), 1u);
}

// Through the state's tap callbacks on the simulated desktop: the editor's window at (100, 100, 800, 600).
struct TopEdgeHoverDrags : TopEdgeHover {
    ProcessId editor = 0;
    AccessibilityElement window;

    void SetUp() override {
        TopEdgeHover::SetUp();
        editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
        window = desktop.openWindow(editor, {"Notes", {{100, 100}, {800, 600}}});
        desktop.bringToFront(editor);
        state->startServices();
        executor.runUntilIdle();
        ASSERT_TRUE(state->eventTapManager().isRunning());
        start = executor.clock().now(ClockKind::continuous);
    }
    void settle() {
        desktop.input().settle();
        executor.runUntilIdle();
    }
    // The pointer goes there; a drag while the left button is down.
    void pointer(Point point) {
        desktop.input().moveMouse(point);
        settle();
    }
    // The window follows the pointer, held 300 from its left and 10 from its top, as a title bar drag moves it.
    void carryWindow(Point point) {
        desktop.moveWindow(window, {{point.x - 300, point.y - 10}, {800, 600}});
        pointer(point);
    }
};

TEST_F(TopEdgeHoverDrags, ALeftDragIntoTheZoneOpensItAndItStaysUntilAPlainMoveAfterTheRelease) {
    pointer({300, 300});
    desktop.input().buttonDown(kLeftButton);
    settle();
    for (Point p : {Point{400, 200}, Point{600, 50}, Point{720, 5}}) pointer(p);
    EXPECT_EQ(drawer->hover().phase(), Phase::pending);
    at(0.22);
    ASSERT_TRUE(out());
    EXPECT_EQ(desktop.windowFrame(window), (Rect{{100, 100}, {800, 600}})) << "nothing snapped";

    // The drag goes on, far beyond the margin: the drawer stays.
    pointer({720, 400});
    pointer({1300, 800});
    EXPECT_TRUE(out());
    desktop.input().buttonUp(kLeftButton);
    settle();
    EXPECT_TRUE(out()) << "a release alone closes nothing";
    pointer({1300, 801});
    EXPECT_FALSE(drawer->isDrawerOpen()) << "the first plain move away after the release closes it";
}

TEST_F(TopEdgeHoverDrags, AWindowCarriedToTheTopCentreSnapsAndTheDrawerStaysShut) {
    pointer({400, 110});
    desktop.input().buttonDown(kLeftButton);
    settle();
    for (Point p : {Point{450, 200}, Point{600, 40}, Point{700, 15}, Point{720, 5}}) carryWindow(p);
    ASSERT_TRUE(state->snapEngine().isMovingWindow());
    EXPECT_EQ(drawer->hover().phase(), Phase::idle);
    at(1);
    EXPECT_FALSE(drawer->isDrawerOpen());
    desktop.input().buttonUp(kLeftButton);
    settle();
    // Snapped almost maximised on the 1440 × 900 screen.
    EXPECT_EQ(desktop.windowFrame(window), (Rect{{8, 33}, {1424, 859}}));
    EXPECT_FALSE(drawer->isDrawerOpen());
    EXPECT_FALSE(state->snapEngine().isMovingWindow());
}

TEST_F(TopEdgeHoverDrags, AWindowDragThatReachesTheZoneDropsAPendingOpen) {
    // The window is seen to move only once the pointer is in the snap strip; a dwell armed by the event before
    // goes with the next one.
    pointer({400, 110});
    desktop.input().buttonDown(kLeftButton);
    settle();
    pointer({720, 5});  // the window has not followed yet
    EXPECT_EQ(drawer->hover().phase(), Phase::pending);
    carryWindow({721, 5});
    EXPECT_EQ(drawer->hover().phase(), Phase::idle);
    at(1);
    EXPECT_FALSE(drawer->isDrawerOpen());
    desktop.input().buttonUp(kLeftButton);
    settle();
}

TEST_F(TopEdgeHover, AFileDragOverTheShelfKeepsItOpen) {
    drawer->toggleOnMainScreen();
    drawer->setFileDragOver(true);
    drawer->handleCursorMoved({720, 800});
    EXPECT_TRUE(out());
    drawer->setFileDragOver(false);
    drawer->handleCursorMoved({720, 801});
    EXPECT_FALSE(drawer->isDrawerOpen());
    EXPECT_FALSE(drawer->isFileDragOver());
}

TEST_F(TopEdgeHover, TheToggleOpensAtOnceOnTheMainScreenWhateverTheSwitchSays) {
    drawer->setEnabled(false);
    screens.main = test::screenB();
    drawer->toggleOnMainScreen();
    ASSERT_TRUE(out());
    test::expectRect(frame(), {{2160, 6}, {480, 186}});
    drawer->handleCursorMoved({100, 800});
    EXPECT_TRUE(out()) << "moves are ignored while it is off";
    drawer->toggleOnMainScreen();
    EXPECT_FALSE(drawer->isDrawerOpen());

    // Without a main screen, the first.
    screens.main.reset();
    drawer->toggleOnMainScreen();
    test::expectRect(frame(), {{480, 6}, {480, 186}});
    drawer->toggleOnMainScreen();
    // Without screens, nothing.
    screens.list.clear();
    screens.changed();
    drawer->toggleOnMainScreen();
    EXPECT_FALSE(drawer->isDrawerOpen());
}

TEST_F(TopEdgeHover, StatisticsAreSampledAtOnceThenEverySecondAndNeverWhileClosed) {
    EXPECT_EQ(ShelfStore::memoryText(drawer->shelf().stats()), "0.0/16 GB") << "before the first sample";
    EXPECT_EQ(ShelfStore::cpuText(drawer->shelf().stats()), "CPU 0%");
    at(5);
    EXPECT_EQ(drawer->samples(), 0u);

    start = executor.clock().now(ClockKind::continuous);
    drawer->toggleOnMainScreen();
    EXPECT_EQ(drawer->samples(), 1u) << "the first sample at once";
    // A quarter of the simulated host's 16 GiB is in use.
    EXPECT_EQ(ShelfStore::memoryText(drawer->shelf().stats()), "4.0/16 GB");
    at(0.999);
    EXPECT_EQ(drawer->samples(), 1u);
    desktop.hostStatistics().addTicks({.user = 30, .system = 10, .idle = 60, .nice = 0});
    at(1);
    EXPECT_EQ(drawer->samples(), 2u);
    EXPECT_EQ(ShelfStore::cpuText(drawer->shelf().stats()), "CPU 40%");
    at(3.5);
    EXPECT_EQ(drawer->samples(), 4u);
    drawer->hide();
    at(10);
    EXPECT_EQ(drawer->samples(), 4u) << "none while closed";
    // Reopened: at once again, then a second from that show.
    start = executor.clock().now(ClockKind::continuous);
    drawer->toggleOnMainScreen();
    EXPECT_EQ(drawer->samples(), 5u);
    at(1);
    EXPECT_EQ(drawer->samples(), 6u);
}

TEST_F(TopEdgeHover, RecognisingTextClosesTheDrawerBeforeTheCaptureStarts) {
    drawer->toggleOnMainScreen();
    std::vector<std::size_t> requestsWhenClosed;
    ScopedObserver watch = drawer->panel().observe([&](PanelChanges changes) {
        if (changes.has(PanelChange::visibility) && !drawer->panel().isVisible())
            requestsWhenClosed.push_back(desktop.screenCapture().requests().size());
    });
    drawer->press(DrawerAction::recognizeText);
    executor.runUntilIdle();
    EXPECT_EQ(requestsWhenClosed, std::vector<std::size_t>{0}) << "out of the picture before the capture";
    EXPECT_EQ(desktop.screenCapture().requests().size(), 1u);
    EXPECT_TRUE(desktop.screenCapture().isCapturing());
    EXPECT_FALSE(drawer->isDrawerOpen());
    desktop.screenCapture().pressEscape();
    executor.runUntilIdle();
}

TEST_F(TopEdgeHover, TheClipsButtonClosesTheDrawerAndOpensTheClipboardPage) {
    int opens = 0;
    state->setOnOpenMainWindow([&] { ++opens; });
    drawer->toggleOnMainScreen();
    drawer->press(DrawerAction::clipboardHistory);
    EXPECT_FALSE(drawer->isDrawerOpen());
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(state->selectedSection(), SidebarSection::clipboard);

    // Without the hook it only closes.
    state->actionExecutor().setHooks({});
    drawer->toggleOnMainScreen();
    drawer->press(DrawerAction::clipboardHistory);
    EXPECT_FALSE(drawer->isDrawerOpen());
    EXPECT_EQ(opens, 1);
}

TEST_F(TopEdgeHover, MediaAndAppearanceButtonsRunThroughTheExecutorAndLeaveItOpen) {
    drawer->toggleOnMainScreen();
    for (DrawerAction action : {DrawerAction::previousTrack, DrawerAction::playPause, DrawerAction::nextTrack})
        drawer->press(action);
    executor.runUntilIdle();
    EXPECT_EQ(desktop.systemControls().performed(),
              (std::vector<SystemControl>{SystemControl::previousTrack, SystemControl::playPause,
                                          SystemControl::nextTrack}));
    EXPECT_FALSE(desktop.isDarkAppearance());
    drawer->press(DrawerAction::toggleAppearance);
    executor.runUntilIdle();
    EXPECT_TRUE(desktop.isDarkAppearance());
    EXPECT_TRUE(out());
}

TEST_F(TopEdgeHover, OnceTheStateIsGoneTheDrawerDoesNothing) {
    TopEdgeDrawer orphan(executor, screens, std::weak_ptr<AppState>(), desktop.hostStatistics(), language);
    orphan.handleCursorMoved({720, 5});
    at(1);
    EXPECT_FALSE(orphan.isDrawerOpen());
    EXPECT_FALSE(orphan.panel().exists());
    orphan.toggleOnMainScreen();
    EXPECT_FALSE(orphan.isDrawerOpen());
    orphan.press(DrawerAction::playPause);
    executor.runUntilIdle();
    EXPECT_TRUE(desktop.systemControls().performed().empty());
}

TEST_F(TopEdgeHover, TheScreensAreReadOnceAndAgainOnlyWhenTheyChange) {
    // Moves outside the zone, on and off the screens: the list is read at the first move, the main screen only
    // for points on no screen.
    struct Counting final : test::FakeScreens {
        mutable int reads = 0;
        std::vector<PanelScreen> screens() const override {
            ++reads;
            return list;
        }
    } counting;
    counting.list = test::twoScreens().list;
    TopEdgeHoverMachine machine(
        executor, counting, [](const Rect&) {}, [] {});
    for (int i = 0; i < 100; ++i) machine.pointerMoved({100.0 + i, 400});
    EXPECT_EQ(counting.reads, 1);
    EXPECT_EQ(counting.mainAsked, 0);
    machine.pointerMoved({1500, 1000});  // on B
    machine.pointerMoved({1000, 950});   // below A and left of B: on no screen
    EXPECT_EQ(counting.mainAsked, 1);
    counting.changed();
    machine.pointerMoved({100, 400});
    EXPECT_EQ(counting.reads, 2);
}

}  // namespace
}  // namespace cvn
