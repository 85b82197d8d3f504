#pragma once
// The clipboard page's Snippets tab: the form that adds a snippet (its refusal in amber under it, the fields kept)
// and the snippets in one list view, each row painted with its trigger, title, expansion, its switch and its trash
// can; Space switches the current row, Delete removes it, both by the row's id. A stored trigger too short to be
// safe keeps working and its row says so in amber.
#include <QAbstractListModel>
#include <QWidget>

#include "Corvane/Kit/RowList.hpp"

class QLineEdit;
class QPushButton;

namespace cvn {

class ClipboardPageModel;
class KitLabel;

namespace SnippetRoles {
inline constexpr int trigger = Qt::UserRole + 10;
inline constexpr int expansion = Qt::UserRole + 11;
inline constexpr int enabled = Qt::UserRole + 12;
inline constexpr int warning = Qt::UserRole + 13;  // the short trigger's warning; empty for none
}  // namespace SnippetRoles

class SnippetListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit SnippetListModel(ClipboardPageModel& page, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void sync();

private:
    ClipboardPageModel& page_;
    int rows_ = 0;
};

class SnippetRowDelegate : public RowControlsDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 58;
    explicit SnippetRowDelegate(ClipboardPageModel& page, QObject* parent = nullptr);

    std::vector<RowControl> controls(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ClipboardPageModel& page_;
};

class SnippetsTabView : public QWidget {
    Q_OBJECT

public:
    explicit SnippetsTabView(ClipboardPageModel& model, QWidget* parent = nullptr);

    QLineEdit* triggerField() const { return trigger_; }
    QLineEdit* titleField() const { return title_; }
    QLineEdit* expansionField() const { return expansion_; }
    QPushButton* addButton() const { return add_; }
    KitLabel* reasonLabel() const { return reason_; }
    RowListView* list() const { return list_; }
    SnippetListModel* listModel() const { return listModel_; }

    void refresh();

private:
    void add();

    ClipboardPageModel& model_;
    KitLabel* hint_;
    QLineEdit* trigger_;
    QLineEdit* title_;
    QLineEdit* expansion_;
    QPushButton* add_;
    KitLabel* reason_;
    RowListView* list_;
    SnippetListModel* listModel_;
    SnippetRowDelegate* delegate_;
};

}  // namespace cvn
