#pragma once
// Modifier-drag move and resize: while the user holds a configured modifier combination and moves the pointer
// without a button, the window under the pointer follows; one combination moves it, the other resizes it from the
// corner nearest the pointer, and the neighbours docked against its moving edges (side by side across the gap) give
// way so the arrangement stays closed.
//
// MagneticResizeGeometry is the arithmetic: pure, frames in event space (y grows downwards, so the largest y is the
// bottom edge). MagneticResizeEngine holds the session and writes through the shared window manager; it records no
// undo frames. Its calls come from the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Models/WindowSnapConfig.hpp"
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

// One modifier-held move or resize, from the first pointer move that matched a combination to the first that no
// longer matches either.
struct ModifierDragSession {
    struct Move {
        bool operator==(const Move&) const = default;
    };
    struct Resize {
        HorizontalEdge horizontalEdge = HorizontalEdge::right;
        VerticalEdge verticalEdge = VerticalEdge::bottom;
        bool operator==(const Resize&) const = default;
    };
    using Mode = std::variant<Move, Resize>;

    AccessibilityElement window;
    Mode mode = Move{};
    Point startCGPoint;  // event space
    Rect startAXFrame;   // event space
    // The neighbour candidates with their frames at the start, gathered once; empty for a move.
    std::vector<VisibleWindow> siblings;
};

class MagneticResizeEngine {
public:
    explicit MagneticResizeEngine(AXWindowManager& windowManager) : windowManager_(windowManager) {}

    // One pointer move without a button, in event space, with the event's flag word. Starts a session on the window
    // under the pointer (moving nothing yet), continues one from the frames at its start, or ends it.
    void handleMouseMoved(Point cgPoint, std::uint64_t flags, const WindowSnapConfig& config);

    std::optional<ModifierDragSession> activeModifierSession() const;

private:
    struct State {
        // Shared so a pointer move copies a pointer, not the neighbour list.
        std::shared_ptr<const ModifierDragSession> session;
    };

    std::shared_ptr<const ModifierDragSession> startSession(Point cgPoint, bool resize, const WindowSnapConfig& config);
    void continueSession(const ModifierDragSession& session, Point cgPoint, const WindowSnapConfig& config);

    AXWindowManager& windowManager_;
    Guarded<State> state_;
};

}  // namespace cvn
