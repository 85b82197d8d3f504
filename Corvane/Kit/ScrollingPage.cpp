#include "Corvane/Kit/ScrollingPage.hpp"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/OptionalPicker.hpp"
#include "Corvane/Kit/SteppedSlider.hpp"

namespace cvn {

ScrollingPage::ScrollingPage(const QString& title, QWidget* parent)
    : QScrollArea(parent), title_(new KitLabel(title, kTitlePoints, FontWeight::bold)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas behind the page shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(kSpacing);
    title_->setObjectName("pageTitle");
    title_->setWrapping(true);
    outer->addWidget(title_);
    column_ = new QVBoxLayout;
    column_->setSpacing(kSpacing);
    outer->addLayout(column_);
    outer->addStretch(1);
    setWidget(body);
}

void ScrollingPage::setTitle(const QString& title) {
    if (title_->text() != title) title_->setText(title);
}

void ScrollingPage::addWidget(QWidget* widget, int stretch) {
    column_->addWidget(widget, stretch);
}

void ScrollingPage::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, &ScrollingPage::runRefresh, Qt::QueuedConnection);
}

void ScrollingPage::runRefresh() {
    refreshPending_ = false;
    ++refreshCount_;
    refresh();
}

namespace Quietly {

void setText(QLineEdit* field, const QString& text) {
    if (!field || field->hasFocus() || field->text() == text) return;
    const QSignalBlocker quiet(field);
    field->setText(text);
}

void setChecked(QAbstractButton* button, bool checked) {
    if (!button || button->isChecked() == checked) return;
    const QSignalBlocker quiet(button);
    button->setChecked(checked);
}

void setValue(SteppedSlider* slider, double value) {
    if (!slider || slider->isSliderDown()) return;
    slider->setCurrentValue(value);
}

void setChoice(OptionalPicker* picker, std::optional<int> index) {
    if (picker) picker->setChoice(index);
}

void setEnabled(QWidget* widget, bool enabled) {
    if (widget && widget->isEnabled() != enabled) widget->setEnabled(enabled);
}

}  // namespace Quietly
}  // namespace cvn
