#include "Corvane/Kit/CVNTheme.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "Corvane/Kit/HexColor.hpp"

namespace cvn {

ColorScheme colorSchemeOf(const QWidget& widget) {
    return widget.palette().color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

QColor colorFromHex(std::string_view text) {
    const Rgba8 c = parseHexColor(text);
    return QColor(c.red, c.green, c.blue, c.alpha);
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

namespace CVNTheme {

QColor indigo() { return QColor(0x63, 0x66, 0xF1); }
QColor indigoDeep() { return QColor(0x4F, 0x46, 0xE5); }
QColor cyan() { return QColor(0x06, 0xB6, 0xD4); }
QColor emerald() { return QColor(0x10, 0xB9, 0x81); }
QColor amber() { return QColor(0xF5, 0x9E, 0x0B); }
QColor coral() { return QColor(0xF4, 0x3F, 0x5E); }

QLinearGradient brandGradient(const QRectF& area) {
    QLinearGradient g(area.topLeft(), area.bottomRight());
    g.setColorAt(0, indigo());
    g.setColorAt(1, cyan());
    return g;
}

QColor canvasBackground(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(0x0E, 0x11, 0x17) : QColor(0xF6, 0xF8, 0xFA);
}

QColor surfaceBackground(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(0x16, 0x1B, 0x22) : QColor(Qt::white);
}

QColor borderColor(ColorScheme scheme) {
    return withOpacity(scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black), 0.08);
}

QColor primaryLabel(ColorScheme scheme) {
    return withOpacity(scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black), 0.85);
}

QColor secondaryLabel(ColorScheme scheme) {
    return withOpacity(scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black), 0.55);
}

QColor grey() { return QColor(0x8E, 0x8E, 0x93); }

}  // namespace CVNTheme

QFont kitFont(double points, FontWeight weight, bool monospaced) {
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QGuiApplication::font();
    // Fractional sizes (8.5) need a point size; at the 96 dpi the layouts assume, a pixel is 0.75 pt.
    font.setPointSizeF(points * 0.75);
    switch (weight) {
        case FontWeight::regular: font.setWeight(QFont::Normal); break;
        case FontWeight::medium: font.setWeight(QFont::Medium); break;
        case FontWeight::semibold: font.setWeight(QFont::DemiBold); break;
        case FontWeight::bold: font.setWeight(QFont::Bold); break;
    }
    return font;
}

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    // The curve starts further along each side than a circle quarter would (up to 1.528 r, the usual
    // smooth-corner extent) and its handles stay close to the corner.
    const double s = std::min({r * 1.528, rect.width() / 2, rect.height() / 2});
    const double h = s * 0.38;
    const double l = rect.left(), t = rect.top(), rr = rect.right(), b = rect.bottom();
    path.moveTo(l + s, t);
    path.lineTo(rr - s, t);
    path.cubicTo(rr - h, t, rr, t + h, rr, t + s);
    path.lineTo(rr, b - s);
    path.cubicTo(rr, b - h, rr - h, b, rr - s, b);
    path.lineTo(l + s, b);
    path.cubicTo(l + h, b, l, b - h, l, b - s);
    path.lineTo(l, t + s);
    path.cubicTo(l, t + h, l + h, t, l + s, t);
    path.closeSubpath();
    return path;
}

}  // namespace cvn
