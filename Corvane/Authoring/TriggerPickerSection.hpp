#pragma once
// The rule editor's trigger picker, drawn from its twin (TriggerPickerModel): "Trigger:" with the trigger's key-cap
// badge and the "Change Trigger Type" menu, and below them the editor of the trigger's kind: the shortcut recorder
// with the press mode for a keyboard shortcut, the typed-sequence field for a key sequence, nothing else.

#include <QWidget>
#include <memory>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Authoring/TriggerPickerModel.hpp"

class QLineEdit;
class QMenu;
class QPushButton;

namespace cvn {

class KeycapBadge;
class SegmentedControl;
class ShortcutRecorderView;

class TriggerPickerSection : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the section.
    explicit TriggerPickerSection(TriggerPickerModel& model, QWidget* parent = nullptr);
    ~TriggerPickerSection() override;

    KeycapBadge* badge() const { return badge_; }
    QPushButton* menuButton() const { return menuButton_; }
    QMenu* menu() const { return menu_; }
    // The editor of the current kind; null when the kind has none.
    ShortcutRecorderView* recorder() const { return recorder_; }
    SegmentedControl* pressMode() const { return pressMode_; }
    QLineEdit* sequenceField() const { return sequenceField_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void buildMenu();
    void refresh();
    void rebuildDetail();

    TriggerPickerModel& model_;
    KeycapBadge* badge_;
    QPushButton* menuButton_;
    QMenu* menu_;
    QWidget* detail_ = nullptr;
    TriggerPickerModel::Detail shownDetail_ = TriggerPickerModel::Detail::none;
    ShortcutRecorderModel* shownRecorder_ = nullptr;
    ShortcutRecorderView* recorder_ = nullptr;
    SegmentedControl* pressMode_ = nullptr;
    QLineEdit* sequenceField_ = nullptr;
    ScopedObserver changes_;
};

}  // namespace cvn
