#include "Corvane/Kit/RowList.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

namespace cvn {

QString rowAccessibleText(const QString& title, const QStringList& states) {
    QStringList parts;
    if (!title.isEmpty()) parts << title;
    for (const QString& state : states)
        if (!state.isEmpty()) parts << state;
    return parts.join(", ");
}

std::vector<RowControl> RowControlsDelegate::controls(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {};
}

QString RowControlsDelegate::describe(const std::vector<RowControl>& controls) {
    QStringList parts;
    for (const RowControl& control : controls) {
        const QString key = control.key.toString(QKeySequence::NativeText);
        parts << (key.isEmpty() ? control.accessibleName : control.accessibleName + ": " + key);
    }
    return parts.join("; ");
}

void RowControlsDelegate::activate(const QModelIndex& index, const QString& control) {
    if (!index.isValid()) return;
    emit controlActivated(index.data(KitRoles::rowId).toString(), control);
}

bool RowControlsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    for (const RowControl& control : controls(option, index)) {
        if (!control.rect.contains(mouse->position().toPoint())) continue;
        // The press and a double click stay with the control; the release works it.
        if (type == QEvent::MouseButtonRelease) activate(index, control.name);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

RowListView::RowListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(false);
    setMouseTracking(true);
}

void RowListView::setRowDelegate(RowControlsDelegate* delegate) {
    delegate_ = delegate;
    setItemDelegate(delegate);
}

std::vector<RowControl> RowListView::controlsOf(const QModelIndex& index) const {
    if (!delegate_ || !index.isValid()) return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return delegate_->controls(option, index);
}

void RowListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (delegate_ && current.isValid()) {
        const QKeySequence pressed(event->keyCombination());
        for (const RowControl& control : controlsOf(current)) {
            if (!control.key.isEmpty() && control.key.matches(pressed) == QKeySequence::ExactMatch) {
                delegate_->activate(current, control.name);
                event->accept();
                return;
            }
        }
    }
    QListView::keyPressEvent(event);
}

}  // namespace cvn
