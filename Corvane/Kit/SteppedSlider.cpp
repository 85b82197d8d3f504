#include "Corvane/Kit/SteppedSlider.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {

SteppedSlider::SteppedSlider(int firstTick, int lastTick, int stepTicks, double scale, const QString& accessibleName,
                             QWidget* parent)
    : QSlider(Qt::Horizontal, parent), scale_(scale > 0 ? scale : 1) {
    setRange(firstTick, std::max(firstTick, lastTick));
    setSingleStep(std::max(1, stepTicks));
    setPageStep(std::max(1, stepTicks) * 4);
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    // Ticks between the stops exist only for the range: a move lands on the nearest stop.
    connect(this, &QSlider::actionTriggered, this, [this](int) {
        const int snapped = tickFor(valueOfTick(sliderPosition()));
        if (snapped != sliderPosition()) setSliderPosition(snapped);
    });
    connect(this, &QSlider::valueChanged, this, [this](int tick) { emit valueEdited(valueOfTick(tick)); });
}

int SteppedSlider::tickFor(double value) const {
    if (!std::isfinite(value)) return std::isnan(value) ? minimum() : (value > 0 ? maximum() : minimum());
    const double ticks = std::clamp(value * scale_, static_cast<double>(minimum()), static_cast<double>(maximum()));
    const int step = std::max(1, singleStep());
    const double stops = std::round((ticks - minimum()) / step);
    return std::clamp(minimum() + static_cast<int>(stops) * step, minimum(), maximum());
}

void SteppedSlider::setCurrentValue(double value) {
    const QSignalBlocker quiet(this);
    setValue(tickFor(value));
}

namespace {

constexpr double kKnob = 18;
constexpr double kTrack = 4;

}  // namespace

QSize SteppedSlider::sizeHint() const {
    return {160, static_cast<int>(kKnob) + 6};
}

QSize SteppedSlider::minimumSizeHint() const {
    return {60, static_cast<int>(kKnob) + 6};
}

QRectF SteppedSlider::knobRect() const {
    const double span = std::max(1, maximum() - minimum());
    const double travel = width() - kKnob - 2;
    const double x = 1 + travel * (sliderPosition() - minimum()) / span;
    return {x, (height() - kKnob) / 2, kKnob, kKnob};
}

int SteppedSlider::tickAt(double x) const {
    const double travel = std::max(1.0, width() - kKnob - 2);
    const double fraction = std::clamp((x - 1 - kKnob / 2) / travel, 0.0, 1.0);
    return tickFor(valueOfTick(static_cast<int>(std::lround(minimum() + fraction * (maximum() - minimum())))));
}

void SteppedSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QSlider::mousePressEvent(event);
    setSliderDown(true);
    setSliderPosition(tickAt(event->position().x()));
    event->accept();
}

void SteppedSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!isSliderDown()) return QSlider::mouseMoveEvent(event);
    setSliderPosition(tickAt(event->position().x()));
    event->accept();
}

void SteppedSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!isSliderDown()) return QSlider::mouseReleaseEvent(event);
    setSliderDown(false);
    event->accept();
}

void SteppedSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(*this);
    const QRectF knob = knobRect();
    const QRectF track(kKnob / 2, (height() - kTrack) / 2, width() - kKnob, kTrack);
    p.setPen(Qt::NoPen);
    p.setBrush(scheme == ColorScheme::dark ? withOpacity(Qt::white, 0.14) : withOpacity(Qt::black, 0.1));
    p.drawRoundedRect(track, kTrack / 2, kTrack / 2);
    p.setBrush(isEnabled() ? CVNTheme::indigo() : CVNTheme::grey());
    p.drawRoundedRect(QRectF(track.left(), track.top(), knob.center().x() - track.left(), kTrack), kTrack / 2,
                      kTrack / 2);
    p.setBrush(withOpacity(Qt::black, 0.18));
    p.drawEllipse(knob.translated(0, 0.8));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(CVNTheme::indigo(), 0.7), 1.5));
        p.drawEllipse(knob.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
}

}  // namespace cvn
