#include "Corvane/Kit/OptionalPicker.hpp"

#include <QSignalBlocker>

namespace cvn {

OptionalPicker::OptionalPicker(const QString& accessibleName, const QString& placeholder, QWidget* parent)
    : QComboBox(parent) {
    setAccessibleName(accessibleName);
    setPlaceholderText(placeholder);
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) emit chosen(index);
    });
    setCurrentIndex(-1);
}

void OptionalPicker::setItems(const QStringList& items) {
    const QSignalBlocker quiet(this);
    const std::optional<int> kept = choice();
    QStringList current;
    for (int i = 0; i < count(); ++i) current << itemText(i);
    if (current == items) return;
    clear();
    addItems(items);
    setChoice(kept);
}

void OptionalPicker::setChoice(std::optional<int> index) {
    const QSignalBlocker quiet(this);
    setCurrentIndex(index && *index >= 0 && *index < count() ? *index : -1);
}

std::optional<int> OptionalPicker::choice() const {
    if (currentIndex() < 0) return std::nullopt;
    return currentIndex();
}

}  // namespace cvn
