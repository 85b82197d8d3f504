#pragma once
// The custom zones tab of the window snap page: the hint with the template menu and the add button, the preview
// canvas, and, while a zone is selected, its card (name, delete, the four sliders, and a note when the zone reaches
// past the screen edge). It draws a ZoneEditorModel the page made for it, and goes with it.

#include <QWidget>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Pages/ZoneEditorModel.hpp"

class QLineEdit;
class QMenu;
class QPushButton;

namespace cvn {

class GlassCard;
class KitLabel;
class PillButton;
class ValueSlider;
class ZoneCanvasView;

class CustomZoneEditorView : public QWidget {
    Q_OBJECT

public:
    explicit CustomZoneEditorView(ZoneEditorModel& model, QWidget* parent = nullptr);
    ~CustomZoneEditorView() override;

    void refresh();

    QPushButton* templateButton() const { return templates_; }
    QMenu* templateMenu() const { return menu_; }
    PillButton* addButton() const { return add_; }
    ZoneCanvasView* canvas() const { return canvas_; }
    GlassCard* editorCard() const { return editorCard_; }
    QLineEdit* nameField() const { return name_; }
    PillButton* deleteButton() const { return delete_; }
    ValueSlider* slider(ZoneEditorModel::Axis axis) const;
    KitLabel* overflowNote() const { return overflow_; }

private:
    ZoneEditorModel& model_;
    KitLabel* hint_;
    QPushButton* templates_;
    QMenu* menu_;
    PillButton* add_;
    ZoneCanvasView* canvas_;
    GlassCard* editorCard_;
    QLineEdit* name_;
    PillButton* delete_;
    std::vector<std::pair<ZoneEditorModel::Axis, ValueSlider*>> sliders_;
    KitLabel* overflow_;
    ScopedObserver observer_;
    bool refreshPending_ = false;
};

}  // namespace cvn
