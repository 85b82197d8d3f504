#pragma once
// The rule editor sheet, drawn from its twin (RuleEditorModel): a window-modal dialog of 720 × 640 with the logo,
// the title and Done over a scrolling column of three cards — the rule's details with the trigger picker, its
// application and window context, its step pipeline. Every change is in the document as it is made: Done only
// closes. When the rule is gone the sheet says "Rule not found" and still has Done. Done, Escape and the window's
// close all end in done(), which ends a recording of the recorder before the sheet goes; a test run goes on.
//
// The presenter decides what happens to the closed dialog (WA_DeleteOnClose, say); the model may outlive it.

#include <QDialog>
#include <memory>

#include "CVNKit/Foundation/Observers.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace cvn {

class KitLabel;
class RuleEditorModel;
class SegmentedControl;
class TriggerPickerSection;
class VisualPipelineEditorView;

class RuleEditorView : public QDialog {
    Q_OBJECT

public:
    explicit RuleEditorView(std::shared_ptr<RuleEditorModel> model, QWidget* parent = nullptr);
    ~RuleEditorView() override;

    RuleEditorModel& model() const { return *model_; }

    // The editor, or the not-found view, whichever shows.
    bool showsEditor() const;
    QPushButton* doneButton() const { return done_; }
    QPushButton* notFoundDoneButton() const { return notFoundDone_; }
    QLabel* notFoundLabel() const { return notFound_; }
    KitLabel* titleLabel() const { return title_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QLineEdit* nameField() const { return name_; }
    QCheckBox* showHUDToggle() const { return showHUD_; }
    TriggerPickerSection* triggerPicker() const { return picker_; }
    SegmentedControl* scopeControl() const { return scope_; }
    QLineEdit* bundleField() const { return bundles_; }
    QLineEdit* titlePatternField() const { return titlePattern_; }
    VisualPipelineEditorView* pipeline() const { return pipeline_; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildEditor();
    QWidget* buildDetailsCard();
    QWidget* buildContextCard();
    QWidget* buildNotFound();
    void refresh();

    std::shared_ptr<RuleEditorModel> model_;
    QStackedWidget* pages_;
    QWidget* editor_ = nullptr;
    QWidget* notFoundPage_ = nullptr;
    KitLabel* title_ = nullptr;
    QPushButton* done_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    KitLabel* detailsTitle_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* showHUD_ = nullptr;
    TriggerPickerSection* picker_ = nullptr;
    KitLabel* contextTitle_ = nullptr;
    SegmentedControl* scope_ = nullptr;
    QLineEdit* bundles_ = nullptr;
    QLineEdit* titlePattern_ = nullptr;
    VisualPipelineEditorView* pipeline_ = nullptr;
    QLabel* notFound_ = nullptr;
    QPushButton* notFoundDone_ = nullptr;
    ScopedObserver changes_;
};

}  // namespace cvn
