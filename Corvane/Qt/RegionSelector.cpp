#include "Corvane/Qt/RegionSelector.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

namespace cvn {

namespace {

constexpr int kGrabRetryMilliseconds = 10;
constexpr int kGrabAttempts = 200;  // two seconds for the window to be mapped
const QColor kShade(0, 0, 0, 120);
const QColor kEdge(255, 255, 255);
const QColor kLabelBackground(0, 0, 0, 170);

}  // namespace

RegionSelector::RegionSelector(QImage still, QRect desktop)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      still_(std::move(still)),
      desktop_(desktop),
      grabRetry_(new QTimer(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(desktop_);
    grabRetry_->setInterval(kGrabRetryMilliseconds);
    connect(grabRetry_, &QTimer::timeout, this, &RegionSelector::grabInput);
}

RegionSelector::~RegionSelector() {
    if (QWindow* window = windowHandle()) {
        window->setKeyboardGrabEnabled(false);
        window->setMouseGrabEnabled(false);
    }
}

void RegionSelector::start() {
    show();
    raise();
    activateWindow();
    setFocus();
    grabInput();
}

void RegionSelector::grabInput() {
    QWindow* window = windowHandle();
    // A grab fails until the window is viewable: try again shortly.
    bool grabbed =
        window && window->isExposed() && window->setKeyboardGrabEnabled(true) && window->setMouseGrabEnabled(true);
    if (grabbed || done_ || ++grabAttempts_ >= kGrabAttempts) {
        grabRetry_->stop();
    } else if (!grabRetry_->isActive()) {
        grabRetry_->start();
    }
}

QRect RegionSelector::pixelRegion(QPoint from, QPoint to, qreal devicePixelRatio) {
    auto scale = [devicePixelRatio](int v) { return static_cast<int>(std::lround(v * devicePixelRatio)); };
    int left = scale(std::min(from.x(), to.x())), right = scale(std::max(from.x(), to.x()));
    int top = scale(std::min(from.y(), to.y())), bottom = scale(std::max(from.y(), to.y()));
    return QRect(left, top, right - left, bottom - top);
}

qreal RegionSelector::pixelRatio() const {
    return still_.width() / static_cast<qreal>(std::max(1, desktop_.width()));
}

void RegionSelector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), still_);
    QRect selection = anchor_ ? pixelRegion(*anchor_, current_, 1.0) : QRect();
    QPainterPath shade;
    shade.addRect(rect());
    if (anchor_) {
        QPainterPath hole;
        hole.addRect(selection);
        shade = shade.subtracted(hole);
    }
    painter.fillPath(shade, kShade);
    if (!anchor_) return;

    QRect region = pixelRegion(*anchor_, current_, pixelRatio());
    painter.setPen(QPen(kEdge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(selection.adjusted(-1, -1, 0, 0));

    // The size in the picture's pixels, below the selection (above it at the bottom of the screen).
    QString size = QStringLiteral("%1 × %2").arg(region.width()).arg(region.height());
    QFontMetrics metrics(font());
    QRect label = metrics.boundingRect(size).adjusted(-6, -3, 6, 3);
    label.moveTopLeft(selection.bottomLeft() + QPoint(0, 6));
    if (label.bottom() > height()) label.moveBottomLeft(selection.topLeft() - QPoint(0, 6));
    label.moveLeft(std::clamp(label.left(), 0, std::max(0, width() - label.width())));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLabelBackground);
    painter.drawRoundedRect(label, 4, 4);
    painter.setPen(kEdge);
    painter.drawText(label, Qt::AlignCenter, size);
}

void RegionSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || done_) return;
    anchor_ = event->position().toPoint();
    current_ = *anchor_;
    update();
}

void RegionSelector::mouseMoveEvent(QMouseEvent* event) {
    if (!anchor_ || done_) return;
    current_ = event->position().toPoint();
    update();
}

void RegionSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !anchor_ || done_) return;
    current_ = event->position().toPoint();
    finish();
}

void RegionSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || done_) return QWidget::keyPressEvent(event);
    done_ = true;
    hide();
    emit cancelled();
}

void RegionSelector::finish() {
    QRect region = pixelRegion(*anchor_, current_, pixelRatio()).intersected(still_.rect());
    if (region.isEmpty()) {
        // A click, not a drag: wait for one.
        anchor_.reset();
        update();
        return;
    }
    done_ = true;
    hide();
    emit selected(still_.copy(region));
}

}  // namespace cvn
