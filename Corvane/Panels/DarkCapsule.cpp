#include "Corvane/Panels/DarkCapsule.hpp"

#include <QToolButton>

#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn::DarkCapsule {

void paint(QPainter& painter, const QRectF& area, double radius, QColor fill, double fillOpacity, double stroke,
           const FloatingPanel::Look& look) {
    if (area.isEmpty()) return;
    const QRectF shape = area.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const QPainterPath path = continuousRoundedRect(shape, std::min(radius, shape.height() / 2));
    painter.fillPath(path, look.translucent ? withOpacity(fill, fillOpacity) : fill);
    painter.setPen(QPen(QBrush(CVNTheme::brandGradient(shape)), stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

QToolButton* button(const QString& title, const std::string& symbol, QColor symbolColor, double points, double radius,
                    int padX, int padY, QWidget* parent) {
    auto* made = new QToolButton(parent);
    made->setText(title);
    made->setAccessibleName(title.isEmpty() ? QString::fromStdString(symbol) : title);
    made->setFocusPolicy(Qt::NoFocus);
    made->setCursor(Qt::PointingHandCursor);
    made->setToolButtonStyle(title.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    made->setFont(kitFont(points, FontWeight::semibold));
    const int side = SymbolIcons::side(points);
    made->setIcon(QIcon(SymbolIcons::pixmap(symbol, side, symbolColor, SymbolTint::given, made->devicePixelRatioF())));
    made->setIconSize(QSize(side, side));
    made->setStyleSheet(QString("QToolButton { color: white; border: none; padding: %1px %2px; border-radius: %3px;"
                                " background: %4; }"
                                "QToolButton:hover { background: rgba(255, 255, 255, 40); }"
                                "QToolButton:pressed { background: rgba(255, 255, 255, 60); }")
                            .arg(padY)
                            .arg(padX)
                            .arg(radius)
                            .arg(radius > 0 ? "rgba(255, 255, 255, 20)" : "transparent"));
    return made;
}

}  // namespace cvn::DarkCapsule
