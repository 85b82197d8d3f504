#pragma once
// A twin's list of rows as plain data, its changes announced range by range: rows inserted, removed, moved or
// changed in place, each told before it is made and after (a list view's adapter needs both), and a reset only when
// the whole list is replaced. The long lists (rules, history, snippets, palette results, shelf chips) reach their
// widgets this way, through Corvane/Kit/ListAdapter.
//
// Threads: one, the main executor's.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

struct ListChange {
    enum class Kind { inserted, removed, moved, changed, reset };
    Kind kind = Kind::reset;
    std::size_t first = 0;        // the first row concerned, counted before the change
    std::size_t count = 0;        // how many rows
    std::size_t destination = 0;  // moved: the row they go before, counted before the move
    bool operator==(const ListChange&) const = default;
};

// What an adapter reads of a list, whatever its rows are.
class ListChanges {
public:
    enum class Phase { before, after };
    using Observer = std::function<void(Phase, ListChange)>;

    virtual ~ListChanges() = default;
    virtual std::size_t size() const = 0;
    [[nodiscard]] ScopedObserver observeChanges(Observer observer) { return observers_.addScoped(std::move(observer)); }

protected:
    void announce(Phase phase, const ListChange& change) const { observers_.notify(phase, change); }

private:
    ObserverList<Phase, ListChange> observers_;
};

// Every change that names rows outside the list changes nothing, tells nothing and answers false; so does a move
// that would leave every row where it was.
template <class T>
class ObservableList final : public ListChanges {
public:
    ObservableList() = default;
    explicit ObservableList(std::vector<T> rows) : rows_(std::move(rows)) {}

    std::size_t size() const override { return rows_.size(); }
    const std::vector<T>& rows() const { return rows_; }
    const T& operator[](std::size_t row) const { return rows_[row]; }

    // The rows go before the row `at` (at the end for `at` = size()).
    bool insert(std::size_t at, std::vector<T> rows) {
        if (at > rows_.size() || rows.empty()) return false;
        return change({ListChange::Kind::inserted, at, rows.size()}, [&] {
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(rows.begin()),
                         std::make_move_iterator(rows.end()));
        });
    }
    bool append(T row) {
        std::vector<T> one;
        one.push_back(std::move(row));
        return insert(rows_.size(), std::move(one));
    }
    bool remove(std::size_t at, std::size_t count = 1) {
        if (count == 0 || at >= rows_.size() || count > rows_.size() - at) return false;
        return change({ListChange::Kind::removed, at, count}, [&] {
            auto first = rows_.begin() + static_cast<std::ptrdiff_t>(at);
            rows_.erase(first, first + static_cast<std::ptrdiff_t>(count));
        });
    }
    // `count` rows from `from` go before the row `to`, counted before the move (size() for the end).
    bool move(std::size_t from, std::size_t count, std::size_t to) {
        if (count == 0 || from >= rows_.size() || count > rows_.size() - from || to > rows_.size()) return false;
        if (to >= from && to <= from + count) return false;  // inside or at either edge of the rows: no move
        return change({ListChange::Kind::moved, from, count, to}, [&] {
            auto begin = rows_.begin();
            auto first = begin + static_cast<std::ptrdiff_t>(from);
            auto last = first + static_cast<std::ptrdiff_t>(count);
            auto target = begin + static_cast<std::ptrdiff_t>(to);
            if (to < from)
                std::rotate(target, first, last);
            else
                std::rotate(first, last, target);
        });
    }
    // The row's content changes in place.
    bool set(std::size_t at, T row) {
        if (at >= rows_.size()) return false;
        return change({ListChange::Kind::changed, at, 1}, [&] { rows_[at] = std::move(row); });
    }
    // `edit` changes the rows [at, at + count) in place.
    bool update(std::size_t at, std::size_t count, const std::function<void(T&)>& edit) {
        if (count == 0 || at >= rows_.size() || count > rows_.size() - at) return false;
        return change({ListChange::Kind::changed, at, count}, [&] {
            for (std::size_t i = at; i < at + count; ++i) edit(rows_[i]);
        });
    }
    // Another list altogether: the one change that is a reset.
    void assign(std::vector<T> rows) {
        change({ListChange::Kind::reset, 0, rows_.size()}, [&] { rows_ = std::move(rows); });
    }

private:
    template <class F>
    bool change(const ListChange& what, F make) {
        announce(Phase::before, what);
        make();
        announce(Phase::after, what);
        return true;
    }

    std::vector<T> rows_;
};

}  // namespace cvn
