#pragma once
// The symbol images the pages name ("bolt.fill", "arrow.right" …), drawn with QPainter so they look the
// same on every desktop. A name the set does not hold draws a dashed square, never nothing.

#include <QBrush>
#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <string>
#include <string_view>

#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {

namespace SymbolIcons {

// Whether the set holds a drawing for the name.
bool has(std::string_view name);

// Draws the symbol centred in the box, as large as fits, with the brush; heavier weights draw thicker lines.
void paint(QPainter& painter, const QRectF& box, std::string_view name, const QBrush& brush,
           FontWeight weight = FontWeight::regular);

// The side of the square a symbol takes at a size in points.
int side(double points);

}  // namespace SymbolIcons

// One symbol at a size and weight in one colour, or painted with the brand gradient.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(std::string name, double points, FontWeight weight, QColor color, QWidget* parent = nullptr);

    void setColor(QColor color);
    void setGradient(bool brandGradient);
    // The platform's secondary label colour of the widget's scheme, taken at every paint.
    void setSecondary();
    const std::string& name() const { return name_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    FontWeight weight_;
    QColor color_;
    bool gradient_ = false;
    bool secondary_ = false;
};

}  // namespace cvn
