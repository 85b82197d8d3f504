#pragma once
// The automations page: the card that creates a rule fired by a system event (the event picker, the interval for
// the periodic timer, Add) and the list of automation rules.
#include "Corvane/Authoring/RulePageView.hpp"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace cvn {

class AutomationsView : public RulePageView {
    Q_OBJECT

public:
    // The values of the automations page.
    explicit AutomationsView(std::unique_ptr<PageValues> values, QWidget* parent = nullptr);

    QComboBox* eventPicker() const { return picker_; }
    QLineEdit* intervalField() const { return interval_; }
    QPushButton* addButton() const { return add_; }

protected:
    void refreshPage() override;

private:
    QComboBox* picker_ = nullptr;
    QLineEdit* interval_ = nullptr;
    QPushButton* add_ = nullptr;
};

}  // namespace cvn
