#pragma once
// Long lists of a page (snippets, sectors, workspaces, zones, rules): one list view over a twin's list through a
// ListAdapter, rows painted by a delegate, never a widget per row. A row's controls (a switch, a trash can) are
// areas the delegate names; a click on one, or its key while its row is the current one, reports the row's id, read
// from the model at that moment, and the control. The twin then acts on the element by that id
// (Corvane/App/Pages/ListElementEdits), so a list that changed since the row was drawn never makes the control act
// on another element.
//
// What a screen reader says of a row is the model's accessible text (rowAccessibleText: its title and its states),
// and its description names the controls with their keys.

#include <QKeySequence>
#include <QListView>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <vector>

namespace cvn {

namespace KitRoles {
// A row's element id as text: what its controls report.
inline constexpr int rowId = Qt::UserRole + 1;
}  // namespace KitRoles

// "Night Mode, on, 2 conflicts": a row's title followed by its states.
QString rowAccessibleText(const QString& title, const QStringList& states);

struct RowControl {
    QString name;            // what the control does, as the delegate's owner names it ("toggle", "delete")
    QRect rect;              // where it is, in the view's coordinates
    QString accessibleName;  // "Enabled", "Delete"
    QKeySequence key;        // what works it on the current row; empty for none
};

class RowControlsDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The row's controls, laid out in the row's rectangle (option.rect).
    virtual std::vector<RowControl> controls(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // "Enabled: Space; Delete: Del": the controls with their keys, for the row's accessible description.
    static QString describe(const std::vector<RowControl>& controls);

    // Works the row's control as a click would.
    void activate(const QModelIndex& index, const QString& control);

signals:
    void controlActivated(const QString& rowId, const QString& control);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

class RowListView : public QListView {
    Q_OBJECT

public:
    explicit RowListView(QWidget* parent = nullptr);

    // The delegate's controls take their keys on the current row; the view does not own it.
    void setRowDelegate(RowControlsDelegate* delegate);
    RowControlsDelegate* rowDelegate() const { return delegate_; }
    // The controls of a row as the view lays them out now.
    std::vector<RowControl> controlsOf(const QModelIndex& index) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    RowControlsDelegate* delegate_ = nullptr;
};

}  // namespace cvn
