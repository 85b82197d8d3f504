#include "CVNKit/Actions/Windows/MagneticResizeEngine.hpp"

#include <algorithm>
#include <cmath>

#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn {

namespace MagneticResizeGeometry {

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

}  // namespace MagneticResizeGeometry

void MagneticResizeEngine::handleMouseMoved(Point cgPoint, std::uint64_t flags, const WindowSnapConfig& config) {
    // Exactly the configured keys: an extra or a missing one is no match.
    const CVNModifierFlags held = CVNModifierFlags::fromCGEventFlags(flags);
    const bool moveMatch = config.modifierMoveEnabled && held == config.modifierMoveFlags;
    const bool resizeMatch = config.modifierResizeEnabled && held == config.modifierResizeFlags;
    if (!moveMatch && !resizeMatch) {
        state_.withLock([](State& s) { s.session.reset(); });
        return;
    }

    auto session = state_.withLock([](const State& s) { return s.session; });
    if (session) {
        // The session keeps the mode it started with, whichever combination is held now.
        continueSession(*session, cgPoint, config);
        return;
    }
    // Resize wins when both combinations are the same keys.
    if (auto started = startSession(cgPoint, resizeMatch, config))
        state_.withLock([&](State& s) { s.session = std::move(started); });
}

std::optional<ModifierDragSession> MagneticResizeEngine::activeModifierSession() const {
    auto session = state_.withLock([](const State& s) { return s.session; });
    if (!session) return std::nullopt;
    return *session;
}

std::shared_ptr<const ModifierDragSession> MagneticResizeEngine::startSession(Point cgPoint, bool resize,
                                                                              const WindowSnapConfig& config) {
    auto window = windowManager_.windowUnderCursor(cgPoint);
    if (!window) return nullptr;
    auto frame = windowManager_.axFrame(*window);
    if (!frame) return nullptr;
    if (!windowManager_.isWindowDraggableOrMovable(*window)) return nullptr;

    auto session = std::make_shared<ModifierDragSession>();
    session->window = *window;
    session->startCGPoint = cgPoint;
    session->startAXFrame = *frame;
    if (resize) {
        const Point middle = ScreenCoordinateConverter::centre(*frame);
        session->mode =
            ModifierDragSession::Resize{cgPoint.x >= middle.x ? HorizontalEdge::right : HorizontalEdge::left,
                                        cgPoint.y >= middle.y ? VerticalEdge::bottom : VerticalEdge::top};
        // Gathered once: a pointer move of a running session never lists windows.
        if (config.magneticSiblingResizeEnabled)
            session->siblings = windowManager_.visibleStandardWindows(window->hash());
    }
    return session;
}

void MagneticResizeEngine::continueSession(const ModifierDragSession& session, Point cgPoint,
                                           const WindowSnapConfig& config) {
    // Every frame comes from the frames at the start, never from the previous move's result.
    const double dx = cgPoint.x - session.startCGPoint.x;
    const double dy = cgPoint.y - session.startCGPoint.y;
    const Rect& start = session.startAXFrame;
    const auto* resize = std::get_if<ModifierDragSession::Resize>(&session.mode);
    if (!resize) {
        (void)windowManager_.setAXFrame({{start.minX() + dx, start.minY() + dy}, start.size}, session.window);
        return;
    }

    const Rect resized =
        MagneticResizeGeometry::resizedFrame(start, resize->horizontalEdge, resize->verticalEdge, dx, dy);
    (void)windowManager_.setAXFrame(resized, session.window);
    if (!config.magneticSiblingResizeEnabled || session.siblings.empty()) return;

    std::vector<SiblingWindowCandidate> candidates;
    candidates.reserve(session.siblings.size());
    for (const auto& sibling : session.siblings) candidates.push_back({sibling.hash, sibling.axFrame});
    const auto adjusted =
        MagneticResizeGeometry::computeAdjustedSiblings(start, resized, candidates, std::max(config.gapPadding, 0.0));
    // The result keeps the input order, so one pass over the neighbours finds each element.
    auto sibling = session.siblings.begin();
    for (const auto& change : adjusted) {
        while (sibling != session.siblings.end() && sibling->hash != change.id) ++sibling;
        if (sibling == session.siblings.end()) break;
        (void)windowManager_.setAXFrame(change.frame, sibling->element);
    }
}

}  // namespace cvn
