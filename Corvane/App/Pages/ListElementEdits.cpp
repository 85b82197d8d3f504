#include "Corvane/App/Pages/ListElementEdits.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"

namespace cvn {
namespace ConfigurationLists {

std::vector<SnippetItem>& snippets(CVNConfiguration& configuration) {
    return configuration.snippets;
}
std::vector<RadialSector>& radialSectors(CVNConfiguration& configuration) {
    return configuration.floatingMenuConfig.radialSectors;
}
std::vector<AppBarProfile>& appBarProfiles(CVNConfiguration& configuration) {
    return configuration.contextualBarConfig.profiles;
}
std::vector<WorkspaceSnapshot>& workspaces(CVNConfiguration& configuration) {
    return configuration.workspaceSnapshots;
}
std::vector<CustomSnapZone>& zones(CVNConfiguration& configuration) {
    return configuration.customSnapZones;
}

}  // namespace ConfigurationLists

namespace {

template <class Element>
std::optional<std::size_t> positionIn(const std::vector<Element>& list, const Uuid& id) {
    auto found = std::find_if(list.begin(), list.end(), [&](const Element& element) { return element.id == id; });
    if (found == list.end()) return std::nullopt;
    return static_cast<std::size_t>(found - list.begin());
}

}  // namespace

// The accessor only reads here; the document itself is the store's own, not a const object.
template <class Element>
const std::vector<Element>& ListElementEdits<Element>::live() const {
    return list_(const_cast<CVNConfiguration&>(store_.configuration()));
}

template <class Element>
std::optional<std::size_t> ListElementEdits<Element>::position(const Uuid& id) const {
    return positionIn(live(), id);
}

template <class Element>
const Element* ListElementEdits<Element>::find(const Uuid& id) const {
    std::optional<std::size_t> at = position(id);
    return at ? &live()[*at] : nullptr;
}

template <class Element>
bool ListElementEdits<Element>::edit(const Uuid& id, const std::function<void(Element&)>& change) {
    const Element* current = find(id);
    if (!current || !change) return false;
    Element edited = *current;
    change(edited);
    if (edited == *current) return false;
    store_.modify([&](CVNConfiguration& configuration) {
        std::vector<Element>& list = list_(configuration);
        if (std::optional<std::size_t> at = positionIn(list, id)) list[*at] = std::move(edited);
    });
    return true;
}

template <class Element>
bool ListElementEdits<Element>::remove(const Uuid& id) {
    if (!position(id)) return false;
    store_.modify([&](CVNConfiguration& configuration) {
        std::vector<Element>& list = list_(configuration);
        if (std::optional<std::size_t> at = positionIn(list, id))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
    });
    return true;
}

template <class Element>
bool ListElementEdits<Element>::move(const Uuid& id, int offset) {
    std::optional<std::size_t> from = position(id);
    if (!from) return false;
    const auto last = static_cast<std::ptrdiff_t>(live().size()) - 1;
    const std::ptrdiff_t to = std::clamp(static_cast<std::ptrdiff_t>(*from) + offset, std::ptrdiff_t{0}, last);
    if (to == static_cast<std::ptrdiff_t>(*from)) return false;
    store_.modify([&](CVNConfiguration& configuration) {
        std::vector<Element>& list = list_(configuration);
        std::optional<std::size_t> at = positionIn(list, id);
        if (!at) return;
        Element moving = std::move(list[*at]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
        list.insert(list.begin() + std::min(to, static_cast<std::ptrdiff_t>(list.size())), std::move(moving));
    });
    return true;
}

template class ListElementEdits<SnippetItem>;
template class ListElementEdits<RadialSector>;
template class ListElementEdits<AppBarProfile>;
template class ListElementEdits<WorkspaceSnapshot>;
template class ListElementEdits<CustomSnapZone>;

}  // namespace cvn
