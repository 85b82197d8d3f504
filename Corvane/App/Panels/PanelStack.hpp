#pragma once
// The z-order registry of the floating panels: each registers with its level and a way to raise its window. When
// a panel comes out, every panel out is raised again from the lowest level to the highest, so a notice (44) stays
// over a snap preview (3) that came out after it, and a trail (1000) over both; among panels of one level the one
// out last goes on top.
//
// Threads: the main executor.
#include <cstdint>
#include <functional>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

class PanelStack {
public:
    using Id = std::uint64_t;

    PanelStack() = default;
    PanelStack(const PanelStack&) = delete;
    PanelStack& operator=(const PanelStack&) = delete;

    // The registration ends when the result goes, which the stack must outlive.
    [[nodiscard]] ScopedObserver add(Id& id, int level, std::function<void()> raise);
    void setLevel(Id id, int level);
    // The panel came out: it goes on top of its level, and every panel out is raised in level order.
    void shown(Id id);
    void hidden(Id id);

    // The panels out, bottom first.
    std::vector<Id> order() const;

private:
    struct Entry {
        Id id = 0;
        int level = 0;
        bool out = false;
        std::uint64_t outSince = 0;
        std::function<void()> raise;
    };
    Entry* find(Id id);

    std::vector<Entry> entries_;
    Id nextId_ = 1;
    std::uint64_t shows_ = 0;
};

}  // namespace cvn
