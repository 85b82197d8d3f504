#include <gtest/gtest.h>

#include <vector>

#include "CVNKit/Actions/Windows/MagneticResizeEngine.hpp"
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

}  // namespace
}  // namespace cvn
