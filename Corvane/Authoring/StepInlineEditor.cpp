#include "Corvane/Authoring/StepInlineEditor.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/KitLabel.hpp"

namespace cvn {

StepInlineEditor::StepInlineEditor(PipelineEditorModel& model, const PipelineEditorModel::Row& row, QWidget* parent)
    : QWidget(parent), model_(model), stepID_(row.id), kind_(row.inlineKind) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const PipelineEditorModel::TextField& shown : row.textFields) {
        auto* field = new QLineEdit;
        field->setPlaceholderText(qtString(shown.placeholder));
        field->setAccessibleName(qtString(shown.placeholder));
        field->setFont(shown.monospaced ? kitFont(11, FontWeight::regular, true) : kitFont(13));
        field->setText(qtString(shown.text));
        const PipelineOps::Field kind = shown.field;
        connect(field, &QLineEdit::textEdited, this,
                [this, kind](const QString& text) { model_.editText(stepID_, kind, text.toStdString()); });
        layout->addWidget(field, 1);
        fields_.push_back(field);
    }
    if (row.delay) {
        delayLabel_ = new KitLabel(qtString(row.delay->label), 11);
        delayLabel_->setMonospaced(true);
        layout->addWidget(delayLabel_);
        slider_ = new QSlider(Qt::Horizontal);
        slider_->setRange(static_cast<int>(PipelineOps::kDelayMinimum), static_cast<int>(PipelineOps::kDelayMaximum));
        slider_->setSingleStep(static_cast<int>(PipelineOps::kDelayStep));
        slider_->setPageStep(static_cast<int>(PipelineOps::kDelayStep) * 5);
        slider_->setValue(static_cast<int>(row.delay->sliderPosition));
        slider_->setAccessibleName(qtString(row.sliderName));
        // Only the user's moves write; the refresh below sets the value with the signals blocked.
        connect(slider_, &QSlider::valueChanged, this, [this](int position) { model_.slideDelay(stepID_, position); });
        connect(slider_, &QSlider::sliderReleased, this, [this] {
            if (auto shown = model_.row(stepID_)) update(*shown);
        });
        layout->addWidget(slider_, 1);
    }
    if (kind_ == PipelineEditorModel::InlineKind::none) hide();
}

void StepInlineEditor::update(const PipelineEditorModel::Row& row) {
    for (std::size_t i = 0; i < fields_.size() && i < row.textFields.size(); ++i) {
        const QString stored = qtString(row.textFields[i].text);
        if (fields_[i]->text() != stored) fields_[i]->setText(stored);
    }
    if (row.delay && delayLabel_) {
        delayLabel_->setText(qtString(row.delay->label));
        slider_->setAccessibleName(qtString(row.sliderName));
        // While the user holds the handle it stays where the hand puts it; it takes the stored value on release.
        if (!slider_->isSliderDown() && slider_->value() != row.delay->sliderPosition) {
            const QSignalBlocker quiet(slider_);
            slider_->setValue(static_cast<int>(row.delay->sliderPosition));
        }
    }
}

}  // namespace cvn
