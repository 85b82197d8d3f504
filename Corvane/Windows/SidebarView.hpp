#pragma once
// The main window's left column, drawn from its twin (Corvane/App/Windows/SidebarModel): a header with the logo,
// the name and the mode badge; the list of the mode's sections, one QListView row each, the selected one's icon
// in indigo; and, while a permission is missing and the user has not closed it, the amber banner that leads to
// onboarding. Choosing a row (a click, or the arrow keys) chooses its section; nothing else writes.

#include <QColor>
#include <QListView>
#include <QWidget>

#include "CVNKit/Foundation/Observers.hpp"

class QAbstractButton;

namespace cvn {

class KitLabel;
class ListAdapter;
class SidebarModel;

class SidebarView : public QWidget {
    Q_OBJECT

public:
    // Custom roles of the rows.
    static constexpr int kSymbolRole = Qt::UserRole + 2;
    static constexpr int kSelectedRole = Qt::UserRole + 3;
    static constexpr int kRowHeight = 34;

    // The model must outlive the view.
    explicit SidebarView(SidebarModel& model, QWidget* parent = nullptr);
    ~SidebarView() override;

    QListView* list() const { return list_; }
    KitLabel* nameLabel() const { return name_; }
    KitLabel* badgeLabel() const { return badge_; }
    QWidget* banner() const { return banner_; }
    QAbstractButton* bannerButton() const { return bannerButton_; }
    QAbstractButton* bannerCloseButton() const { return bannerClose_; }
    // The colour the row's icon is painted in: indigo for the selected section, the secondary label colour else.
    QColor iconColor(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class List;
    class RowDelegate;
    class BannerButton;
    void refresh();
    void refreshSelection();

    SidebarModel& model_;
    ListAdapter* adapter_ = nullptr;
    QListView* list_ = nullptr;
    KitLabel* name_ = nullptr;
    KitLabel* badge_ = nullptr;
    QWidget* banner_ = nullptr;
    QAbstractButton* bannerButton_ = nullptr;
    QAbstractButton* bannerClose_ = nullptr;
    ScopedObserver changes_;
};

}  // namespace cvn
