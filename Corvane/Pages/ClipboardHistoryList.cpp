#include "Corvane/Pages/ClipboardHistoryList.hpp"

#include <QDateTime>
#include <QPainter>
#include <chrono>

#include "Corvane/App/Pages/ClipboardPageModel.hpp"
#include "Corvane/App/Pages/RelativeTime.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

QString firstLine(const std::string& text) {
    QString line = qtString(text).section(QLatin1Char('\n'), 0, 0).trimmed();
    return line.isEmpty() ? QStringLiteral(" ") : line;
}

Date wallClockNow() {
    return Date{} + std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch());
}

}  // namespace

ClipboardHistoryListModel::ClipboardHistoryListModel(ClipboardPageModel& page, QObject* parent)
    : QAbstractListModel(parent), page_(page) {
    sync();
}

int ClipboardHistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

QVariant ClipboardHistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = page_.historyRow(static_cast<std::size_t>(index.row()));
    switch (role) {
        case Qt::DisplayRole: return firstLine(row.text);
        case Qt::AccessibleTextRole: {
            QString text = qtString(row.kindName) + QStringLiteral(", ") + firstLine(row.text);
            if (row.isPinned) text += QStringLiteral(", ") + qtString(page_.t("clipboard.pinned"));
            return text;
        }
        case HistoryRoles::id: return qtString(row.id);
        case HistoryRoles::symbol: return qtString(row.symbol);
        case HistoryRoles::detail: {
            QString when = qtString(relativeTime(row.createdAt, wallClockNow(), page_.language()));
            if (row.sourceAppName && !row.sourceAppName->empty())
                return qtString(*row.sourceAppName) + QStringLiteral(" · ") + when;
            return qtString(row.kindName) + QStringLiteral(" · ") + when;
        }
        case HistoryRoles::pinned: return row.isPinned;
        case HistoryRoles::swatch: return row.isColor ? QVariant(colorFromHex(row.swatchHex)) : QVariant();
        case HistoryRoles::highlighted: return page_.highlightedRow() == static_cast<std::size_t>(index.row());
        default: return {};
    }
}

bool ClipboardHistoryListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && page_.canFetchMore();
}

void ClipboardHistoryListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) page_.fetchMore();
}

void ClipboardHistoryListModel::sync() {
    std::vector<std::string> ids;
    ids.reserve(page_.entryCount());
    for (std::size_t i = 0; i < page_.entryCount(); ++i) ids.push_back(page_.historyRow(i).id);
    if (ids == ids_) return repaintAll();
    const bool appended = ids.size() > ids_.size() && std::equal(ids_.begin(), ids_.end(), ids.begin());
    if (appended) {
        beginInsertRows({}, static_cast<int>(ids_.size()), static_cast<int>(ids.size()) - 1);
        ids_ = std::move(ids);
        endInsertRows();
        return;
    }
    beginResetModel();
    ids_ = std::move(ids);
    endResetModel();
}

void ClipboardHistoryListModel::repaintAll() {
    if (!ids_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

void ClipboardHistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const ColorScheme scheme = option.widget ? colorSchemeOf(*option.widget) : ColorScheme::light;
    const QRectF box = QRectF(option.rect).adjusted(2, 2, -2, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(HistoryRoles::highlighted).toBool()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(withOpacity(CVNTheme::indigo(), 0.18));
        painter->drawRoundedRect(box, 8, 8);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(withOpacity(CVNTheme::indigo(), 0.7), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box, 8, 8);
    }
    const QColor primary = CVNTheme::primaryLabel(scheme);
    const QColor secondary = CVNTheme::secondaryLabel(scheme);
    const QRectF icon(box.left() + 8, box.center().y() - 9, 18, 18);
    if (const QVariant swatch = index.data(HistoryRoles::swatch); swatch.isValid()) {
        painter->setPen(QPen(CVNTheme::borderColor(scheme), 1));
        painter->setBrush(swatch.value<QColor>());
        painter->drawRoundedRect(icon, 4, 4);
    } else {
        SymbolIcons::paint(*painter, icon, index.data(HistoryRoles::symbol).toString().toStdString(),
                           QBrush(CVNTheme::indigo()));
    }
    double right = box.right() - 8;
    if (index.data(HistoryRoles::pinned).toBool()) {
        const QRectF pin(right - 14, box.center().y() - 7, 14, 14);
        SymbolIcons::paint(*painter, pin, "pin.fill", QBrush(CVNTheme::amber()));
        right = pin.left() - 6;
    }
    const QRectF textBox(icon.right() + 10, box.top() + 4, right - icon.right() - 10, box.height() - 8);
    QFont font = option.font;
    painter->setFont(font);
    painter->setPen(primary);
    const QRectF top(textBox.left(), textBox.top(), textBox.width(), textBox.height() / 2);
    painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, int(top.width())));
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter->setFont(font);
    painter->setPen(secondary);
    const QRectF bottom(textBox.left(), top.bottom(), textBox.width(), textBox.height() / 2);
    painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(HistoryRoles::detail).toString(), Qt::ElideRight,
                                                        int(bottom.width())));
    painter->restore();
}

QSize ClipboardHistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 200, kRowHeight};
}

}  // namespace cvn
