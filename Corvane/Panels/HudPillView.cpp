#include "Corvane/Panels/HudPillView.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>

#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

constexpr double kPaddingX = 14, kPaddingY = 6, kBadge = 24, kSpacing = 9, kLineSpacing = 1;

QFont titleFont() { return kitFont(12, FontWeight::semibold); }
QFont subtitleFont() { return kitFont(10); }

// Room for the text lines in a pill of the given width.
double textRoom(double pillWidth) {
    return std::max(0.0, pillWidth - kPaddingX * 2 - kBadge - kSpacing);
}

struct Lines {
    QString title;
    QString subtitle;
    double width = 0;
    double height = 0;
};

// The lines as they fit in `room`, each cut in the middle when longer.
Lines layLines(const HudContent& content, double room) {
    const QFontMetricsF title(titleFont()), subtitle(subtitleFont());
    Lines lines;
    lines.title = QString::fromStdString(content.title);
    if (title.horizontalAdvance(lines.title) > room)
        lines.title = title.elidedText(lines.title, Qt::ElideMiddle, room);
    lines.width = title.horizontalAdvance(lines.title);
    lines.height = title.height();
    if (content.showsSubtitle()) {
        lines.subtitle = QString::fromStdString(*content.subtitle);
        if (subtitle.horizontalAdvance(lines.subtitle) > room)
            lines.subtitle = subtitle.elidedText(lines.subtitle, Qt::ElideMiddle, room);
        lines.width = std::max(lines.width, subtitle.horizontalAdvance(lines.subtitle));
        lines.height += kLineSpacing + subtitle.height();
    }
    return lines;
}

// The gradient's colours at half opacity, or blended over an opaque fill where nothing may be translucent.
QLinearGradient borderGradient(const QRectF& area, const FloatingPanel::Look& look, QColor fill) {
    QLinearGradient g(area.topLeft(), area.bottomRight());
    auto stop = [&](QColor c) {
        if (look.translucent) return withOpacity(c, 0.5);
        return QColor((c.red() + fill.red()) / 2, (c.green() + fill.green()) / 2, (c.blue() + fill.blue()) / 2);
    };
    g.setColorAt(0, stop(CVNTheme::indigo()));
    g.setColorAt(1, stop(CVNTheme::cyan()));
    return g;
}

}  // namespace

HudPillView::HudPillView(HudNotice& notice, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(notice.panel(), windowSystem, stack,
                    {.type = PanelWindowType::notification, .input = Input::passThrough}),
      notice_(notice) {
    setObjectName("corvane-notice");
    notice_.setMeasure([](const HudContent& content, double maxWidth) { return measure(content, maxWidth); });
}

Size HudPillView::measure(const HudContent& content, double maxWidth) {
    const Lines lines = layLines(content, textRoom(maxWidth));
    const double width = std::ceil(kPaddingX * 2 + kBadge + kSpacing + lines.width);
    const double height = std::ceil(kPaddingY * 2 + std::max(kBadge, lines.height));
    return {std::min(width, std::floor(maxWidth)), height};
}

void HudPillView::paintPanel(QPainter& painter, const Look& look) const {
    const HudContent& content = notice_.content();
    const QRectF area = QRectF(rect());
    const bool dark = look.scheme == ColorScheme::dark;

    // The capsule: a tinted translucent fill for the material, or the opaque surface.
    const QColor surface = CVNTheme::surfaceBackground(look.scheme);
    const QColor fill = look.translucent ? withOpacity(dark ? QColor(0x1C, 0x1F, 0x26) : QColor(Qt::white), 0.84)
                                         : surface;
    const QRectF capsule = area.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = continuousRoundedRect(capsule, capsule.height() / 2);
    painter.fillPath(look.translucent ? outline : continuousRoundedRect(area, area.height() / 2), fill);
    painter.setPen(QPen(QBrush(borderGradient(capsule, look, surface)), 1));
    painter.drawPath(outline);

    // The badge.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF badge(kPaddingX, (area.height() - kBadge) / 2, kBadge, kBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CVNTheme::brandGradient(badge));
    painter.drawEllipse(badge);
    const double side = SymbolIcons::side(11);
    SymbolIcons::paint(painter, QRectF(badge.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                       content.symbol, QBrush(Qt::white), FontWeight::semibold);
    painter.restore();

    // The lines.
    const double left = kPaddingX + kBadge + kSpacing;
    const Lines lines = layLines(content, textRoom(area.width()));
    const QFontMetricsF title(titleFont()), subtitle(subtitleFont());
    double top = (area.height() - lines.height) / 2;
    painter.setFont(titleFont());
    painter.setPen(CVNTheme::primaryLabel(look.scheme));
    painter.drawText(QPointF(left, top + title.ascent()), lines.title);
    if (content.showsSubtitle()) {
        top += title.height() + kLineSpacing;
        painter.setFont(subtitleFont());
        painter.setPen(CVNTheme::secondaryLabel(look.scheme));
        painter.drawText(QPointF(left, top + subtitle.ascent()), lines.subtitle);
    }
}

}  // namespace cvn
