#pragma once
// A row of mutually exclusive choices on one rounded track, the chosen one raised on a lighter pill. Each segment
// is a button of its own (a screen reader reads its text and whether it is chosen; Tab reaches it, Space chooses
// it); the left and right arrow keys move the choice. It keeps only which segment shows as chosen: the owner
// decides, and shows its value again through setCurrentIndex.

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace cvn {

class SegmentedControl : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedControl(const QStringList& segments, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(segments_.size()); }
    QAbstractButton* segment(int index) const;
    // The segment shown as chosen; -1 for none. Setting it tells no one.
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    // New texts for the segments (a change of language); as many as there are segments.
    void setSegmentTexts(const QStringList& segments);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The track and the chosen pill, in the widget's coordinates (for tests and pictures).
    QRectF trackRect() const;
    QRectF pillRect() const;
    QColor trackColor() const;
    QColor pillColor() const;

signals:
    // The user chose a segment (a click, Space, an arrow key); it shows as chosen already.
    void segmentChosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Segment;
    void choose(int index);
    void layoutSegments();

    std::vector<Segment*> segments_;
    int current_ = -1;
};

}  // namespace cvn
