#include "Corvane/Kit/ListAdapter.hpp"

namespace cvn {
namespace {

int row(std::size_t value) {
    return static_cast<int>(value);
}

}  // namespace

ListAdapter::ListAdapter(ListChanges& list, RowData data, QObject* parent)
    : QAbstractListModel(parent), list_(list), data_(std::move(data)) {
    changes_ = list_.observeChanges([this](ListChanges::Phase phase, ListChange change) { relay(phase, change); });
}

int ListAdapter::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : row(list_.size());
}

QVariant ListAdapter::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= rowCount() || !data_)
        return {};
    return data_(static_cast<std::size_t>(index.row()), role);
}

// The list tells each change before and after it makes it; the model's notices come in the same pairs.
void ListAdapter::relay(ListChanges::Phase phase, const ListChange& change) {
    const bool before = phase == ListChanges::Phase::before;
    const int first = row(change.first);
    const int last = row(change.first + change.count) - 1;
    switch (change.kind) {
        case ListChange::Kind::inserted:
            before ? beginInsertRows({}, first, last) : endInsertRows();
            break;
        case ListChange::Kind::removed:
            before ? beginRemoveRows({}, first, last) : endRemoveRows();
            break;
        case ListChange::Kind::moved:
            if (before)
                beginMoveRows({}, first, last, {}, row(change.destination));
            else
                endMoveRows();
            break;
        case ListChange::Kind::changed:
            if (!before) emit dataChanged(index(first), index(last));
            break;
        case ListChange::Kind::reset:
            before ? beginResetModel() : endResetModel();
            break;
    }
}

}  // namespace cvn
