#pragma once
// The drawer's shelf: the 58-high drop target at its bottom and the chips of the files parked on it.
//
// Only drags that carry file URLs (text/uri-list with file: URLs) are taken: text, pictures and web links are
// refused and do not light the shelf. A file drag over it lights it (indigo fill, cyan border) and tells the
// drawer, which then stays open; the drop parks the file URLs, each once, in their order, and asks the source to
// link or copy, never to move, so no source deletes what it dropped. Nothing is opened or copied here.
//
// The chips are one horizontal list view with a painting delegate, so a thousand files dropped at once make a
// thousand rows, not a thousand widgets. A chip dragged out carries its URL (the chip stays); its cross removes it.
// With no chips the shelf shows its hint and a dashed border.
#include <QListView>
#include <QMimeData>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Panels/TopEdgeDrawer.hpp"

namespace cvn {

class ListAdapter;

// One chip: a document symbol, the file's name and the cross, on a capsule, with the gap to the next chip after it.
class ShelfChipDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kHeight = 24;
    static constexpr int kGap = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The chip's capsule and its cross in a row's rectangle.
    static QRect chipRect(const QRect& row);
    static QRect crossRect(const QRect& row);
};

class ShelfChipList final : public QListView {
    Q_OBJECT

public:
    // The drawer must outlive the list.
    ShelfChipList(TopEdgeDrawer& drawer, QWidget* parent);
    ~ShelfChipList() override;

    // What a chip carries when it is dragged out.
    std::unique_ptr<QMimeData> mimeDataFor(int row) const;
    // The chip's rectangle in the viewport; empty for no such row.
    QRect chipRect(int row) const;
    QRect crossRect(int row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TopEdgeDrawer& drawer_;
    std::unique_ptr<ListAdapter> adapter_;
    QPersistentModelIndex pressed_;
    QPoint pressedAt_;
    bool pressedOnCross_ = false;
};

class DrawerShelfView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 58;

    // The drawer must outlive the view.
    DrawerShelfView(TopEdgeDrawer& drawer, QWidget* parent);
    ~DrawerShelfView() override;

    ShelfChipList& chips() { return *chips_; }
    // The file URLs a drag carries, as text; empty when it carries none, which the shelf then refuses.
    static std::vector<std::string> fileUrls(const QMimeData& data);
    // Whether the hint and the dashed border show: no chips.
    bool showsHint() const;
    // The drawer's texts in the current language again.
    void refreshTexts();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Takes the drag when it carries files and may be linked or copied.
    bool accept(QDropEvent* event);
    void filesChanged();

    TopEdgeDrawer& drawer_;
    ShelfChipList* chips_;
    ScopedObserver shelfObserver_;
};

}  // namespace cvn
