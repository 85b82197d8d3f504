#pragma once
// The Watch Me sheet, drawn from its twin (WatchMeFlow): a window-modal dialog of 560 × 430 with the pulsing record
// symbol, the title and the close symbol over the step the recorder is in — the trigger card with three examples,
// the captured trigger with eight quick actions, or the review card with the name and the scope — and Cancel,
// Start Over and Save Rule below. Recording starts when the sheet first shows.
//
// Every way the dialog closes (its buttons, Escape, the window manager, its destruction) leaves the recorder idle
// and the tap out of recording. While recording where no tap holds the keyboard, the sheet's own key presses are
// the chords (a bare Escape is Cancel).
//
// The dialog makes and owns its twin; the presenter decides what happens to the closed dialog.

#include <QDialog>
#include <memory>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"

class QAbstractButton;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;

namespace cvn {

class AppState;
class GlassCard;
class KeycapBadge;
class KitLabel;
class SegmentedControl;
class WatchMeFlow;

// The header's record symbol in the brand gradient, drawn at a scale about its centre.
class WatchMePulse : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScale)

public:
    static constexpr double kPoints = 28;
    static constexpr double kSmall = 0.94, kLarge = 1.08;
    static constexpr int kDurationMs = 900;

    explicit WatchMePulse(QWidget* parent = nullptr);
    double scale() const { return scale_; }
    void setScale(double scale);
    // Goes from the small scale to the large one and back, for as long as the symbol is shown.
    QPropertyAnimation* animation() const { return animation_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double scale_ = kSmall;
    QPropertyAnimation* animation_;
};

class MacroRecorderSheetView : public QDialog {
    Q_OBJECT

public:
    // The state must outlive the dialog, or end every capture as it goes (it does).
    explicit MacroRecorderSheetView(AppState& state, QWidget* parent = nullptr);
    ~MacroRecorderSheetView() override;

    WatchMeFlow& flow() const { return *flow_; }

    // 0, 1 or 2: the step shown now.
    int shownStep() const;
    WatchMePulse* pulse() const { return pulse_; }
    KitLabel* titleLabel() const { return title_; }
    QAbstractButton* closeButton() const { return close_; }
    const std::vector<QPushButton*>& exampleButtons() const { return examples_; }
    const std::vector<QAbstractButton*>& quickActionButtons() const { return quickActions_; }
    QWidget* quickActionGrid() const { return grid_; }
    GlassCard* actionCard() const { return actionCard_; }
    KeycapBadge* capturedTrigger(int step) const { return step == 1 ? actionStepTrigger_ : reviewTrigger_; }
    KeycapBadge* capturedAction() const { return reviewAction_; }
    QLineEdit* nameField() const { return name_; }
    SegmentedControl* scopeControl() const { return scope_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* startOverButton() const { return startOver_; }
    QPushButton* saveButton() const { return save_; }

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildTriggerStep();
    QWidget* buildActionStep();
    QWidget* buildReviewStep();
    QWidget* buildFooter();
    void refresh();
    void fitTitle();

    std::unique_ptr<WatchMeFlow> flow_;
    QWidget* content_ = nullptr;
    WatchMePulse* pulse_ = nullptr;
    KitLabel* title_ = nullptr;
    KitLabel* subtitle_ = nullptr;
    QAbstractButton* close_ = nullptr;
    QStackedWidget* steps_ = nullptr;
    KitLabel* triggerTitle_ = nullptr;
    KitLabel* triggerHint_ = nullptr;
    std::vector<QPushButton*> examples_;
    std::vector<KitLabel*> capturedTriggerLabels_;
    KeycapBadge* actionStepTrigger_ = nullptr;
    KitLabel* actionTitle_ = nullptr;
    KitLabel* actionHint_ = nullptr;
    GlassCard* actionCard_ = nullptr;
    QWidget* grid_ = nullptr;
    std::vector<QAbstractButton*> quickActions_;
    KeycapBadge* reviewTrigger_ = nullptr;
    KitLabel* capturedActionLabel_ = nullptr;
    KeycapBadge* reviewAction_ = nullptr;
    QLineEdit* name_ = nullptr;
    SegmentedControl* scope_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* startOver_ = nullptr;
    QPushButton* save_ = nullptr;
    ScopedObserver changes_;
};

}  // namespace cvn
