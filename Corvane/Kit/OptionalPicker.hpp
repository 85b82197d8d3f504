#pragma once
// A pop-up picker that can show no choice: while nothing is chosen it shows its placeholder (a value that is no
// longer among the items, or none yet). The owner shows its value through setChoice, which tells no one; the
// user's choice comes out as chosen.

#include <QComboBox>
#include <QStringList>
#include <optional>

namespace cvn {

class OptionalPicker : public QComboBox {
    Q_OBJECT

public:
    // The accessible name is what a screen reader says of the picker; the placeholder what it shows with no choice.
    OptionalPicker(const QString& accessibleName, const QString& placeholder = QString(), QWidget* parent = nullptr);

    // New item texts, keeping the choice by position when it is still in range (else none). Tells no one.
    void setItems(const QStringList& items);
    // The item shown as chosen; none, or a position out of range, shows the placeholder. Tells no one.
    void setChoice(std::optional<int> index);
    std::optional<int> choice() const;

signals:
    // The user picked the item at this position.
    void chosen(int index);
};

}  // namespace cvn
