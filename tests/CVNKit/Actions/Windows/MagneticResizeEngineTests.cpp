#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "CVNKit/Actions/Windows/MagneticResizeEngine.hpp"
#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "WindowsTestSupport.hpp"

namespace cvn {

inline void PrintTo(const AdjustedSiblingFrame& a, std::ostream* os) {
    *os << "#" << a.id << " ";
    PrintTo(a.frame, os);
}

namespace {

using namespace MagneticResizeGeometry;
using test::rect;

struct ResizeCase {
    const char* name;
    HorizontalEdge horizontal;
    VerticalEdge vertical;
    double dx;
    double dy;
    Rect expected;
};

TEST(MagneticResizeGeometry, ResizesFromTheDraggedCornerKeepingTheOppositeEdgesAndTheMinimum) {
    const Rect start = rect(100, 100, 400, 300);
    const std::vector<ResizeCase> cases = {
        {"left edge dragged 300 inwards stops at 240, right edge fixed", HorizontalEdge::left, VerticalEdge::bottom,
         300, 0, rect(260, 100, 240, 300)},
        {"left edge dragged outwards", HorizontalEdge::left, VerticalEdge::bottom, -50, 0, rect(50, 100, 450, 300)},
        {"right and bottom grow", HorizontalEdge::right, VerticalEdge::bottom, 100, 40, rect(100, 100, 500, 340)},
        {"right shrinks to the minimum", HorizontalEdge::right, VerticalEdge::bottom, -400, 0,
         rect(100, 100, 240, 300)},
        {"top edge dragged up, bottom fixed", HorizontalEdge::right, VerticalEdge::top, 0, -60,
         rect(100, 40, 400, 360)},
        {"top edge dragged far down stops at 160", HorizontalEdge::right, VerticalEdge::top, 0, 500,
         rect(100, 240, 400, 160)},
        {"bottom shrinks to the minimum", HorizontalEdge::left, VerticalEdge::bottom, 0, -290,
         rect(100, 100, 400, 160)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resizedFrame(start, c.horizontal, c.vertical, c.dx, c.dy), c.expected);
    }
}

struct NeighbourCase {
    const char* name;
    Rect oldFrame;
    Rect newFrame;
    std::vector<SiblingWindowCandidate> siblings;
    std::vector<AdjustedSiblingFrame> expected;
};

TEST(MagneticResizeGeometry, DockedNeighboursGiveWayAcrossTheGap) {
    const Rect o = rect(100, 100, 600, 400);
    const Rect wider = rect(100, 100, 700, 400);
    const std::vector<NeighbourCase> cases = {
        {"right neighbour keeps its far edge",
         o,
         wider,
         {{1, rect(708, 120, 500, 350)}},
         {{1, rect(808, 120, 400, 350)}}},
        {"right neighbour within the tolerance",
         o,
         wider,
         {{1, rect(728, 120, 500, 350)}},
         {{1, rect(808, 120, 420, 350)}}},
        {"right neighbour 30 away is not docked", o, wider, {{1, rect(738, 120, 500, 350)}}, {}},
        {"right neighbour overlapping too little of the height", o, wider, {{1, rect(708, 420, 500, 350)}}, {}},
        {"right neighbour that would get narrower than 240 keeps its frame",
         o,
         wider,
         {{1, rect(708, 120, 320, 350)}},
         {}},
        {"left neighbour follows the left edge",
         rect(500, 100, 400, 400),
         rect(400, 100, 500, 400),
         {{2, rect(100, 120, 392, 350)}},
         {{2, rect(100, 120, 292, 350)}}},
        {"neighbour below follows the bottom edge",
         o,
         rect(100, 100, 600, 500),
         {{3, rect(120, 508, 500, 300)}},
         {{3, rect(120, 608, 500, 200)}}},
        {"neighbour above follows the top edge",
         rect(100, 300, 600, 400),
         rect(100, 200, 600, 500),
         {{4, rect(120, 0, 500, 292)}},
         {{4, rect(120, 0, 500, 192)}}},
        {"neighbour above that would get lower than 160 keeps its frame",
         rect(100, 300, 600, 400),
         rect(100, 200, 600, 500),
         {{4, rect(120, 50, 500, 242)}},
         {}},
        {"an edge that moved by half a point or less has not moved",
         o,
         rect(100, 100, 600.5, 400),
         {{1, rect(708, 120, 500, 350)}},
         {}},
        {"a corner drag moves the neighbours of both edges, in input order",
         o,
         rect(100, 100, 700, 500),
         {{5, rect(120, 508, 500, 300)}, {6, rect(1300, 100, 200, 200)}, {1, rect(708, 120, 500, 350)}},
         {{5, rect(120, 608, 500, 200)}, {1, rect(808, 120, 400, 350)}}},
        {"the moved edge only: a left neighbour stays when the right edge moves",
         o,
         wider,
         {{2, rect(0, 120, 92, 350)}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(computeAdjustedSiblings(c.oldFrame, c.newFrame, c.siblings, 8), c.expected);
    }
}

TEST(MagneticResizeGeometry, TheGapSetsWhereANeighbourDocks) {
    const Rect o = rect(100, 100, 600, 400);
    const std::vector<SiblingWindowCandidate> flush = {{1, rect(700, 100, 500, 400)}};
    // Without a gap the flush neighbour is docked and stays flush.
    EXPECT_EQ(computeAdjustedSiblings(o, rect(100, 100, 650, 400), flush, 0),
              (std::vector<AdjustedSiblingFrame>{{1, rect(750, 100, 450, 400)}}));
    // With a gap of 40 it is 40 away from where it should dock: outside the tolerance.
    EXPECT_TRUE(computeAdjustedSiblings(o, rect(100, 100, 650, 400), flush, 40).empty());
}

// The modifier drags on the simulated desktop: the editor in front with O = (100, 100, 600, 400) in event space, and
// two neighbours of another application beside it on the right, one docked across the gap of 8 and one 30 points
// away.
struct DragDesk {
    static constexpr std::uint64_t kMove = EventFlags::option | EventFlags::control;
    static constexpr std::uint64_t kResize = EventFlags::option | EventFlags::control | EventFlags::shift;

    ManualExecutor executor;
    sim::SimulatedDesktop desktop{executor};
    SnapEngine engine{desktop.accessibility(), desktop.workspace(), desktop.displays()};
    ProcessId mail = desktop.launch({.identity = {"org.example.mail", "Mail"}});
    ProcessId editor = desktop.launch({.identity = {"org.example.editor", "Editor"}});
    AccessibilityElement docked = desktop.openWindow(mail, {.title = "Docked", .frame = rect(708, 120, 500, 350)});
    AccessibilityElement apart = desktop.openWindow(mail, {.title = "Apart", .frame = rect(738, 130, 500, 350)});
    AccessibilityElement o = desktop.openWindow(editor, {.title = "O", .frame = rect(100, 100, 600, 400)});

    DragDesk() {
        desktop.bringToFront(editor);
        executor.runUntilIdle();
    }
    std::optional<Rect> frame(const AccessibilityElement& window) const { return desktop.windowFrame(window); }
};

TEST(ModifierDrags, TheConfiguredKeysMoveTheWindowUnderThePointerUntilTheyAreReleased) {
    DragDesk d;
    // The first move starts the session and moves nothing.
    d.engine.handleMouseMoved({300, 300}, DragDesk::kMove);
    ASSERT_TRUE(d.engine.activeModifierSession());
    EXPECT_EQ(d.engine.activeModifierSession()->window, d.o);
    EXPECT_EQ(d.frame(d.o), rect(100, 100, 600, 400));

    d.engine.handleMouseMoved({350, 330}, DragDesk::kMove);
    EXPECT_EQ(d.frame(d.o), rect(150, 130, 600, 400));
    // Adding shift makes the resize keys, but the session keeps moving, from the frame at its start.
    d.engine.handleMouseMoved({400, 350}, DragDesk::kResize);
    EXPECT_EQ(d.frame(d.o), rect(200, 150, 600, 400));
    EXPECT_EQ(d.frame(d.docked), rect(708, 120, 500, 350));

    // Releasing the keys ends the session at the next move; nothing follows the pointer any more.
    d.engine.handleMouseMoved({500, 500}, 0);
    EXPECT_FALSE(d.engine.activeModifierSession());
    d.engine.handleMouseMoved({520, 520}, 0);
    EXPECT_EQ(d.frame(d.o), rect(200, 150, 600, 400));
    // Modifier drags record no undo frame.
    EXPECT_TRUE(d.engine.windowManager().undoFramesByWindowHash().empty());
}

TEST(ModifierDrags, OnlyTheExactConfiguredKeysStartASession) {
    struct Case {
        const char* name;
        std::uint64_t flags;
        bool moveEnabled;
    } cases[] = {
        {"option alone", EventFlags::option, true},
        {"option, control and command", DragDesk::kMove | EventFlags::command, true},
        {"option and control with function", DragDesk::kMove | EventFlags::function, true},
        {"the move keys with moving switched off", DragDesk::kMove, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DragDesk d;
        WindowSnapConfig config;
        config.modifierMoveEnabled = c.moveEnabled;
        d.engine.updateConfig(config, {});
        d.engine.handleMouseMoved({300, 300}, c.flags);
        d.engine.handleMouseMoved({350, 350}, c.flags);
        EXPECT_FALSE(d.engine.activeModifierSession());
        EXPECT_EQ(d.frame(d.o), rect(100, 100, 600, 400));
    }

    // Caps lock and the numeric pad do not count as keys of the combination.
    DragDesk d;
    d.engine.handleMouseMoved({300, 300}, DragDesk::kMove | EventFlags::capsLock | EventFlags::numericPad);
    d.engine.handleMouseMoved({310, 300}, DragDesk::kMove | EventFlags::capsLock);
    EXPECT_EQ(d.frame(d.o), rect(110, 100, 600, 400));
}

TEST(ModifierDrags, ResizingFromTheRightEdgePushesTheDockedNeighbourOnly) {
    DragDesk d;
    // Near the bottom-right corner: the right and bottom edges follow.
    d.engine.handleMouseMoved({690, 480}, DragDesk::kResize);
    ASSERT_TRUE(d.engine.activeModifierSession());
    EXPECT_EQ(d.engine.activeModifierSession()->siblings.size(), 2u);
    d.engine.handleMouseMoved({790, 480}, DragDesk::kResize);
    EXPECT_EQ(d.frame(d.o), rect(100, 100, 700, 400));
    EXPECT_EQ(d.frame(d.docked), rect(808, 120, 400, 350));
    // 30 points away is outside the tolerance of 20.
    EXPECT_EQ(d.frame(d.apart), rect(738, 130, 500, 350));

    // Each move starts again from the frames at the session's start.
    d.engine.handleMouseMoved({740, 480}, DragDesk::kResize);
    EXPECT_EQ(d.frame(d.o), rect(100, 100, 650, 400));
    EXPECT_EQ(d.frame(d.docked), rect(758, 120, 450, 350));
    EXPECT_TRUE(d.engine.windowManager().undoFramesByWindowHash().empty());
}

TEST(ModifierDrags, ResizingFromTheLeftEdgeStopsAtTheMinimumWithTheRightEdgeFixed) {
    DragDesk d;
    d.desktop.moveWindow(d.o, rect(100, 100, 400, 300));
    d.engine.handleMouseMoved({110, 390}, DragDesk::kResize);
    d.engine.handleMouseMoved({410, 390}, DragDesk::kResize);
    EXPECT_EQ(d.frame(d.o), rect(260, 100, 240, 300));
    // The top edge, dragged far down, stops at 160 with the bottom edge fixed.
    d.engine.handleMouseMoved({0, 0}, 0);
    d.engine.handleMouseMoved({300, 105}, DragDesk::kResize);
    d.engine.handleMouseMoved({300, 505}, DragDesk::kResize);
    EXPECT_EQ(d.frame(d.o), rect(260, 240, 240, 160));
}

TEST(ModifierDrags, WhenBothCombinationsAreTheSameANewSessionResizes) {
    DragDesk d;
    WindowSnapConfig config;
    config.modifierResizeFlags = config.modifierMoveFlags;
    d.engine.updateConfig(config, {});
    d.engine.handleMouseMoved({690, 480}, DragDesk::kMove);
    ASSERT_TRUE(d.engine.activeModifierSession());
    EXPECT_TRUE(std::holds_alternative<ModifierDragSession::Resize>(d.engine.activeModifierSession()->mode));
    d.engine.handleMouseMoved({740, 500}, DragDesk::kMove);
    EXPECT_EQ(d.frame(d.o), rect(100, 100, 650, 420));
}

TEST(ModifierDrags, NeighboursAreChosenWhenTheSessionStarts) {
    DragDesk d;
    WindowSnapConfig config;
    config.magneticSiblingResizeEnabled = false;
    d.engine.updateConfig(config, {});
    d.engine.handleMouseMoved({690, 480}, DragDesk::kResize);
    // Switched on during the session: there are still no neighbours to move.
    d.engine.updateConfig({}, {});
    d.engine.handleMouseMoved({790, 480}, DragDesk::kResize);
    EXPECT_EQ(d.frame(d.o), rect(100, 100, 700, 400));
    EXPECT_EQ(d.frame(d.docked), rect(708, 120, 500, 350));

    // Switched off during a session that has neighbours: they stay from then on.
    d.engine.handleMouseMoved({0, 0}, 0);
    d.desktop.moveWindow(d.o, rect(100, 100, 600, 400));
    d.engine.handleMouseMoved({690, 480}, DragDesk::kResize);
    config.magneticSiblingResizeEnabled = false;
    d.engine.updateConfig(config, {});
    d.engine.handleMouseMoved({790, 480}, DragDesk::kResize);
    EXPECT_EQ(d.frame(d.o), rect(100, 100, 700, 400));
    EXPECT_EQ(d.frame(d.docked), rect(708, 120, 500, 350));
}

TEST(ModifierDrags, AWindowThatCannotMoveStartsNoSession) {
    DragDesk d;
    auto fixed =
        d.desktop.openWindow(d.editor, {.title = "Fixed", .frame = rect(100, 100, 600, 400), .movable = false});
    d.engine.handleMouseMoved({300, 300}, DragDesk::kMove);
    EXPECT_FALSE(d.engine.activeModifierSession());
    d.desktop.closeWindow(fixed);
    d.executor.runUntilIdle();
    // Nothing under the pointer and nothing focused: no session either.
    d.desktop.closeWindow(d.o);
    d.executor.runUntilIdle();
    d.engine.handleMouseMoved({100, 880}, DragDesk::kMove);
    EXPECT_FALSE(d.engine.activeModifierSession());
}

}  // namespace
}  // namespace cvn
