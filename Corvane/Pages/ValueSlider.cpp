#include "Corvane/Pages/ValueSlider.hpp"

#include <QHBoxLayout>

#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"
#include "Corvane/Kit/SteppedSlider.hpp"

namespace cvn {

ValueSlider::ValueSlider(const SliderStops& stops, const Look& look, QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(look.spacing);
    label_ = new KitLabel({}, look.labelPoints, look.labelWeight);
    if (look.labelWidth > 0) label_->setMinimumWidth(look.labelWidth);
    slider_ = new SteppedSlider(stops.firstTick, stops.lastTick, stops.stepTicks, stops.scale, {});
    value_ = new KitLabel({}, look.valuePoints, FontWeight::regular);
    value_->setMonospaced(true);
    value_->setAlignment(Qt::AlignCenter);
    value_->setFixedWidth(look.valueWidth);
    line->addWidget(label_, 0, Qt::AlignVCenter);
    line->addWidget(slider_, 1, Qt::AlignVCenter);
    line->addWidget(value_, 0, Qt::AlignVCenter);
    connect(slider_, &SteppedSlider::valueEdited, this, &ValueSlider::valueEdited);
}

void ValueSlider::display(const QString& label, double value, const QString& valueText) {
    label_->setText(label);
    slider_->setAccessibleName(label);
    Quietly::setValue(slider_, value);
    value_->setText(valueText);
}

}  // namespace cvn
