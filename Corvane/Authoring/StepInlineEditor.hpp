#pragma once
// The fields under one step of the pipeline, for the six kinds that have a single value to edit: a text field for
// typed text, a shell command, an AppleScript source or an address; the name and value fields of a variable; the
// label and slider of a delay. Every other kind shows nothing. Each edit names the step by id and writes only the
// edited value (PipelineEditorModel); a field is given the stored text only when it shows another, so typing keeps
// its cursor.

#include <QWidget>
#include <vector>

#include "Corvane/App/Authoring/PipelineEditorModel.hpp"

class QLineEdit;
class QSlider;

namespace cvn {

class KitLabel;

class StepInlineEditor : public QWidget {
    Q_OBJECT

public:
    // Built for the kind of the row; the model must outlive the editor.
    StepInlineEditor(PipelineEditorModel& model, const PipelineEditorModel::Row& row, QWidget* parent = nullptr);

    PipelineEditorModel::InlineKind kind() const { return kind_; }
    // Shows the row's stored values.
    void update(const PipelineEditorModel::Row& row);

    // The text fields in their order; empty for the other kinds.
    const std::vector<QLineEdit*>& textFields() const { return fields_; }
    KitLabel* delayLabel() const { return delayLabel_; }
    QSlider* delaySlider() const { return slider_; }

private:
    PipelineEditorModel& model_;
    Uuid stepID_;
    PipelineEditorModel::InlineKind kind_;
    std::vector<QLineEdit*> fields_;
    KitLabel* delayLabel_ = nullptr;
    QSlider* slider_ = nullptr;
};

}  // namespace cvn
