#pragma once
// A list view's model over a twin's list (Corvane/App/ObservableList): each range the list changes becomes the same
// range's notice (rows inserted, removed, moved, data changed), so a view keeps its selection, scroll position and
// every row it need not draw again; only a whole new list resets it. What a row shows comes from the function given,
// by role. Rows are drawn by a painting delegate of each list's own.
#include <QAbstractListModel>
#include <QVariant>
#include <cstddef>
#include <functional>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/ObservableList.hpp"

namespace cvn {

class ListAdapter : public QAbstractListModel {
    Q_OBJECT

public:
    using RowData = std::function<QVariant(std::size_t row, int role)>;

    // The list must outlive the adapter.
    ListAdapter(ListChanges& list, RowData data, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void relay(ListChanges::Phase phase, const ListChange& change);

    ListChanges& list_;
    RowData data_;
    ScopedObserver changes_;
};

}  // namespace cvn
