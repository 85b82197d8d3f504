#include "Corvane/App/Panels/PanelStack.hpp"

#include <algorithm>
#include <utility>

namespace cvn {

ScopedObserver PanelStack::add(Id& id, int level, std::function<void()> raise) {
    id = nextId_++;
    entries_.push_back({id, level, false, 0, std::move(raise)});
    return ScopedObserver([this, id] {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    });
}

PanelStack::Entry* PanelStack::find(Id id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

void PanelStack::setLevel(Id id, int level) {
    if (Entry* entry = find(id)) entry->level = level;
}

void PanelStack::shown(Id id) {
    Entry* entry = find(id);
    if (!entry) return;
    entry->out = true;
    entry->outSince = ++shows_;
    // Copied first: a raise may not change the list under the loop.
    std::vector<std::function<void()>> raises;
    for (Id each : order())
        if (Entry* e = find(each); e && e->raise) raises.push_back(e->raise);
    for (auto& raise : raises) raise();
}

void PanelStack::hidden(Id id) {
    if (Entry* entry = find(id)) entry->out = false;
}

std::vector<PanelStack::Id> PanelStack::order() const {
    std::vector<const Entry*> out;
    for (const Entry& e : entries_)
        if (e.out) out.push_back(&e);
    std::sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) {
        return a->level != b->level ? a->level < b->level : a->outSince < b->outSince;
    });
    std::vector<Id> ids;
    for (const Entry* e : out) ids.push_back(e->id);
    return ids;
}

}  // namespace cvn
