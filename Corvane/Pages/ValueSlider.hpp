#pragma once
// A labelled stepped slider with its value written beside it in a monospaced box, as the snap page's gaps, ratio and
// darkness and the zone editor's four sliders show. It keeps no value: display() sets it from the twin quietly, and the
// user's moves come out as valueEdited.

#include <QWidget>

#include "Corvane/App/Pages/SnapValueText.hpp"
#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {

class KitLabel;
class SteppedSlider;

class ValueSlider : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int labelWidth = 0;  // at least this wide; 0: as wide as its text
        int valueWidth = 44;
        double labelPoints = 13;
        FontWeight labelWeight = FontWeight::semibold;
        double valuePoints = 12;
        int spacing = 12;
    };
    ValueSlider(const SliderStops& stops, const Look& look, QWidget* parent = nullptr);

    // The label (also what a screen reader says of the slider), the stored value and its text.
    void display(const QString& label, double value, const QString& valueText);

    KitLabel* label() const { return label_; }
    SteppedSlider* slider() const { return slider_; }
    KitLabel* valueLabel() const { return value_; }

signals:
    void valueEdited(double value);

private:
    KitLabel* label_;
    SteppedSlider* slider_;
    KitLabel* value_;
};

}  // namespace cvn
