#include "Corvane/Pages/ZoneCanvasView.hpp"

#include <QMouseEvent>
#include <QPainter>

#include "Corvane/App/Pages/ZoneCanvasGeometry.hpp"
#include "Corvane/App/Pages/ZoneEditorModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {

namespace {

QRectF qtRect(const Rect& rect) {
    return {rect.minX(), rect.minY(), rect.width(), rect.height()};
}

}  // namespace

ZoneCanvasView::ZoneCanvasView(ZoneEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedHeight(static_cast<int>(ZoneCanvasGeometry::kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize ZoneCanvasView::sizeHint() const {
    return {480, static_cast<int>(ZoneCanvasGeometry::kHeight)};
}

QSize ZoneCanvasView::minimumSizeHint() const {
    return {120, static_cast<int>(ZoneCanvasGeometry::kHeight)};
}

QRectF ZoneCanvasView::zoneRect(std::size_t index) const {
    const auto& zones = model_.zones();
    if (index >= zones.size()) return {};
    return qtRect(ZoneCanvasGeometry::zoneRect(zones[index], {static_cast<double>(width()), static_cast<double>(height())}));
}

void ZoneCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(*this);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath background = continuousRoundedRect(area, 10);
    painter.fillPath(background, QColor(0, 0, 0, static_cast<int>(0.25 * 255)));
    painter.setPen(QPen(QColor(255, 255, 255, static_cast<int>(0.12 * 255)), 1));
    painter.drawPath(background);

    const auto& zones = model_.zones();
    const auto& selected = model_.selectedID();
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const bool isSelected = selected && zones[i].id == *selected;
        const QColor accent = isSelected ? CVNTheme::cyan() : CVNTheme::indigo();
        const QRectF box = zoneRect(i);
        const QPainterPath shape = continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8);
        painter.fillPath(shape, withOpacity(accent, isSelected ? 0.28 : 0.20));
        painter.setPen(QPen(accent, isSelected ? 2 : 1));
        painter.drawPath(shape);

        const QFont nameFont = kitFont(12, FontWeight::semibold);
        const QFont sizeFont = kitFont(10, FontWeight::regular, true);
        const double nameHeight = QFontMetricsF(nameFont).height();
        const double sizeHeight = QFontMetricsF(sizeFont).height();
        const double top = box.center().y() - (nameHeight + 2 + sizeHeight) / 2;
        painter.setFont(nameFont);
        painter.setPen(CVNTheme::primaryLabel(scheme));
        painter.drawText(QRectF(box.left(), top, box.width(), nameHeight), Qt::AlignCenter,
                         qtString(zones[i].name));
        painter.setFont(sizeFont);
        painter.setPen(CVNTheme::secondaryLabel(scheme));
        painter.drawText(QRectF(box.left(), top + nameHeight + 2, box.width(), sizeHeight), Qt::AlignCenter,
                         qtString(ZoneCanvasGeometry::sizeLabel(zones[i])));
    }
}

void ZoneCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    model_.click({at.x(), at.y()}, {static_cast<double>(width()), static_cast<double>(height())});
    event->accept();
}

}  // namespace cvn
