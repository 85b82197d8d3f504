#pragma once
// The one button of a sheet that stands out: white semibold text on a filled indigo pill, deeper while pressed, grey
// when it cannot be used, with a ring while it has the keyboard focus. It is never a dialog's default button.

#include <QPushButton>

namespace cvn {

class ProminentButton : public QPushButton {
    Q_OBJECT

public:
    explicit ProminentButton(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The fill as painted now.
    QColor fillColor() const;
    // Another fill than the brand's indigo (red for a stop, emerald for the deck); darker while pressed.
    void setTint(QColor tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
};

}  // namespace cvn
