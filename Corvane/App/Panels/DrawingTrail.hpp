#pragma once
// The drawing trail's controller and twin: while the right button draws, a line follows the pointer over the whole
// screen the stroke began on. Every point at least 3 from the last one is kept for the recogniser, however many;
// the line drawn is a copy thinned to at most 4,096 points, the first and the last among them, redrawn once per
// frame however many points came in it. The end of the stroke hands every point back and removes the trail at
// once.
//
// Points arrive in event space; the panel covers its screen's full frame.
//
// Threads: the main executor.
#include <cstddef>
#include <memory>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/PanelTwin.hpp"

namespace cvn {

class DrawingTrail final : public DrawingOverlayController, public PanelTwin {
public:
    static constexpr double kMinimumStep = 3;
    static constexpr std::size_t kMaximumDrawnPoints = 4096;
    static constexpr Size kFallbackScreen{1440, 900};

    // The executor and the screens must outlive the trail.
    DrawingTrail(Executor& executor, const ScreenProvider& screens);
    ~DrawingTrail() override;

    void beginStroke(Point point) override;
    void appendPoint(Point point) override;
    const std::vector<Point>& points() const override { return points_; }
    std::vector<Point> endStroke() override;

    // The line as drawn: at most 4,096 points from the panel's top left, in the order received.
    std::vector<Point> drawnPoints() const;
    // The full frame of the stroke's screen, window-system space.
    const Rect& activeScreenFrame() const { return activeScreenFrame_; }

private:
    std::vector<Point> points_;
    Rect activeScreenFrame_;
    double primaryHeight_ = 0;
};

// Evenly spread indices into a list of `count` items, at most `limit` of them, the first and the last among them.
std::vector<std::size_t> thinnedIndices(std::size_t count, std::size_t limit);

}  // namespace cvn
