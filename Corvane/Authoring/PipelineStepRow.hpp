#pragma once
// One step of the pipeline card: its marker (its place, or a check mark once the test run reached it), its on/off
// switch, its symbol and summary, the buttons that move it up or down and delete it, and its inline fields below.
// The row names its step by id in every gesture, never by the place it was drawn at.

#include <QWidget>

#include "Corvane/App/Authoring/PipelineEditorModel.hpp"

class QAbstractButton;
class QToolButton;

namespace cvn {

class KitLabel;
class StepInlineEditor;
class SymbolView;
class ToggleSwitch;

// The place of a step in a small circle, or the emerald check mark.
class StepMarker : public QWidget {
    Q_OBJECT

public:
    explicit StepMarker(QWidget* parent = nullptr);
    void setStep(std::size_t number, bool reached);
    bool showsCheckMark() const { return reached_; }
    std::size_t number() const { return number_; }
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::size_t number_ = 1;
    bool reached_ = false;
};

class PipelineStepRow : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the row.
    PipelineStepRow(PipelineEditorModel& model, const PipelineEditorModel::Row& row, QWidget* parent = nullptr);

    const Uuid& stepID() const { return stepID_; }
    // Whether the row can show this step's row as it is now; a step whose action changed kind needs a new row.
    bool fits(const PipelineEditorModel::Row& row) const;
    void update(const PipelineEditorModel::Row& row);

    StepMarker* marker() const { return marker_; }
    ToggleSwitch* enabledSwitch() const { return switch_; }
    SymbolView* symbol() const { return symbol_; }
    QString summary() const;
    QToolButton* moveUpButton() const { return up_; }
    QToolButton* moveDownButton() const { return down_; }
    QToolButton* deleteButton() const { return delete_; }
    StepInlineEditor* inlineEditor() const { return inline_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PipelineEditorModel& model_;
    Uuid stepID_;
    std::string symbolName_;
    StepMarker* marker_;
    ToggleSwitch* switch_;
    SymbolView* symbol_;
    KitLabel* summary_;
    QToolButton* up_;
    QToolButton* down_;
    QToolButton* delete_;
    StepInlineEditor* inline_;
};

}  // namespace cvn
