#pragma once
// The drawing trail: the stroke so far as a band 6 wide shaded from indigo at its first point to cyan at its last,
// with a white core, over the whole screen it began on. It draws the twin's thinned copy of the points, once per
// frame.
#include <QPointF>
#include <vector>

#include "Corvane/App/Panels/DrawingTrail.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"

namespace cvn {

class DrawingTrailView final : public FloatingPanel {
    Q_OBJECT

public:
    // The trail, window system and stack must outlive the view.
    DrawingTrailView(DrawingTrail& trail, PanelWindowSystem& windowSystem, PanelStack& stack);

    // The points drawn now, from the panel's top left.
    const std::vector<QPointF>& drawnPoints() const { return points_; }

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;
    QRect drawnBounds() const override { return bounds_; }
    void contentChanged() override;

private:
    DrawingTrail& trail_;
    std::vector<QPointF> points_;
    QRect bounds_;
};

}  // namespace cvn
