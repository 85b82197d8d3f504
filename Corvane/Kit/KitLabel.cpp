#include "Corvane/Kit/KitLabel.hpp"

#include <QPalette>

namespace cvn {

KitLabel::KitLabel(const QString& text, double points, FontWeight weight, Tone tone, QWidget* parent)
    : QLabel(text, parent), points_(points), weight_(weight), tone_(tone) {
    setFont(kitFont(points, weight));
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TranslucentBackground);
}

void KitLabel::setCustomColor(QColor color) {
    tone_ = Tone::custom;
    custom_ = color;
    update();
}

void KitLabel::setWrapping(bool wrap) {
    QSizePolicy policy(wrap ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    setWordWrap(wrap);
}

void KitLabel::setMonospaced(bool monospaced) { setFont(kitFont(points_, weight_, monospaced)); }

QColor KitLabel::textColor() const {
    switch (tone_) {
        case Tone::primary: return CVNTheme::primaryLabel(colorSchemeOf(*this));
        case Tone::secondary: return CVNTheme::secondaryLabel(colorSchemeOf(*this));
        case Tone::custom: return custom_;
    }
    return custom_;
}

void KitLabel::paintEvent(QPaintEvent* event) {
    // The colour is taken at every paint, so a change of scheme shows at once; setting only a changed
    // colour keeps the palette change from asking for another paint.
    const QColor color = textColor();
    if (palette().color(QPalette::WindowText) != color) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, color);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}

}  // namespace cvn
