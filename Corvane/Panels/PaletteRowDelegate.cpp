#include "Corvane/Panels/PaletteRowDelegate.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

constexpr double kPaddingX = 12, kPaddingY = 8, kSpacing = 12, kIconColumn = 24, kLineSpacing = 2;
constexpr double kRadius = 8, kBadgePaddingX = 7, kBadgePaddingY = 3, kIconPoints = 15;

QFont titleFont() { return kitFont(13, FontWeight::semibold); }
QFont subtitleFont() { return kitFont(11); }
QFont badgeFont() { return kitFont(10, FontWeight::semibold, true); }

QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

PaletteRowDelegate::PaletteRowDelegate(const QuickPalette& palette, QObject* parent)
    : QStyledItemDelegate(parent), palette_(palette) {}

int PaletteRowDelegate::rowHeight() {
    const QFontMetricsF title(titleFont()), subtitle(subtitleFont());
    return static_cast<int>(std::ceil(2 * kPaddingY + title.height() + kLineSpacing + subtitle.height()));
}

QSize PaletteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight()};
}

void PaletteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= palette_.results().size()) return;
    const QuickPaletteItem& item = palette_.results()[row];
    const bool selected = row == palette_.selectedIndex();
    // The panel's scheme: the list itself is transparent.
    const ColorScheme scheme = option.widget ? colorSchemeOf(*option.widget->window()) : ColorScheme::light;
    const QColor primary = CVNTheme::primaryLabel(scheme);
    const QColor foreground = selected ? QColor(Qt::white) : primary;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF area = QRectF(option.rect);
    if (selected) painter->fillPath(continuousRoundedRect(area, kRadius), CVNTheme::indigo());

    // The symbol, centred in its column.
    const double side = SymbolIcons::side(kIconPoints);
    const QRectF column(area.left() + kPaddingX, area.top(), kIconColumn, area.height());
    SymbolIcons::paint(*painter, QRectF(column.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                       item.sfSymbol, QBrush(selected ? QColor(Qt::white) : CVNTheme::indigo()));

    // The badge at the right end, then the lines in the room left.
    double right = area.right() - kPaddingX;
    if (item.badge) {
        const QFontMetricsF metrics(badgeFont());
        const QString text = qtext(*item.badge);
        const double maxWidth = area.width() / 3;
        const QString shown = metrics.horizontalAdvance(text) > maxWidth
                                  ? metrics.elidedText(text, Qt::ElideRight, maxWidth)
                                  : text;
        const QSizeF size(metrics.horizontalAdvance(shown) + 2 * kBadgePaddingX, metrics.height() + 2 * kBadgePaddingY);
        const QRectF capsule(right - size.width(), area.center().y() - size.height() / 2, size.width(), size.height());
        const QColor fill = selected ? withOpacity(Qt::white, 0.2) : withOpacity(primary, 0.08);
        painter->fillPath(continuousRoundedRect(capsule, capsule.height() / 2), fill);
        painter->setFont(badgeFont());
        painter->setPen(foreground);
        painter->drawText(capsule, Qt::AlignCenter, shown);
        right = capsule.left() - kSpacing;
    }

    const double left = column.right() + kSpacing;
    const double room = std::max(0.0, right - left);
    const QFontMetricsF title(titleFont()), subtitle(subtitleFont());
    const double top = area.top() + (area.height() - title.height() - kLineSpacing - subtitle.height()) / 2;
    painter->setFont(titleFont());
    painter->setPen(foreground);
    painter->drawText(QPointF(left, top + title.ascent()), title.elidedText(qtext(item.title), Qt::ElideRight, room));
    painter->setFont(subtitleFont());
    painter->setPen(selected ? withOpacity(Qt::white, 0.8) : CVNTheme::secondaryLabel(scheme));
    painter->drawText(QPointF(left, top + title.height() + kLineSpacing + subtitle.ascent()),
                      subtitle.elidedText(qtext(item.subtitle), Qt::ElideRight, room));
    painter->restore();
}

}  // namespace cvn
