#pragma once
// The program's own region selector: a frameless window over the whole desktop (every monitor) showing a still
// picture of it. The user drags out a rectangle with the left button; releasing ends the selection, a click
// without a drag starts over, Escape cancels. The window holds the keyboard and pointer while it is up, so the
// keys reach it even though no window manager focuses it.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

class QTimer;

namespace cvn {

class RegionSelector final : public QWidget {
    Q_OBJECT

public:
    // `still` is the desktop as it was, in device pixels, covering `desktop` (logical coordinates).
    RegionSelector(QImage still, QRect desktop);
    ~RegionSelector() override;

    // Shows the window over the desktop and takes the keyboard and pointer.
    void start();

    // The region of the still picture a selection between two points covers, in device pixels.
    static QRect pixelRegion(QPoint from, QPoint to, qreal devicePixelRatio);

signals:
    // The selected part of the still picture; emitted once, then the window is done.
    void selected(QImage region);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void grabInput();
    // Device pixels of the still picture per logical pixel of the window.
    qreal pixelRatio() const;
    void finish();

    QImage still_;
    QRect desktop_;
    std::optional<QPoint> anchor_;
    QPoint current_;
    QTimer* grabRetry_;
    int grabAttempts_ = 0;
    bool done_ = false;
};

}  // namespace cvn
