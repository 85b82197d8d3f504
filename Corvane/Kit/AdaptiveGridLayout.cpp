#include "Corvane/Kit/AdaptiveGridLayout.hpp"

#include <QWidget>
#include <algorithm>

namespace cvn {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int spacing, QWidget* parent)
    : QLayout(parent), minimumColumnWidth_(std::max(1, minimumColumnWidth)), gap_(std::max(0, spacing)) {
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

int AdaptiveGridLayout::columnsFor(int width) const {
    return std::max(1, (width + gap_) / (minimumColumnWidth_ + gap_));
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

int AdaptiveGridLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGridLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const int width = minimumColumnWidth_ * 2 + gap_ + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize AdaptiveGridLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    const int width = minimumColumnWidth_ + m.left() + m.right();
    return {width, heightForWidth(width)};
}

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const {
    const QRect inner = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) shown.append(item);
    if (shown.isEmpty()) return 0;
    const int columns = columnsFor(inner.width());
    // The width left after the gaps, shared out; the first columns take the odd pixels.
    const int free = std::max(0, inner.width() - gap_ * (columns - 1));
    auto columnWidth = [&](int column) { return free / columns + (column < free % columns ? 1 : 0); };
    int y = inner.top();
    for (int first = 0; first < shown.size(); first += columns) {
        int rowHeight = 0;
        const int last = std::min<int>(first + columns, static_cast<int>(shown.size()));
        for (int i = first; i < last; ++i) {
            QLayoutItem* item = shown.at(i);
            const int width = columnWidth(i - first);
            const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, height);
        }
        if (apply) {
            int x = inner.left();
            for (int i = first; i < last; ++i) {
                const int width = columnWidth(i - first);
                // Cards that can grow fill the row's height; one that cannot keeps to the row's top.
                const int height = std::min(rowHeight, shown.at(i)->maximumSize().height());
                shown.at(i)->setGeometry(QRect(x, y, width, height));
                x += width + gap_;
            }
        }
        y += rowHeight + gap_;
    }
    const QMargins m = contentsMargins();
    return y - gap_ - inner.top() + m.top() + m.bottom();
}

}  // namespace cvn
