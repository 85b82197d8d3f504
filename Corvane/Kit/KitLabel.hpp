#pragma once
// A text in one of the kit's fonts whose colour follows the widget's light or dark scheme.

#include <QLabel>
#include <functional>

#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {

class KitLabel : public QLabel {
    Q_OBJECT

public:
    enum class Tone { primary, secondary, custom };

    KitLabel(const QString& text, double points, FontWeight weight = FontWeight::regular, Tone tone = Tone::primary,
             QWidget* parent = nullptr);

    // A fixed colour instead of a label colour.
    void setCustomColor(QColor color);
    // Several lines that wrap at the width the layout gives, growing in height, never cut short.
    void setWrapping(bool wrap);
    void setMonospaced(bool monospaced);

    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double points_;
    FontWeight weight_;
    Tone tone_;
    QColor custom_;
};

}  // namespace cvn
