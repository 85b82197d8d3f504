#include "Corvane/Kit/KitButton.hpp"

#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {

KitButton::KitButton(const char* objectName, double points, QWidget* parent) : QPushButton(parent) {
    setObjectName(objectName);
    setFont(kitFont(points));
    setAutoDefault(false);
}

QSize KitButton::sizeHint() const {
    QSize hint = QPushButton::sizeHint();
    if (!text().isEmpty()) hint.rwidth() += 2 * kLabelRoom;
    return hint;
}

}  // namespace cvn
