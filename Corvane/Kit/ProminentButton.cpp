#include "Corvane/Kit/ProminentButton.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {
namespace {

constexpr double kTextPoints = 13;
constexpr double kPaddingX = 14, kPaddingY = 5;
constexpr double kCornerRadius = 7;
constexpr int kMinimumWidth = 64;

}  // namespace

ProminentButton::ProminentButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFont(kitFont(kTextPoints, FontWeight::semibold));
    setAutoDefault(false);
    setDefault(false);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ProminentButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double width = std::max<double>(kMinimumWidth, metrics.horizontalAdvance(text()) + 2 * kPaddingX);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height() + 2 * kPaddingY))};
}

QColor ProminentButton::fillColor() const {
    if (!isEnabled()) return withOpacity(CVNTheme::grey(), 0.45);
    if (tint_.isValid()) return isDown() ? tint_.darker(125) : tint_;
    return isDown() ? CVNTheme::indigoDeep() : CVNTheme::indigo();
}

void ProminentButton::setTint(QColor tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(continuousRoundedRect(pill, kCornerRadius), fillColor());
    if (hasFocus())
        p.strokePath(continuousRoundedRect(pill.adjusted(1.5, 1.5, -1.5, -1.5), kCornerRadius - 1.5),
                     QPen(withOpacity(Qt::white, 0.7), 1));
    p.setFont(font());
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace cvn
