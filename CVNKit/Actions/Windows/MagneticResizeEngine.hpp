#pragma once
// The arithmetic of modifier-drag resizing: the resized window's frame from its frame at the start of the drag, and
// the neighbours docked against its moving edges (side by side across the gap) giving way so the arrangement stays
// closed. Pure: frames in event space (y grows downwards, so the largest y is the bottom edge), nothing read from
// the desktop, nothing kept.

#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Platform/Accessibility.hpp"

namespace cvn {

// One neighbour before the resize.
struct SiblingWindowCandidate {
    WindowHash id = 0;
    Rect frame;

    bool operator==(const SiblingWindowCandidate&) const = default;
};

// One neighbour's new frame.
struct AdjustedSiblingFrame {
    WindowHash id = 0;
    Rect frame;

    bool operator==(const AdjustedSiblingFrame&) const = default;
};

// The corner being dragged.
enum class HorizontalEdge { left, right };
enum class VerticalEdge { top, bottom };

namespace MagneticResizeGeometry {

// Neither the resized window nor a neighbour is made smaller than this.
inline constexpr double kMinimumWidth = 240;
inline constexpr double kMinimumHeight = 160;
// How far a neighbour's edge may be from where docking would put it.
inline constexpr double kEdgeTolerance = 20;
// The share of the smaller side two windows must overlap by to count as side by side.
inline constexpr double kOverlapShare = 0.45;
// An edge that moved by this much or less has not moved.
inline constexpr double kMovedEdgeThreshold = 0.5;

// The frame after dragging the given corner by (dx, dy) from the start frame; the opposite edges stay and the
// minimum size holds.
Rect resizedFrame(const Rect& startFrame, HorizontalEdge horizontalEdge, VerticalEdge verticalEdge, double dx,
                  double dy, double minWidth = kMinimumWidth, double minHeight = kMinimumHeight);

// The neighbours that change when the window goes from oldFrame to newFrame, in input order. A neighbour that would
// get smaller than the minimum in one direction keeps its frame in that direction.
std::vector<AdjustedSiblingFrame> computeAdjustedSiblings(const Rect& oldFrame, const Rect& newFrame,
                                                          const std::vector<SiblingWindowCandidate>& siblings,
                                                          double gapPadding, double minWidth = kMinimumWidth,
                                                          double minHeight = kMinimumHeight,
                                                          double edgeTolerance = kEdgeTolerance);

}  // namespace MagneticResizeGeometry

}  // namespace cvn
