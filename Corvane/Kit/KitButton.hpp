#pragma once
// A page's plain text button: named, in the kit's font, never the default button (Return presses none), with room
// on both sides of its label. The platform's style leaves a long label touching the frame, and Turkish labels are
// long.
#include <QPushButton>

namespace cvn {

class KitButton : public QPushButton {
public:
    // Room on each side of the label beyond what the style gives.
    static constexpr int kLabelRoom = 8;

    explicit KitButton(const char* objectName, double points = 12, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

}  // namespace cvn
