#pragma once
// A grid of cards whose number of columns follows the width: as many columns of at least the minimum width as fit
// (never fewer than one), sharing the width equally, filled row by row in order. Each row is as high as its tallest
// item at the column width.

#include <QLayout>
#include <QList>

namespace cvn {

class AdaptiveGridLayout : public QLayout {
    Q_OBJECT

public:
    explicit AdaptiveGridLayout(int minimumColumnWidth, int spacing = 12, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    int minimumColumnWidth() const { return minimumColumnWidth_; }
    // How many columns a width gives.
    int columnsFor(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in the rectangle (or only measures); the height used.
    int arrange(const QRect& rect, bool apply) const;

    int minimumColumnWidth_;
    int gap_;
    QList<QLayoutItem*> items_;
};

}  // namespace cvn
