#include "Corvane/Panels/DrawerShelfView.hpp"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/ListAdapter.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

constexpr int kChipPaddingX = 8, kChipSpacing = 5, kListPadding = 10, kLongestName = 180;
constexpr double kSymbolPoints = 11, kRadius = 12, kBorder = 1.2, kDash = 5;
constexpr const char* kChipSymbol = "doc.fill";
constexpr const char* kCrossSymbol = "xmark.circle.fill";
constexpr const char* kHintSymbol = "tray.and.arrow.down.fill";

QFont nameFont() { return kitFont(11, FontWeight::medium); }

QString nameOf(const QModelIndex& index) {
    return index.data(Qt::DisplayRole).toString();
}

int nameWidth(const QString& name) {
    return static_cast<int>(std::ceil(std::min<double>(QFontMetricsF(nameFont()).horizontalAdvance(name),
                                                       kLongestName)));
}

}  // namespace

// --- the chips ---

QRect ShelfChipDelegate::chipRect(const QRect& row) {
    return QRect(row.left(), row.center().y() - kHeight / 2, row.width() - kGap, kHeight);
}

QRect ShelfChipDelegate::crossRect(const QRect& row) {
    const QRect chip = chipRect(row);
    const int side = SymbolIcons::side(kSymbolPoints);
    return QRect(chip.right() + 1 - kChipPaddingX - side, chip.center().y() - side / 2, side, side);
}

QSize ShelfChipDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int side = SymbolIcons::side(kSymbolPoints);
    const int width = kChipPaddingX + side + kChipSpacing + nameWidth(nameOf(index)) + kChipSpacing + side +
                      kChipPaddingX;
    return QSize(width + kGap, DrawerShelfView::kHeight);
}

void ShelfChipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRect chip = chipRect(option.rect);
    painter->fillPath(continuousRoundedRect(QRectF(chip), chip.height() / 2.0), withOpacity(Qt::white, 0.12));

    const int side = SymbolIcons::side(kSymbolPoints);
    const QRectF symbol(chip.left() + kChipPaddingX, chip.center().y() - side / 2.0 + 0.5, side, side);
    SymbolIcons::paint(*painter, symbol, kChipSymbol, QBrush(CVNTheme::cyan()));

    const QFontMetricsF metrics(nameFont());
    const QString name = metrics.elidedText(nameOf(index), Qt::ElideMiddle, kLongestName);
    painter->setFont(nameFont());
    painter->setPen(Qt::white);
    const double textLeft = symbol.right() + kChipSpacing;
    painter->drawText(QPointF(textLeft, chip.center().y() + 0.5 - metrics.height() / 2 + metrics.ascent()), name);

    SymbolIcons::paint(*painter, QRectF(crossRect(option.rect)), kCrossSymbol, QBrush(withOpacity(Qt::white, 0.6)));
    painter->restore();
}

ShelfChipList::ShelfChipList(TopEdgeDrawer& drawer, QWidget* parent) : QListView(parent), drawer_(drawer) {
    setObjectName("drawer-chips");
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The shelf behind the list takes the drops and draws the background.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    setItemDelegate(new ShelfChipDelegate(this));

    const ShelfStore& shelf = drawer_.shelf();
    adapter_ = std::make_unique<ListAdapter>(
        drawer_.shelf().files(), [&shelf, &drawer](std::size_t row, int role) -> QVariant {
            const std::string& url = shelf.files()[row];
            switch (role) {
                case Qt::DisplayRole:
                case Qt::AccessibleTextRole:
                    return QString::fromStdString(ShelfStore::displayName(url));
                case Qt::ToolTipRole:
                    return QUrl(QString::fromStdString(url)).toDisplayString(QUrl::PreferLocalFile);
                case Qt::AccessibleDescriptionRole:
                    return QString::fromStdString(drawer.language().t("drawer.chipHint"));
                case Qt::UserRole:
                    return QString::fromStdString(url);
                default:
                    return {};
            }
        });
    setModel(adapter_.get());
}

ShelfChipList::~ShelfChipList() {
    // The view lets go of the adapter before the adapter goes.
    setModel(nullptr);
}

std::unique_ptr<QMimeData> ShelfChipList::mimeDataFor(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= drawer_.shelf().files().size()) return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl(QString::fromStdString(drawer_.shelf().files()[static_cast<std::size_t>(row)]))});
    return data;
}

QRect ShelfChipList::chipRect(int row) const {
    const QModelIndex index = model()->index(row, 0);
    return index.isValid() ? ShelfChipDelegate::chipRect(visualRect(index)) : QRect();
}

QRect ShelfChipList::crossRect(int row) const {
    const QModelIndex index = model()->index(row, 0);
    return index.isValid() ? ShelfChipDelegate::crossRect(visualRect(index)) : QRect();
}

void ShelfChipList::mousePressEvent(QMouseEvent* event) {
    pressed_ = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || !ShelfChipDelegate::chipRect(visualRect(index)).contains(at)) return;
    pressed_ = index;
    pressedAt_ = at;
    pressedOnCross_ = ShelfChipDelegate::crossRect(visualRect(index)).adjusted(-3, -3, 3, 3).contains(at);
}

void ShelfChipList::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_.isValid() || pressedOnCross_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    std::unique_ptr<QMimeData> data = mimeDataFor(pressed_.row());
    pressed_ = QPersistentModelIndex();
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    // The receiver may link or copy; nothing here moves or deletes the file.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

void ShelfChipList::mouseReleaseEvent(QMouseEvent* event) {
    const QPersistentModelIndex pressed = std::exchange(pressed_, QPersistentModelIndex());
    if (event->button() != Qt::LeftButton || !pressed.isValid() || !pressedOnCross_) return;
    const QRect cross = ShelfChipDelegate::crossRect(visualRect(pressed)).adjusted(-3, -3, 3, 3);
    if (!cross.contains(event->position().toPoint())) return;
    const std::string url = pressed.data(Qt::UserRole).toString().toStdString();
    drawer_.shelf().remove(url);
}

void ShelfChipList::wheelEvent(QWheelEvent* event) {
    // One row of chips: either wheel scrolls it sideways.
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
    event->accept();
}

// --- the shelf ---

DrawerShelfView::DrawerShelfView(TopEdgeDrawer& drawer, QWidget* parent)
    : QWidget(parent), drawer_(drawer), chips_(new ShelfChipList(drawer, this)) {
    setObjectName("drawer-shelf");
    setFixedHeight(kHeight);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    shelfObserver_ = drawer_.shelf().observe([this](ShelfChange change) {
        if (change == ShelfChange::files) filesChanged();
    });
    filesChanged();
    refreshTexts();
}

DrawerShelfView::~DrawerShelfView() = default;

void DrawerShelfView::refreshTexts() {
    const LanguageManager& language = drawer_.language();
    setAccessibleName(QString::fromStdString(language.t("drawer.shelf")));
    setAccessibleDescription(QString::fromStdString(language.t("drawer.dropHint")));
    chips_->setAccessibleName(QString::fromStdString(language.t("drawer.shelf")));
}

bool DrawerShelfView::showsHint() const {
    return drawer_.shelf().files().size() == 0;
}

void DrawerShelfView::filesChanged() {
    chips_->setVisible(!showsHint());
    update();
}

std::vector<std::string> DrawerShelfView::fileUrls(const QMimeData& data) {
    std::vector<std::string> urls;
    if (!data.hasFormat("text/uri-list")) return urls;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        std::string text = url.toString(QUrl::FullyEncoded).toStdString();
        if (ShelfStore::isFileUrl(text)) urls.push_back(std::move(text));
    }
    return urls;
}

bool DrawerShelfView::accept(QDropEvent* event) {
    if (!event->mimeData() || fileUrls(*event->mimeData()).empty()) return false;
    const Qt::DropActions offered = event->possibleActions();
    if (offered & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else if (offered & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else
        return false;  // a move only: the source would delete what it dropped
    event->accept();
    return true;
}

void DrawerShelfView::dragEnterEvent(QDragEnterEvent* event) {
    if (!accept(event)) {
        event->ignore();
        return;
    }
    drawer_.setFileDragOver(true);
}

void DrawerShelfView::dragMoveEvent(QDragMoveEvent* event) {
    if (!accept(event)) event->ignore();
}

void DrawerShelfView::dragLeaveEvent(QDragLeaveEvent*) {
    drawer_.setFileDragOver(false);
}

void DrawerShelfView::dropEvent(QDropEvent* event) {
    if (!accept(event)) {
        event->ignore();
        drawer_.setFileDragOver(false);
        return;
    }
    drawer_.shelf().drop(fileUrls(*event->mimeData()));
    drawer_.setFileDragOver(false);
}

void DrawerShelfView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chips_->setGeometry(kListPadding, 0, std::max(0, width() - 2 * kListPadding), kHeight);
}

void DrawerShelfView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool targeted = drawer_.isFileDragOver();
    const QRectF area = QRectF(rect());
    const QPainterPath shape = continuousRoundedRect(area, kRadius);
    painter.fillPath(shape, targeted ? withOpacity(CVNTheme::indigo(), 0.28) : withOpacity(Qt::white, 0.06));

    // The border lies inside the shape: its path runs half a line width in from the edge.
    QPen pen(targeted ? CVNTheme::cyan() : withOpacity(Qt::white, 0.22), kBorder, Qt::SolidLine, Qt::FlatCap,
             Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (showsHint()) pen.setDashPattern({kDash / kBorder, kDash / kBorder});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF inside = area.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    painter.drawPath(continuousRoundedRect(inside, kRadius - kBorder / 2));

    if (!showsHint()) return;
    const QFont font = kitFont(11, FontWeight::medium);
    const QFontMetricsF metrics(font);
    const QString hint = QString::fromStdString(drawer_.language().t("drawer.dropHint"));
    const int side = SymbolIcons::side(11);
    const double spacing = 6;
    const double room = std::max(0.0, area.width() - 24 - side - spacing);
    const QString shown = metrics.elidedText(hint, Qt::ElideRight, room);
    const double width = side + spacing + metrics.horizontalAdvance(shown);
    const double left = area.center().x() - width / 2;
    const QColor ink = withOpacity(Qt::white, 0.65);
    SymbolIcons::paint(painter, QRectF(left, area.center().y() - side / 2.0, side, side), kHintSymbol, QBrush(ink));
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QPointF(left + side + spacing, area.center().y() - metrics.height() / 2 + metrics.ascent()),
                     shown);
}

}  // namespace cvn
