#pragma once
// The clipboard page's history list: a model over the rows the twin has read so far (more are read as the list
// scrolls to its end, through fetchMore) and a delegate that paints a row: the kind's symbol, the text's first
// line, the source and how long ago, and the pin of a pinned row.
#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

namespace cvn {

class ClipboardPageModel;

namespace HistoryRoles {
inline constexpr int id = Qt::UserRole + 1;
inline constexpr int symbol = Qt::UserRole + 2;
inline constexpr int detail = Qt::UserRole + 3;  // "Safari · 5 min ago"
inline constexpr int pinned = Qt::UserRole + 4;
inline constexpr int highlighted = Qt::UserRole + 5;
inline constexpr int swatch = Qt::UserRole + 6;  // a colour row's colour; none for other rows
}  // namespace HistoryRoles

class ClipboardHistoryListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ClipboardHistoryListModel(ClipboardPageModel& page, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Follows the twin's rows: rows added at the end arrive as inserted, any other change resets the list.
    void sync();
    // Redraws every row (their relative times, a change of language).
    void repaintAll();

private:
    ClipboardPageModel& page_;
    std::vector<std::string> ids_;
};

class ClipboardHistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 44;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace cvn
