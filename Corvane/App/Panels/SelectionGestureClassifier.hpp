#pragma once
// Whether a left-button release ends a selection: the second click of a double click (its pair's first press less
// than 0.42 s before this release, and less than 10 from it), or the end of a drag of 12 or more. It keeps the two
// latest presses; times are the monotonic clock's, so a suspend between two clicks never joins them.
#include <chrono>
#include <optional>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Geometry.hpp"

namespace cvn {

class SelectionGestureClassifier {
public:
    static constexpr Duration kDoubleClickWindow = std::chrono::milliseconds(420);
    static constexpr double kDoubleClickReach = 10;
    static constexpr double kDragDistance = 12;

    // A press: the latest one becomes the earlier one. Event space.
    void press(Point point, Duration now);
    bool endsSelection(Point release, Duration now) const;

    const std::optional<Point>& lastPress() const { return last_; }
    const std::optional<Point>& previousPress() const { return previous_; }

private:
    std::optional<Point> last_;
    Duration lastTime_{0};
    std::optional<Point> previous_;
    Duration previousTime_{0};
};

}  // namespace cvn
