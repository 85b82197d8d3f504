#include "Corvane/Kit/PillButton.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {
namespace {

constexpr int kPadding = 12;  // left and right of the content

}  // namespace

PillButton::PillButton(const QString& text, Style style, QColor accent, QWidget* parent)
    : QAbstractButton(parent), style_(style), accent_(accent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void PillButton::setAccent(QColor accent) {
    accent_ = accent;
    update();
}

void PillButton::setSymbol(std::string symbol) {
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

void PillButton::setDot(std::optional<QColor> color) {
    dot_ = color;
    updateGeometry();
    update();
}

void PillButton::setTextFont(double points, FontWeight weight, bool monospaced) {
    points_ = points;
    weight_ = weight;
    monospaced_ = monospaced;
    updateGeometry();
    update();
}

double PillButton::contentWidth() const {
    const QFontMetricsF metrics(kitFont(points_, weight_, monospaced_));
    double width = metrics.horizontalAdvance(text());
    if (dot_) width += kDotSize + kSpacing;
    if (!symbol_.empty()) width += SymbolIcons::side(points_) + kSpacing;
    return width;
}

QSize PillButton::sizeHint() const {
    return {static_cast<int>(std::ceil(contentWidth())) + 2 * kPadding, kHeight};
}

QSize PillButton::minimumSizeHint() const {
    return {kHeight, kHeight};
}

QColor PillButton::fillColor() const {
    const ColorScheme scheme = colorSchemeOf(*this);
    const bool pressed = isDown() || (isCheckable() && isChecked());
    switch (style_) {
        case Style::filled:
            return isEnabled() ? (pressed ? accent_.darker(115) : accent_) : CVNTheme::grey();
        case Style::tinted:
            return withOpacity(isEnabled() ? accent_ : CVNTheme::grey(), pressed ? 0.26 : 0.14);
        case Style::plain:
            return pressed
                       ? withOpacity(accent_, 0.18)
                       : (scheme == ColorScheme::dark ? withOpacity(Qt::white, 0.08) : withOpacity(Qt::black, 0.05));
    }
    return accent_;
}

QColor PillButton::textColor() const {
    const ColorScheme scheme = colorSchemeOf(*this);
    if (!isEnabled()) return CVNTheme::secondaryLabel(scheme);
    switch (style_) {
        case Style::filled:
            return Qt::white;
        case Style::tinted:
            return scheme == ColorScheme::dark ? accent_.lighter(135) : accent_.darker(115);
        case Style::plain:
            return CVNTheme::primaryLabel(scheme);
    }
    return CVNTheme::primaryLabel(scheme);
}

void PillButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(*this);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = pill.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(pill, radius, radius);
    p.fillPath(shape, fillColor());
    if (underMouse() && isEnabled())
        p.fillPath(shape, withOpacity(Qt::white, scheme == ColorScheme::dark ? 0.05 : 0.12));
    if (style_ == Style::plain) p.strokePath(shape, QPen(CVNTheme::borderColor(scheme), 0.8));
    if (hasFocus()) p.strokePath(shape, QPen(withOpacity(CVNTheme::indigo(), 0.8), 1.5));

    // The content is centred; a pill narrower than it needs cuts the text at its end.
    const double width = std::min(contentWidth(), pill.width() - 2 * kPadding + 2);
    double x = pill.center().x() - width / 2;
    const double middle = pill.center().y();
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(*dot_);
        p.drawEllipse(QRectF(x, middle - kDotSize / 2.0, kDotSize, kDotSize));
        x += kDotSize + kSpacing;
    }
    if (!symbol_.empty()) {
        const double side = SymbolIcons::side(points_);
        SymbolIcons::paint(p, QRectF(x, middle - side / 2, side, side), symbol_, textColor(), weight_);
        x += side + kSpacing;
    }
    p.setFont(kitFont(points_, weight_, monospaced_));
    p.setPen(textColor());
    const QRectF textBox(x, pill.top(), pill.right() - kPadding + 1 - x, pill.height());
    const QString shown = QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, textBox.width());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace cvn
