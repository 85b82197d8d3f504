#pragma once
// One row of the quick palette's list: the item's symbol in a 24-wide column, its title (13 pt semibold) over its
// subtitle (11 pt), each on one line, and its badge in a capsule at the right end. The highlighted row is filled
// indigo with white text; the others are clear, the symbol indigo.
#include <QStyledItemDelegate>

#include "Corvane/App/Panels/QuickPalette.hpp"

namespace cvn {

class PaletteRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kSpacing = 4;

    // The palette must outlive the delegate.
    explicit PaletteRowDelegate(const QuickPalette& palette, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row's height: its padding around the two lines.
    static int rowHeight();

private:
    const QuickPalette& palette_;
};

}  // namespace cvn
