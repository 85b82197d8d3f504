#include "Corvane/Panels/SnapPreviewOverlayView.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

constexpr double kInset = 3, kRadius = 16, kOutline = 2.2, kShapedOutline = 3;
constexpr double kBadgePaddingX = 14, kBadgePaddingY = 8, kBadgeSpacing = 8, kSymbolPoints = 15;
constexpr const char* kSymbol = "macwindow.on.rectangle";

QColor blend(QColor base, QColor top, double opacity) {
    auto mix = [&](int b, int t) { return static_cast<int>(b + (t - b) * opacity + 0.5); };
    return QColor(mix(base.red(), top.red()), mix(base.green(), top.green()), mix(base.blue(), top.blue()));
}

}  // namespace

SnapPreviewOverlayView::SnapPreviewOverlayView(SnapPreview& preview, PanelWindowSystem& windowSystem,
                                               PanelStack& stack)
    : FloatingPanel(preview.panel(), windowSystem, stack,
                    {.type = PanelWindowType::utility, .input = Input::passThrough}),
      preview_(preview) {
    setObjectName("corvane-snap-preview");
}

void SnapPreviewOverlayView::paintPanel(QPainter& painter, const Look& look) const {
    const bool dark = look.scheme == ColorScheme::dark;
    const QColor surface = CVNTheme::surfaceBackground(look.scheme);
    const QRectF area = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    if (area.width() <= 0 || area.height() <= 0) return;

    // The target: tinted over a translucent stand-in for the blur, or only its outline where nothing may be
    // translucent.
    const double outlineWidth = look.translucent ? kOutline : kShapedOutline;
    const QRectF outlined = area.adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
    const QPainterPath target = continuousRoundedRect(outlined, kRadius);
    if (look.translucent) {
        painter.fillPath(target, withOpacity(dark ? QColor(0x1C, 0x1F, 0x26) : QColor(Qt::white), 0.22));
        painter.fillPath(target, withOpacity(CVNTheme::indigo(), 0.18));
    }
    painter.setPen(QPen(QBrush(CVNTheme::brandGradient(area)), outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(target);

    // The caption badge, as wide as its row but no wider than the target.
    const QFont titleFont = kitFont(14, FontWeight::semibold);
    const QFontMetricsF metrics(titleFont);
    const double symbolSide = SymbolIcons::side(kSymbolPoints);
    const double room = std::max(0.0, area.width() - 2 * kBadgePaddingX - symbolSide - kBadgeSpacing - 16);
    QString title = QString::fromStdString(preview_.title());
    if (metrics.horizontalAdvance(title) > room) title = metrics.elidedText(title, Qt::ElideMiddle, room);
    const double rowHeight = std::max(symbolSide, metrics.height());
    const QSizeF badgeSize(2 * kBadgePaddingX + symbolSide + kBadgeSpacing + metrics.horizontalAdvance(title),
                           2 * kBadgePaddingY + rowHeight);
    const QRectF badge(area.center() - QPointF(badgeSize.width() / 2, badgeSize.height() / 2), badgeSize);
    const QPainterPath capsule = continuousRoundedRect(badge, badge.height() / 2);
    if (look.translucent) {
        painter.fillPath(capsule, withOpacity(dark ? QColor(0x1C, 0x1F, 0x26) : QColor(Qt::white), 0.78));
        painter.setPen(QPen(withOpacity(Qt::white, 0.22), 1));
    } else {
        painter.fillPath(capsule, surface);
        painter.setPen(QPen(blend(surface, Qt::white, 0.22), 1));
    }
    painter.drawPath(continuousRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), badge.height() / 2 - 0.5));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF symbolBox(badge.left() + kBadgePaddingX, badge.center().y() - symbolSide / 2, symbolSide,
                           symbolSide);
    SymbolIcons::paint(painter, symbolBox, kSymbol, QBrush(CVNTheme::cyan()), FontWeight::semibold);
    painter.restore();
    painter.setFont(titleFont);
    painter.setPen(CVNTheme::primaryLabel(look.scheme));
    const double textLeft = symbolBox.right() + kBadgeSpacing;
    painter.drawText(QPointF(textLeft, badge.center().y() - metrics.height() / 2 + metrics.ascent()), title);
}

}  // namespace cvn
