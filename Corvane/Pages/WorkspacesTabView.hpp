#pragma once
// The workspaces tab of the window snap page: the save card (the name field the page keeps across tabs, the save
// button), then the empty card or the saved arrangements, one painted row each in a list view: symbol, name and
// window count, the auto-restore picker (a click opens its menu), Restore and a trash can. Each control reports its
// row's id; the twin acts on that snapshot.

#include <QWidget>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/Kit/RowList.hpp"

class QLineEdit;
class QMenu;

namespace cvn {

class GlassCard;
class KitLabel;
class ListAdapter;
class PillButton;
class WindowSnapPageModel;
class WorkspacesTabModel;

// Paints a workspace row and names its three controls: "autoRestore" (Space opens the menu), "restore" (Enter),
// "delete" (Del).
class WorkspaceRowDelegate : public RowControlsDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 64;
    static constexpr int kPickerWidth = 140;
    // The role of the row's picker text and of its restore button's.
    static constexpr int kPickerTextRole = Qt::UserRole + 2;
    static constexpr int kRestoreTextRole = Qt::UserRole + 3;
    static constexpr int kWindowsLineRole = Qt::UserRole + 4;

    using RowControlsDelegate::RowControlsDelegate;
    std::vector<RowControl> controls(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class WorkspacesTabView : public QWidget {
    Q_OBJECT

public:
    WorkspacesTabView(WindowSnapPageModel& page, QWidget* parent = nullptr);
    ~WorkspacesTabView() override;

    void refresh();

    QLineEdit* nameField() const { return name_; }
    PillButton* saveButton() const { return save_; }
    GlassCard* emptyCard() const { return empty_; }
    RowListView* list() const { return list_; }
    WorkspaceRowDelegate* delegate() const { return delegate_; }
    // The picker's menu as the last click on a row's picker opened it (for tests); null before.
    QMenu* lastPickerMenu() const { return lastMenu_; }
    // Opens the row's picker menu at its place (what a click or Space does); the choice goes to the twin.
    void openPicker(const QString& rowId);

private:
    void act(const QString& rowId, const QString& control);

    WindowSnapPageModel& page_;
    WorkspacesTabModel& model_;
    QLineEdit* name_;
    PillButton* save_;
    GlassCard* empty_;
    KitLabel* emptyText_;
    ListAdapter* adapter_;
    RowListView* list_;
    WorkspaceRowDelegate* delegate_;
    QMenu* lastMenu_ = nullptr;
};

}  // namespace cvn
