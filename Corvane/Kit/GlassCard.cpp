#include "Corvane/Kit/GlassCard.hpp"

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>

#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

// A blurred shadow of the shape: nested outlines whose opacities add up to the wanted one.
void paintShadow(QPainter& p, const QRectF& surface, double radius, double opacity) {
    // Rings from half the blur inside the shape to a whole blur outside, in equal shares: the edge of
    // the shape gets about half the opacity and the darkness fades out over the blur radius.
    constexpr int kSteps = 10;
    constexpr double kBlur = 10;
    p.save();
    p.setPen(Qt::NoPen);
    const QRectF base = surface.translated(0, 4);
    p.setBrush(withOpacity(Qt::black, opacity / (kSteps + 1)));
    for (int i = kSteps; i >= 0; --i) {
        const double grow = kBlur * 1.5 * i / kSteps - kBlur / 2;
        p.drawPath(continuousRoundedRect(base.adjusted(-grow, -grow, grow, grow), std::max(0.0, radius + grow)));
    }
    p.restore();
}

}  // namespace

GlassCard* GlassCard::withColumn(QVBoxLayout** column, int spacing) {
    auto* made = new GlassCard(16, 14, false);
    auto* content = new QWidget;
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    made->setContent(content);
    return made;
}

GlassCard::GlassCard(double padding, double cornerRadius, bool highlightBorder, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), highlight_(highlightBorder), layout_(new QVBoxLayout(this)) {
    const int pad = static_cast<int>(std::lround(padding));
    const QMargins shadow = shadowMargins();
    layout_->setContentsMargins(shadow.left() + pad, shadow.top() + pad, shadow.right() + pad, shadow.bottom() + pad);
    layout_->setSpacing(0);
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlassCard::setHighlightBorder(bool highlight) {
    if (highlight == highlight_) return;
    highlight_ = highlight;
    update();
}

void GlassCard::setContent(QWidget* content) {
    if (content_) {
        layout_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content_) layout_->addWidget(content_);
}

QMargins GlassCard::shadowMargins() { return {10, 6, 10, 14}; }

QRectF GlassCard::surfaceRect() const { return QRectF(rect()).marginsRemoved(shadowMargins().toMarginsF()); }

void GlassCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(*this);
    const QRectF surface = surfaceRect();
    paintShadow(p, surface, cornerRadius_, scheme == ColorScheme::dark ? 0.25 : 0.04);
    const QPainterPath shape = continuousRoundedRect(surface, cornerRadius_);
    p.fillPath(shape, CVNTheme::surfaceBackground(scheme));
    QPen pen;
    if (highlight_) {
        QLinearGradient g = CVNTheme::brandGradient(surface);
        QGradientStops stops = g.stops();
        for (auto& stop : stops) stop.second = withOpacity(stop.second, 0.5);
        g.setStops(stops);
        pen = QPen(QBrush(g), 1.2);
    } else {
        pen = QPen(CVNTheme::borderColor(scheme), 1);
    }
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.strokePath(shape, pen);
}

KeycapBadge::KeycapBadge(const QString& text, bool accent, QWidget* parent)
    : QWidget(parent), accent_(accent), label_(new KitLabel(text, 11, FontWeight::semibold)) {
    label_->setMonospaced(true);
    if (accent_) label_->setCustomColor(CVNTheme::indigo());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(7, 3, 7, 3);
    layout->addWidget(label_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

QString KeycapBadge::text() const { return label_->text(); }

void KeycapBadge::setText(const QString& text) {
    label_->setText(text);
    updateGeometry();
}

QColor KeycapBadge::fillColor() const {
    if (accent_) return withOpacity(CVNTheme::indigo(), 0.16);
    return colorSchemeOf(*this) == ColorScheme::dark ? withOpacity(Qt::white, 0.08) : withOpacity(Qt::black, 0.06);
}

QColor KeycapBadge::strokeColor() const {
    if (accent_) return withOpacity(CVNTheme::indigo(), 0.4);
    return withOpacity(colorSchemeOf(*this) == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black), 0.08);
}

void KeycapBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 6);
    p.fillPath(shape, fillColor());
    p.strokePath(shape, QPen(strokeColor(), 0.8));
}

CVNLogoView::CVNLogoView(double size, QWidget* parent) : QWidget(parent) {
    const int side = static_cast<int>(std::lround(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CVNLogoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    if (QFile::exists(logoResource)) {
        const QPixmap logo(logoResource);
        const QSizeF fitted = QSizeF(logo.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawPixmap(QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), logo, logo.rect());
        return;
    }
    SymbolIcons::paint(p, box, "hand.draw.fill", QBrush(CVNTheme::brandGradient(box)), FontWeight::regular);
}

}  // namespace cvn
