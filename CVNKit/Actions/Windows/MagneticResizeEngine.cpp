#include "CVNKit/Actions/Windows/MagneticResizeEngine.hpp"

#include <algorithm>
#include <cmath>

namespace cvn::MagneticResizeGeometry {

namespace {

bool moved(double before, double after) {
    return std::abs(after - before) > kMovedEdgeThreshold;
}

}  // namespace

Rect resizedFrame(const Rect& startFrame, HorizontalEdge horizontalEdge, VerticalEdge verticalEdge, double dx,
                  double dy, double minWidth, double minHeight) {
    const Rect& f = startFrame;
    double x = f.minX();
    double width = 0;
    if (horizontalEdge == HorizontalEdge::right) {
        width = std::max(f.width() + dx, minWidth);
    } else {
        width = std::max(f.width() - dx, minWidth);
        x = f.maxX() - width;  // the right edge stays
    }
    double y = f.minY();
    double height = 0;
    if (verticalEdge == VerticalEdge::bottom) {
        height = std::max(f.height() + dy, minHeight);
    } else {
        height = std::max(f.height() - dy, minHeight);
        y = f.maxY() - height;  // the bottom edge stays
    }
    return {{x, y}, {width, height}};
}

std::vector<AdjustedSiblingFrame> computeAdjustedSiblings(const Rect& oldFrame, const Rect& newFrame,
                                                          const std::vector<SiblingWindowCandidate>& siblings,
                                                          double gapPadding, double minWidth, double minHeight,
                                                          double edgeTolerance) {
    const Rect& O = oldFrame;
    const Rect& N = newFrame;
    const double g = gapPadding;
    const double t = edgeTolerance;
    const bool rightMoved = moved(O.maxX(), N.maxX());
    const bool leftMoved = moved(O.minX(), N.minX());
    const bool bottomMoved = moved(O.maxY(), N.maxY());
    const bool topMoved = moved(O.minY(), N.minY());

    std::vector<AdjustedSiblingFrame> result;
    for (const auto& candidate : siblings) {
        const Rect& S = candidate.frame;
        double x = S.minX();
        double width = S.width();
        double y = S.minY();
        double height = S.height();
        bool changed = false;

        // Side by side: enough of the two heights overlap.
        const double verticalOverlap = std::min(S.maxY(), O.maxY()) - std::max(O.minY(), S.minY());
        if (verticalOverlap >= kOverlapShare * std::min(S.height(), O.height())) {
            if (rightMoved && std::abs(S.minX() - (O.maxX() + g)) <= t) {
                const double newX = N.maxX() + g;
                const double newWidth = S.maxX() - newX;  // the neighbour keeps its far edge
                if (newWidth >= minWidth) {
                    x = newX;
                    width = newWidth;
                    changed = true;
                }
            } else if (leftMoved && std::abs(S.maxX() + g - O.minX()) <= t) {
                const double newWidth = N.minX() - g - S.minX();
                if (newWidth >= minWidth) {
                    width = newWidth;
                    changed = true;
                }
            }
        }

        // One above the other: enough of the two widths overlap (judged on the frame before the resize).
        const double horizontalOverlap = std::min(S.maxX(), O.maxX()) - std::max(O.minX(), S.minX());
        if (horizontalOverlap >= kOverlapShare * std::min(S.width(), O.width())) {
            if (bottomMoved && std::abs(S.minY() - (O.maxY() + g)) <= t) {
                const double newY = N.maxY() + g;
                const double newHeight = S.maxY() - newY;
                if (newHeight >= minHeight) {
                    y = newY;
                    height = newHeight;
                    changed = true;
                }
            } else if (topMoved && std::abs(S.maxY() + g - O.minY()) <= t) {
                const double newHeight = N.minY() - g - S.minY();
                if (newHeight >= minHeight) {
                    height = newHeight;
                    changed = true;
                }
            }
        }

        if (changed) result.push_back({candidate.id, {{x, y}, {width, height}}});
    }
    return result;
}

}  // namespace cvn::MagneticResizeGeometry
