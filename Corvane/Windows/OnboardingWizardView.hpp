#pragma once
// The first-run sheet: draws OnboardingWizardModel (the welcome, the permission rows, the language picker, the four
// ways on and the error line of a failed relaunch) and forwards the clicks. The rows and buttons are made again
// whenever the twin changes; the sheet is small and they come and go with the permissions. It closes through the
// twin's dismiss (Continue Anyway, Start Using), Escape or the window manager, each ending in finished().

#include <QDialog>

#include "CVNKit/Foundation/Observers.hpp"

class QHBoxLayout;
class QVBoxLayout;

namespace cvn {

class KitLabel;
class OnboardingWizardModel;
class SegmentedControl;

class OnboardingWizardView : public QDialog {
    Q_OBJECT

public:
    OnboardingWizardView(OnboardingWizardModel& model, QWidget* parent = nullptr);
    ~OnboardingWizardView() override;

    SegmentedControl* languagePicker() const { return language_; }
    KitLabel* errorLabel() const { return error_; }
    int refreshCount() const { return refreshCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();

    OnboardingWizardModel& model_;
    KitLabel* title_;
    KitLabel* subtitle_;
    QVBoxLayout* rows_;
    SegmentedControl* language_;
    QHBoxLayout* buttons_;
    KitLabel* error_;
    bool refreshPending_ = false;
    int refreshCount_ = 0;
    ScopedObserver observer_;
};

}  // namespace cvn
