#pragma once
// A horizontal slider over whole ticks, drawn as an indigo track with a white knob. Its value is the tick divided
// by a whole scale, so every stop is the exact decimal it names: a fraction of 0.05 to 0.95 by 0.05 is ticks 5 to 95
// by 5 at scale 100; a delay of 50 to 3000 ms by 50 is ticks 50 to 3000 by 50 at scale 1. The owner shows its value
// through setCurrentValue, which tells no one; the user's moves (dragging, a press on the track, the arrow and page
// keys) come out as valueEdited, already on a stop.

#include <QSlider>

namespace cvn {

class SteppedSlider : public QSlider {
    Q_OBJECT

public:
    // Ticks from `firstTick` to `lastTick`, each `stepTicks` apart, worth tick ÷ scale; the accessible name is
    // what a screen reader says of the slider.
    SteppedSlider(int firstTick, int lastTick, int stepTicks, double scale, const QString& accessibleName,
                  QWidget* parent = nullptr);

    double scale() const { return scale_; }
    // The stop's value: tick ÷ scale.
    double valueOfTick(int tick) const { return tick / scale_; }
    // The stop nearest a value, within the range; a value that is not a number shows the first stop.
    int tickFor(double value) const;
    double currentValue() const { return valueOfTick(QSlider::value()); }
    // Shows the stop nearest the value. Tells no one.
    void setCurrentValue(double value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the knob is drawn, in the widget's coordinates.
    QRectF knobRect() const;

signals:
    // The user moved the slider to a stop; its value.
    void valueEdited(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The tick at a horizontal position on the track.
    int tickAt(double x) const;
    double scale_;
};

}  // namespace cvn
