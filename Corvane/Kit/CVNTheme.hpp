#pragma once
// The shared palette of every page and panel: six brand colours, the brand gradient, the colours that
// follow the light or dark appearance, the label colours, fonts and the smooth-cornered rectangle.

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>
#include <string_view>

class QWidget;

namespace cvn {

enum class ColorScheme { light, dark };

// A widget's scheme follows its palette: a dark window colour is the dark scheme.
ColorScheme colorSchemeOf(const QWidget& widget);

// The platform colour type built from a configuration colour string (see parseHexColor).
QColor colorFromHex(std::string_view text);

// A colour with its alpha replaced by the given opacity (0 to 1).
QColor withOpacity(QColor color, double opacity);

namespace CVNTheme {

QColor indigo();
QColor indigoDeep();
QColor cyan();
QColor emerald();
QColor amber();
QColor coral();

// Indigo to cyan, evenly spread, from the top-leading to the bottom-trailing corner of the area.
QLinearGradient brandGradient(const QRectF& area);

QColor canvasBackground(ColorScheme scheme);
QColor surfaceBackground(ColorScheme scheme);
QColor borderColor(ColorScheme scheme);

// The platform's label colours and plain grey.
QColor primaryLabel(ColorScheme scheme);
QColor secondaryLabel(ColorScheme scheme);
QColor grey();

}  // namespace CVNTheme

enum class FontWeight { regular, medium, semibold, bold };

// The system font at a size in points (one point is one device-independent pixel, as the layouts
// count them), optionally in its monospaced design.
QFont kitFont(double points, FontWeight weight = FontWeight::regular, bool monospaced = false);

// A rounded rectangle whose corners blend smoothly into the sides instead of meeting them as circle
// quarters; the radius is clamped to half the shorter side.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

}  // namespace cvn
