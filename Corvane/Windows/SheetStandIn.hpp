#pragma once
// A window-modal sheet that stands in for one whose own issue is still to come (onboarding, Watch Me): its title,
// a line of explanation and a Done button, at the size the real sheet will take. It closes by Done, by Escape and
// by the window manager's close, and each way ends in finished(), where the window lowers the sheet's flag.

#include <QDialog>

class QPushButton;

namespace cvn {

class KitLabel;

class SheetStandIn : public QDialog {
    Q_OBJECT

public:
    // A height of 0 follows the content.
    SheetStandIn(const QString& title, const QString& subtitle, const QString& done, int width, int height,
                 QWidget* parent);

    KitLabel* titleLabel() const { return title_; }
    QPushButton* doneButton() const { return done_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitLabel* title_;
    QPushButton* done_;
};

}  // namespace cvn
