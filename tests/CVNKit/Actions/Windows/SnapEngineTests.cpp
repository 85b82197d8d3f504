#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/AutoTilingEngine.hpp"
#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Actions/Windows/WorkspaceSnapshotManager.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "WindowsTestSupport.hpp"

namespace cvn {
namespace {

using sim::SimulatedDesktop;
using test::rect;
using test::rectNear;

// What the engine asked the overlay to do, in order.
class RecordingPresenter final : public SnapOverlayPresenting {
public:
    struct Call {
        bool show = false;
        Rect rect;
        std::string title;
    };
    void showPreview(const Rect& appKitRect, const std::string& title) override {
        calls.push_back({true, appKitRect, title});
    }
    void hidePreview() override { calls.push_back({false, {}, {}}); }

    std::vector<std::string> titles() const {
        std::vector<std::string> list;
        for (const auto& call : calls) list.push_back(call.show ? call.title : "(hide)");
        return list;
    }

    std::vector<Call> calls;
};

// The editor in front with one window at (100, 100, 800, 600) in event space on the one 1440×900 screen, whose usable
// frame is (0, 0, 1440, 875).
struct Desk {
    ManualExecutor executor;
    SimulatedDesktop desktop{executor};
    SnapEngine engine{desktop.accessibility(), desktop.workspace(), desktop.displays()};
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    ProcessId editor = desktop.launch({.identity = {"org.example.editor", "Editor"}});
    AccessibilityElement main = desktop.openWindow(editor, {.title = "main.cpp", .frame = rect(100, 100, 800, 600)});

    Desk() {
        desktop.bringToFront(editor);
        executor.runUntilIdle();
        engine.setOverlayPresenter(presenter);
    }

    // The user presses on the title bar at (400, 110) and starts dragging: the tap reports the drag before the
    // window has moved.
    void beginDrag() { engine.handleLeftMouseDragged({400, 110}, 0); }
    // The window follows the pointer (held 300 from its left and 10 from its top), then the tap reports the drag.
    void dragWindowTo(Point cgPoint) {
        auto frame = *desktop.windowFrame(main);
        desktop.moveWindow(main, rect(cgPoint.x - 300, cgPoint.y - 10, frame.width(), frame.height()));
        engine.handleLeftMouseDragged(cgPoint, 0);
    }
};

TEST(SnapEngine, SnapsTheFocusedWindowAndRestoresTheFrameBeforeTheFirstSnap) {
    Desk d;
    EXPECT_TRUE(d.engine.snapFocusedWindow(SnapLayout::leftHalf));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(8, 33, 708, 859));
    EXPECT_TRUE(d.engine.snapFocusedWindow(SnapLayout::rightHalf));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(724, 33, 708, 859));

    EXPECT_TRUE(d.engine.snapFocusedWindow(SnapLayout::restorePrevious));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(100, 100, 800, 600));
    EXPECT_FALSE(d.engine.snapFocusedWindow(SnapLayout::restorePrevious));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(100, 100, 800, 600));
}

TEST(SnapEngine, ADisplayMoveWithOneDisplayFailsAndRecordsNothing) {
    Desk d;
    EXPECT_FALSE(d.engine.snapFocusedWindow(SnapLayout::nextDisplay));
    EXPECT_FALSE(d.engine.snapFocusedWindow(SnapLayout::previousDisplay));
    EXPECT_FALSE(d.engine.windowManager().undoFrame(d.main.hash()).has_value());
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(100, 100, 800, 600));

    // With a second screen to the right the window keeps its place and share of the display.
    d.desktop.addScreen(test::screen("SIDE", rect(1440, 0, 1440, 900), rect(1440, 0, 1440, 875)));
    EXPECT_TRUE(d.engine.snapFocusedWindow(SnapLayout::nextDisplay));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(1540, 100, 800, 600));
    EXPECT_TRUE(rectNear(d.engine.windowManager().undoFrame(d.main.hash()), rect(100, 200, 800, 600)));
}

TEST(SnapEngine, PicksTheDisplayOfTheWindowsCentre) {
    Desk d;
    d.desktop.addScreen(test::screen("SIDE", rect(1440, 0, 1200, 900), rect(1440, 0, 1200, 900)));
    // Centre on the second screen.
    d.desktop.moveWindow(d.main, rect(1300, 100, 800, 600));
    EXPECT_TRUE(d.engine.snapFocusedWindow(SnapLayout::almostMaximize));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(1448, 8, 1184, 884));

    // A frame that cannot be read snaps on the primary display.
    d.desktop.overrideAttribute(d.main, std::string(AXNames::size), AccessibilityValue::ofOther("odd"), true);
    EXPECT_TRUE(d.engine.snapFocusedWindow(SnapLayout::leftHalf));
    EXPECT_EQ(d.desktop.callsOn(d.main, "setAttribute").back().argument, "{708, 859}");
    EXPECT_EQ(d.desktop.windowFrame(d.main)->origin, (Point{8, 33}));
}

TEST(SnapEngine, NothingToSnapGivesFalse) {
    Desk d;
    d.desktop.closeWindow(d.main);
    d.executor.runUntilIdle();
    EXPECT_FALSE(d.engine.snapFocusedWindow(SnapLayout::leftHalf));

    Desk bare;
    bare.desktop.removeAllScreens();
    EXPECT_FALSE(bare.engine.snapFocusedWindow(SnapLayout::leftHalf));
    EXPECT_EQ(bare.desktop.windowFrame(bare.main), rect(100, 100, 800, 600));
}

TEST(SnapEngine, AWindowDraggedIntoTheTopStripPreviewsAndSnapsToAlmostMaximize) {
    Desk d;
    d.beginDrag();
    d.dragWindowTo({500, 300});
    EXPECT_EQ(d.presenter->titles(), (std::vector<std::string>{"(hide)", "(hide)"}));
    d.dragWindowTo({700, 5});
    ASSERT_EQ(d.presenter->calls.size(), 3u);
    EXPECT_TRUE(d.presenter->calls[2].show);
    EXPECT_EQ(d.presenter->calls[2].title, "Almost Maximize");
    EXPECT_EQ(d.presenter->calls[2].rect, rect(8, 8, 1424, 859));
    ASSERT_TRUE(d.engine.currentPreviewTarget());
    EXPECT_EQ(d.engine.currentPreviewTarget()->title(), "Almost Maximize");
    const Rect beforeSnap = *d.desktop.windowFrame(d.main);

    d.engine.handleLeftMouseUp();
    // (8, 8, 1424, 859) in window-system space is (8, 33, 1424, 859) in event space on the 900-high screen.
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(8, 33, 1424, 859));
    EXPECT_EQ(d.presenter->titles().back(), "(hide)");
    EXPECT_FALSE(d.engine.currentPreviewTarget());
    // The frame recorded is where the drag left the window.
    EXPECT_TRUE(rectNear(d.engine.windowManager().undoFrame(d.main.hash()),
                         ScreenCoordinateConverter::axToAppKit(beforeSnap, 900)));
}

TEST(SnapEngine, DraggingSelectedTextToAnEdgeSnapsNothing) {
    Desk d;
    // The pointer goes from inside the text to the left edge and the top strip; the window stays where it is.
    for (Point p : {Point{300, 300}, Point{5, 400}, Point{700, 5}}) d.engine.handleLeftMouseDragged(p, 0);
    EXPECT_EQ(d.presenter->titles(), (std::vector<std::string>{"(hide)", "(hide)", "(hide)"}));
    EXPECT_FALSE(d.engine.currentPreviewTarget());
    d.engine.handleLeftMouseUp();
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(100, 100, 800, 600));
    EXPECT_FALSE(d.engine.windowManager().undoFrame(d.main.hash()).has_value());

    // The next drag captures afresh: moving the window now snaps.
    d.beginDrag();
    d.dragWindowTo({5, 400});
    EXPECT_EQ(d.presenter->titles().back(), "Left Half");
    d.engine.handleLeftMouseUp();
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(8, 33, 708, 859));
}

TEST(SnapEngine, ABorderDraggedToTheScreensEdgeResizesAndSnapsNothing) {
    // The user presses on the window's left or top border and drags it to the screen's edge: the origin follows the
    // pointer but the opposite edge stays, so the size changes with it.
    struct Case {
        const char* border;
        Point press;
        Point edge;
        Rect resized;  // event space
    } cases[] = {
        {"left", {100, 400}, {5, 400}, rect(5, 100, 895, 600)},
        {"top", {500, 100}, {500, 5}, rect(100, 5, 800, 695)},
        {"top-left corner", {100, 100}, {5, 5}, rect(5, 5, 895, 695)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.border);
        Desk d;
        d.engine.handleLeftMouseDragged(c.press, 0);
        d.desktop.moveWindow(d.main, c.resized);
        d.engine.handleLeftMouseDragged(c.edge, 0);
        EXPECT_FALSE(d.engine.currentPreviewTarget());
        for (const auto& call : d.presenter->calls) EXPECT_FALSE(call.show) << call.title;
        d.engine.handleLeftMouseUp();
        EXPECT_EQ(d.desktop.windowFrame(d.main), c.resized) << "the resize stays as the user left it";
        EXPECT_FALSE(d.engine.windowManager().undoFrame(d.main.hash()).has_value());
    }
}

TEST(SnapEngine, LeavingTheZoneBeforeReleaseMovesNothing) {
    Desk d;
    d.beginDrag();
    d.dragWindowTo({5, 400});
    EXPECT_EQ(d.presenter->titles(), (std::vector<std::string>{"(hide)", "Left Half"}));
    d.dragWindowTo({600, 400});
    EXPECT_EQ(d.presenter->titles(), (std::vector<std::string>{"(hide)", "Left Half", "(hide)"}));
    const Rect left = *d.desktop.windowFrame(d.main);
    d.engine.handleLeftMouseUp();
    EXPECT_EQ(d.desktop.windowFrame(d.main), left);
    EXPECT_FALSE(d.engine.windowManager().undoFrame(d.main.hash()).has_value());
}

TEST(SnapEngine, WithSnappingOffADragCapturesAndShowsNothing) {
    Desk d;
    WindowSnapConfig off;
    off.edgeSnappingEnabled = false;
    d.engine.updateConfig(off, {});
    d.beginDrag();
    d.dragWindowTo({700, 5});
    EXPECT_TRUE(d.presenter->calls.empty());
    // Switched on mid-drag: the capture happens now, at the window's current frame, so the drag has not moved it.
    d.engine.updateConfig({}, {});
    d.engine.handleLeftMouseDragged({700, 5}, 0);
    EXPECT_EQ(d.presenter->titles(), (std::vector<std::string>{"(hide)"}));
    d.engine.handleLeftMouseUp();
    EXPECT_EQ(d.presenter->titles(), (std::vector<std::string>{"(hide)", "(hide)"}));
    EXPECT_FALSE(d.engine.windowManager().undoFrame(d.main.hash()).has_value());
}

TEST(SnapEngine, OptionOrShiftMakeTheCustomZonesActive) {
    Desk d;
    CustomSnapZone zone{Uuid::random(), "Wide Left", std::nullopt, 0, 0, 0.5, 1.0};
    CustomSnapZone elsewhere{Uuid::random(), "Other Screen", std::string("SIDE"), 0, 0, 1.0, 1.0};
    d.engine.updateConfig({}, {elsewhere, zone});
    d.beginDrag();
    d.dragWindowTo({300, 400});
    EXPECT_EQ(d.presenter->titles().back(), "(hide)");

    for (std::uint64_t flags : {EventFlags::shift, EventFlags::option}) {
        d.engine.handleLeftMouseDragged({300, 400}, flags);
        ASSERT_TRUE(d.presenter->calls.back().show);
        EXPECT_EQ(d.presenter->calls.back().title, "Wide Left");
        EXPECT_EQ(d.presenter->calls.back().rect, rect(8, 8, 712, 859));
    }
    // Control alone does not: the same place is no edge either.
    d.engine.handleLeftMouseDragged({300, 400}, EventFlags::control);
    EXPECT_EQ(d.presenter->titles().back(), "(hide)");
    // At the left edge without the keys, the edge layout.
    d.engine.handleLeftMouseDragged({5, 400}, 0);
    EXPECT_EQ(d.presenter->titles().back(), "Left Half");

    d.engine.handleLeftMouseDragged({300, 400}, EventFlags::shift);
    d.engine.handleLeftMouseUp();
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(8, 33, 712, 859));
}

TEST(SnapEngine, APresenterThatWentAwayIsSkipped) {
    Desk d;
    d.presenter.reset();
    EXPECT_EQ(d.engine.overlayPresenter(), nullptr);
    d.beginDrag();
    d.dragWindowTo({5, 400});
    d.engine.handleLeftMouseUp();
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(8, 33, 708, 859));
}

TEST(SnapEngine, TheTilerAndTheWorkspacesShareTheEnginesUndoMap) {
    Desk d;
    AutoTilingManager tiler(d.engine.windowManager());
    WorkspaceSnapshotManager workspaces(d.engine.windowManager(), d.executor);

    // Tiled, then snapped: the restore goes back to the frame before the tiling.
    EXPECT_EQ(tiler.tileWindows(std::nullopt, AutoTilingConfig{}, WindowSnapConfig{}), 1);
    EXPECT_TRUE(d.engine.snapFocusedWindow(SnapLayout::rightHalf));
    EXPECT_TRUE(d.engine.snapFocusedWindow(SnapLayout::restorePrevious));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(100, 100, 800, 600));

    // A workspace restore records the frame it moved the window from.
    auto saved = workspaces.captureCurrentWorkspace("Desk", std::nullopt);
    d.desktop.moveWindow(d.main, rect(300, 300, 500, 400));
    EXPECT_EQ(workspaces.restoreWorkspace(saved), 1);
    EXPECT_TRUE(rectNear(d.desktop.windowFrame(d.main), rect(100, 100, 800, 600), 1e-9));
    EXPECT_TRUE(d.engine.snapFocusedWindow(SnapLayout::restorePrevious));
    EXPECT_EQ(d.desktop.windowFrame(d.main), rect(300, 300, 500, 400));
}

}  // namespace
}  // namespace cvn
