#pragma once
// A page-like host for kit widgets: the canvas colour of a scheme behind them, as the pages show them.

#include <QColor>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn::test {

inline void applyScheme(QWidget& widget, ColorScheme scheme) {
    QPalette p = widget.palette();
    p.setColor(QPalette::Window, CVNTheme::canvasBackground(scheme));
    widget.setPalette(p);
    widget.setAutoFillBackground(true);
}

// Holds one widget with a margin of 12 on the canvas of the scheme.
class Host : public QWidget {
public:
    Host(QWidget* child, ColorScheme scheme) {
        applyScheme(*this, scheme);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(child);
    }
};

// The colour a translucent colour gives over an opaque one.
inline QColor over(QColor base, QColor top) {
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + base.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + base.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + base.blueF() * (1 - a)));
}

inline int colourDistance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

}  // namespace cvn::test
